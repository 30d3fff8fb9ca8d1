// The commands that only read: help, the two pool searches and the password.
#include <algorithm>

#include "mail/catalog_commands.h"
#include "mail/command_words.h"
#include "platform/text_file.h"
#include "run/text_helpers.h"

namespace tessaron {

namespace {

constexpr const char* kDefaultHelpFile = "Tessaron.Use";
constexpr size_t kHelpPiece = 78;
constexpr size_t kPoolPiece = 2046;
constexpr unsigned kMaxPoolMatches = 100;

// Reads one whole line of the pool, without its line end. A line longer than a
// piece is joined from its pieces (and kept up to the room of a reply, which
// could not take more), so that its rest is never taken for a line of its own.
bool ReadPoolLine(TextReader& reader, std::string* line) {
  line->clear();
  std::string piece;
  bool any = false;
  while (reader.ReadLine(kPoolPiece, &piece)) {
    any = true;
    const bool ended = piece.back() == '\n';
    if (ended) piece.pop_back();
    if (line->size() < kReplyRoom) line->append(piece, 0, kReplyRoom - line->size());
    if (ended) break;
  }
  return any;
}

bool ContainsFolded(std::string_view text, std::string_view search) {
  const auto found =
      std::search(text.begin(), text.end(), search.begin(), search.end(), [](char a, char b) {
        return UpperCase(static_cast<unsigned char>(a)) == UpperCase(static_cast<unsigned char>(b));
      });
  return found != text.end();
}

// Copies the matching entry lines of the pool, each with the note lines below
// it, up to kMaxPoolMatches entries.
template <typename Matches>
int CopyPoolEntries(const SectionRecord& section, std::string_view line, ReplyText& reply,
                    FileSystem& files, Matches matches) {
  const std::string_view search = line.substr(ArgumentStart(line));  // trailing blanks count
  if (search.empty() || !HasText(section.DescPool)) return 0;
  TextReader pool = OpenTextFile(files, *section.DescPool);
  if (!pool.is_open()) return 0;
  unsigned count = 0;
  bool lastMatched = false;
  std::string entry;
  while (count < kMaxPoolMatches && ReadPoolLine(pool, &entry)) {
    const bool note = !entry.empty() && (entry[0] == ' ' || entry[0] == '\t');
    if (!note) {
      lastMatched = matches(std::string_view(entry), search);
      if (lastMatched) ++count;
    }
    if (lastMatched) {
      reply.Append(entry);
      reply.Append("\r");
    }
  }
  return 1;
}

}  // namespace

int SendHelp(const SectionRecord& section, ReplyText& reply, FileSystem& files) {
  const std::string path = HasText(section.MailHelp) ? *section.MailHelp : kDefaultHelpFile;
  TextReader help = OpenTextFile(files, path);
  if (!help.is_open()) return 0;
  std::string piece;
  bool lineEnded = true;
  while (help.ReadLine(kHelpPiece, &piece)) {
    const bool ended = piece.back() == '\n';
    // A line longer than a piece arrives in lines of 78 characters; the line
    // end that follows a full piece adds no empty line.
    if (ended && piece.size() == 1 && !lineEnded) {
      lineEnded = true;
      continue;
    }
    if (ended) piece.pop_back();
    reply.Append(piece);
    reply.Append("\r");
    lineEnded = ended;
  }
  return 1;
}

int FindInPool(const SectionRecord& section, std::string_view line, ReplyText& reply,
               FileSystem& files) {
  return CopyPoolEntries(
      section, line, reply, files,
      [](std::string_view entry, std::string_view search) { return BeginsWith(entry, search); });
}

int SearchPool(const SectionRecord& section, std::string_view line, ReplyText& reply,
               FileSystem& files) {
  return CopyPoolEntries(section, line, reply, files, ContainsFolded);
}

int CheckPassword(const SectionRecord& section, std::string_view line, const NetAddress& sender,
                  ReplyText&) {
  const size_t start = ArgumentStart(line);
  const std::string_view given = line.substr(start, SkipToBlank(line, start) - start);
  if (given.empty()) return 0;
  for (const std::string& entry : section.MailPasswd) {
    // Only the leading address word is read as an address, so that a colon,
    // slash or dot in the password cannot change it.
    const std::string_view address = FirstWord(entry);
    int zone = 0, net = 0, node = 0, point = 0;
    ParseAddress(address, &zone, &net, &node, &point);
    if (zone != sender.zone || net != sender.net || node != sender.node || point != sender.point) {
      continue;
    }
    const size_t from = SkipWhiteSpace(entry, address.size());
    const std::string_view password =
        std::string_view(entry).substr(from, SkipToBlank(entry, from) - from);
    // An entry without a password admits nobody.
    return !password.empty() && BeginsWith(given, password) ? 1 : 0;
  }
  return 0;
}

}  // namespace tessaron
