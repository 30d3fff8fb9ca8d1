/*
 * Checks each MailScan section of the configuration and reports what would stop the mail robot
 * from working there. Each report goes to the line of the setting at fault. One pass over the
 * section table checks the message area with its format's probe, then the MailNode and MailPasswd
 * addresses, then whether the help file can be read. The address parsing is done with small cursor
 * helpers that move a shared position through the text.
 */
#include "mail/check_mail.h"

#include <string>

#include "base/text_helpers.h"
#include "config/keyword_table.h"
#include "mail/request_scan.h"
#include "msgbase/message_bases.h"

namespace tessaron {

namespace {

// Checked in place of MailHelp when the section gives no MailHelp text.
constexpr const char* kDefaultHelpFile = "Tessaron.Use";

// Reads decimal digits from `*at`; false without any.
bool Digits(std::string_view text, size_t* at, unsigned long* value) {
  // Past 100000, further digits are still consumed but no longer added, so a long number cannot
  // overflow. For "1234567" the value stops at 123456.
  const size_t start = *at;
  *value = 0;
  while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9') {
    if (*value < 100000) *value = *value * 10 + static_cast<unsigned long>(text[*at] - '0');
    ++*at;
  }
  return *at > start;
}

// Consumes `c` only when it is the next character; otherwise the cursor stays put.
bool Expect(std::string_view text, size_t* at, char c) {
  if (*at >= text.size() || text[*at] != c) return false;
  ++*at;
  return true;
}

// Returns a view into `text`, which lets callers get positions back from its data pointer. The
// view is empty when only blanks or tabs remain.
std::string_view Word(std::string_view text, size_t from) {
  const size_t start = text.find_first_not_of(" \t", from);
  if (start == std::string_view::npos) return {};
  const size_t end = text.find_first_of(" \t", start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

void CheckAddresses(const SectionRecord& section, Diagnostics& problems) {
  // Without an address of its own the robot answers no request of the area.
  if (section.MailNode.empty()) {
    problems.Report(PlaceOf(section, section.line),
                    "MailScan " + std::string(TextOf(section.name)) +
                        ": no MailNode, so the robot answers no request here");
  }
  for (size_t i = 0; i < section.MailNode.size(); ++i) {
    const std::string& node = section.MailNode[i];
    int zone = 0, net = 0, number = 0, point = 0;
    ParseAddress(node, &zone, &net, &number, &point);
    if (zone == 0 || IsFullAddress(node)) continue;  // one without a zone is reported already
    problems.Report(PlaceOf(section, LineOf(section, &SectionRecord::MailNode, i)),
                    "MailNode " + node + ": not an address zone:net/node or zone:net/node.point");
  }
  for (size_t i = 0; i < section.MailPasswd.size(); ++i) {
    const std::string& entry = section.MailPasswd[i];
    const LinePlace place = PlaceOf(section, LineOf(section, &SectionRecord::MailPasswd, i));
    const std::string_view address = Word(entry, 0);
    if (!IsFullAddress(address)) {
      problems.Report(place, "MailPasswd " + entry + ": " + std::string(address) +
                                 " is not an address zone:net/node or zone:net/node.point");
      continue;
    }
    // The offset just past the address, for example 5 for "1:2/3 secret". It is valid because
    // `address` points into `entry` and, having passed IsFullAddress, is never empty.
    const size_t after = static_cast<size_t>(address.data() - entry.data()) + address.size();
    const std::string_view password = Word(entry, after);
    if (password.empty()) {
      problems.Report(place, "MailPasswd " + entry + ": no password after the address");
      continue;
    }
    // For "1:2/3 pw extra", `rest` points at "extra".
    const size_t rest = entry.find_first_not_of(
        " \t", static_cast<size_t>(password.data() - entry.data()) + password.size());
    if (rest != std::string::npos) {
      problems.Report(place, "MailPasswd " + entry +
                                 ": a password is one word: " + std::string(password) +
                                 " (the rest, " + entry.substr(rest) + ", is ignored)");
    }
  }
}

void CheckHelpFile(const SectionRecord& section, FileSystem& files, Diagnostics& problems) {
  // An empty MailHelp counts as not named, so the default file is checked and the section's line
  // is blamed.
  const bool named = HasText(section.MailHelp);
  const std::string help = named ? *section.MailHelp : kDefaultHelpFile;
  if (const FileResult read = files.CheckAccess(help, Access::kReadFile); !read) {
    const unsigned line = named ? LineOf(section, &SectionRecord::MailHelp) : section.line;
    problems.Report(PlaceOf(section, line),
                    (named ? "MailHelp " + help : "MailScan without MailHelp: " + help) +
                        ": the help file cannot be read: " + read.reason());
  }
}

}  // namespace

// For "2:280/1.5", each part is read in order and the cursor ends at the end of the text.
bool IsFullAddress(std::string_view text) {
  size_t at = 0;
  unsigned long zone = 0, net = 0, node = 0, point = 0;
  if (!Digits(text, &at, &zone) || !Expect(text, &at, ':') || !Digits(text, &at, &net) ||
      !Expect(text, &at, '/') || !Digits(text, &at, &node)) {
    return false;
  }
  // Anything after the node must be a dot followed by digits, so "2:280/1." and "2:280/1x" both
  // fail.
  if (at < text.size() && (!Expect(text, &at, '.') || !Digits(text, &at, &point))) return false;
  // Trailing text fails the match, and so does zone 0, as in "0:1/2".
  return at == text.size() && zone != 0;
}

void CheckMail(const SectionTable& sections, FileSystem& files, Diagnostics& problems) {
  for (size_t i = 1; i < sections.size(); ++i) {
    const SectionRecord& section = sections[i];
    if (section.type != SectionType::kMailScan) continue;
    const std::string_view name = TextOf(section.name);
    const MailArea area = MailAreaOf(section);  // after DiskRedir
    // An empty text means the area probed fine; anything else is the reason to report.
    if (const std::string problem = ProbeMessageArea(files, area.type, area.path);
        !problem.empty()) {
      problems.Report(PlaceOf(section, section.line),
                      "MailScan " + std::string(name) + ": " + problem);
    }
    // All checks run for every section, so one problem does not hide the others.
    CheckAddresses(section, problems);
    CheckHelpFile(section, files, problems);
  }
}

}  // namespace tessaron
