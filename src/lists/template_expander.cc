#include "lists/template_expander.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "config/symbolic_values.h"
#include "lists/field_format.h"
#include "platform/packed_date.h"

namespace tessaron {

namespace {

constexpr const char* kDefaultDate = "%d.%m.%y";
constexpr const char* kDefaultTime = "%H:%M";
constexpr std::string_view kCodeLetters = "BCDEILNPQSTUVcdefgilnpqsw";

// The formatted value is kept whole, not held to the 15 characters of the old
// value room; a result beyond 4095 characters (only a runaway pattern makes
// one) shows as empty rather than cut in the middle of a conversion.
std::string FormatWithPattern(const std::string_view pattern, const std::tm& when) {
  const std::string format(pattern);
  for (const size_t room : {64u, 512u, 4096u}) {
    std::vector<char> buffer(room);
    // The pattern is the sysop's own setting; strftime has no arguments to misuse.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const size_t length = std::strftime(buffer.data(), buffer.size(), format.c_str(), &when);
#pragma GCC diagnostic pop
    if (length != 0) return std::string(buffer.data(), length);
  }
  return std::string();
}

std::string_view PatternOr(const SharedText& pattern, const char* fallback) {
  return HasText(pattern) ? std::string_view(*pattern) : std::string_view(fallback);
}

// A file's date words as the stored local date and time: normalised so that
// weekday and day of the year are valid, with no daylight-saving shift (UTC
// arithmetic). A zero date shows as 30 November 1979.
std::tm FileTime(PackedDate date, PackedTime time) {
  std::tm when = UnpackDateTime(date, time);
  timegm(&when);
  return when;
}

// Formats a file's date and time words straight from their fields when the
// pattern holds only conversions that need no calendar arithmetic (%d %m %y
// %Y %H %M %S %%) and the fields are a real date and time: the same text as
// strftime gives in the C locale, without normalising through timegm. False
// otherwise, and the caller takes the general way.
bool FormatPackedQuickly(std::string_view pattern, PackedDate date, PackedTime time,
                         std::string* text) {
  static constexpr unsigned kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const unsigned day = DayOf(date), month = MonthOf(date), year = YearOf(date);
  const unsigned seconds = SecondsOf(time), minutes = MinutesOf(time), hours = HoursOf(time);
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (month < 1 || month > 12 || day < 1 || day > kMonthDays[month - 1] ||
      (month == 2 && day == 29 && !leap) || hours > 23 || minutes > 59 || seconds > 59) {
    return false;
  }
  const auto two = [text](unsigned value) {
    *text += static_cast<char>('0' + value / 10 % 10);
    *text += static_cast<char>('0' + value % 10);
  };
  text->clear();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      *text += pattern[i];
      continue;
    }
    if (++i == pattern.size()) return false;
    switch (pattern[i]) {
      case 'd': two(day); break;
      case 'm': two(month); break;
      case 'y': two(year % 100); break;
      case 'Y': two(year / 100); two(year % 100); break;
      case 'H': two(hours); break;
      case 'M': two(minutes); break;
      case 'S': two(seconds); break;
      case '%': *text += '%'; break;
      default: return false;
    }
  }
  return true;
}

// A file's date and time through the pattern, quickly where it can be.
std::string FormatFileTime(std::string_view pattern, PackedDate date, PackedTime time) {
  std::string text;
  if (FormatPackedQuickly(pattern, date, time, &text)) return text;
  return FormatWithPattern(pattern, FileTime(date, time));
}

// Kilobytes rounded to the nearest, but 1 for any size under 512 bytes but 0.
uint64_t Kilobytes(uint64_t bytes) {
  const uint64_t kilobytes = bytes / 1024 + (bytes % 1024 >= 512 ? 1 : 0);
  return kilobytes == 0 && bytes != 0 ? 1 : kilobytes;
}

// Writes the field of one code; returns its template length.
size_t ExpandCode(char code, std::string_view tmpl, size_t lead, size_t k, FieldMode mode,
                  const FileEntry& file, const ListContext& context, std::string& line) {
  const AreaEntry& areaEntry = *file.area;
  const AreaRecord& area = areaEntry.record;
  const SectionRecord& section = context.section;
  const ListTotals& totals = context.totals;
  std::string text;
  switch (code) {
    case 'C': return FormatNumberField(tmpl, lead, k, mode, totals.areaRuns, line);
    case 'c': return FormatNumberField(tmpl, lead, k, mode, totals.totalFiles, line);
    case 'S': return FormatLongField(tmpl, lead, k, mode, totals.totalBytes / 1024, line);
    case 'T': return FormatLongField(tmpl, lead, k, mode, Kilobytes(areaEntry.byteCount), line);
    case 'U': return FormatNumberField(tmpl, lead, k, mode, areaEntry.fileCount, line);
    case 'l':
      return FormatNumberField(tmpl, lead, k, mode, static_cast<uint16_t>(area.privilege), line);
    case 's': return FormatLongField(tmpl, lead, k, mode, Kilobytes(file.size), line);
    case 'w':
      return WrapDescription(tmpl, lead, k, ComposeDescription(file, section),
                             FirstTemplate(section), line, context.ipf);
    case 'B': text = area.auxText2; break;
    case 'V': text = area.auxText1; break;
    case 'I': text = area.info; break;
    case 'L': text = PrivilegeName(area.privilege, "Unknown"); break;
    case 'N': text = area.name; break;
    case 'P': text = area.downloadPath; break;
    case 'Q': text = CatalogDirectory(area.catalogPath); break;
    case 'p': text = area.downloadPath + file.name; break;
    case 'q': text = std::string(CatalogDirectory(area.catalogPath)) + file.name; break;
    case 'n': text = file.name; break;
    case 'i': text = ComposeDescription(file, section); break;
    case 'D':
      text = FormatWithPattern(PatternOr(section.FormatDate, kDefaultDate),
                               LocalTime(context.clock.Now()));
      break;
    case 'E':
      text = FormatWithPattern(PatternOr(section.FormatTime, kDefaultTime),
                               LocalTime(context.clock.Now()));
      break;
    case 'd':
      text = FormatFileTime(PatternOr(section.FormatDate, kDefaultDate), file.writeDate,
                            file.writeTime);
      break;
    case 'e':
      text = FormatFileTime(PatternOr(section.FormatTime, kDefaultTime), file.writeDate,
                            file.writeTime);
      break;
    case 'f':
      text = FormatFileTime(PatternOr(section.FormatDate, kDefaultDate), file.creationDate,
                            file.creationTime);
      break;
    case 'g':
      text = FormatFileTime(PatternOr(section.FormatTime, kDefaultTime), file.creationDate,
                            file.creationTime);
      break;
    default: break;
  }
  if (context.ipf && std::any_of(text.begin(), text.end(), [](char c) { return c == '&' || c == ':'; })) {
    EscapeIpf(text);
  }
  return FormatTextField(tmpl, lead, k, mode, text, line);
}

bool IsDigitOrPeriod(char c) { return (c >= '0' && c <= '9') || c == '.'; }

}  // namespace

std::string_view CatalogDirectory(std::string_view catalogPath) {
  const size_t slash = catalogPath.find_last_of("\\/");
  return slash == std::string_view::npos ? catalogPath : catalogPath.substr(0, slash + 1);
}

std::string ExpandTemplateLine(const FileEntry& file, std::string_view tmpl,
                               const ListContext& context) {
  std::string line;
  line.reserve(tmpl.size() + 64);
  size_t pos = 0;
  while (pos < tmpl.size()) {
    const char lead = tmpl[pos];
    if (lead != '%' && lead != '^') {
      line += lead;
      ++pos;
      continue;
    }
    size_t letter = pos + 1;
    while (letter < tmpl.size() && IsDigitOrPeriod(tmpl[letter])) ++letter;
    if (letter >= tmpl.size() || kCodeLetters.find(tmpl[letter]) == std::string_view::npos) {
      // Not a code: the lead and its digits stay text; the letter is scanned anew.
      line.append(tmpl.substr(pos, letter - pos));
      pos = letter;
      continue;
    }
    const size_t k = letter - pos + 1;
    const FieldMode mode = lead == '%' ? FieldMode::kFixed : FieldMode::kNatural;
    pos += ExpandCode(tmpl[letter], tmpl, pos, k, mode, file, context, line);
  }
  return line;
}

void ExpandTemplate(TextWriter& listFile, const FileEntry& file, std::string_view tmpl,
                    const ListContext& context) {
  std::string line = ExpandTemplateLine(file, tmpl, context);
  line += '\n';
  listFile.Write(line);
}

}  // namespace tessaron
