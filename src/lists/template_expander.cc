#include "lists/template_expander.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "base/text_helpers.h"
#include "config/symbolic_values.h"
#include "lists/field_format.h"
#include "platform/packed_date.h"

namespace tessaron {

namespace {

constexpr const char* kDefaultDate = "%d.%m.%y";
constexpr const char* kDefaultTime = "%H:%M";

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

// What a code's value is made from: the subject file and what the list shares.
struct CodeSource {
  const FileEntry& file;
  const ListContext& context;
  const AreaEntry& areaEntry() const { return *file.area; }
  const AreaRecord& area() const { return file.area->record; }
  const SectionRecord& section() const { return context.section; }
  const ListTotals& totals() const { return context.totals; }
};

// How a code's field is formatted: a number of the old 16-bit or 32-bit kind
// (both 64-bit now; right-aligned, never cut), a text, or the wrapped
// description.
enum class CodeKind { kNumber, kLong, kText, kWrap };

// Whether the value is escaped in IPF and HTML lists (texts are, numbers need
// not be; the wrapped description escapes while it wraps).
enum class Escaping { kNone, kEscaped };

// One template code: its letter, kind, escaping and the value it shows.
// `number` serves kNumber and kLong, `text` serves kText and kWrap.
struct TemplateCode {
  char letter;
  CodeKind kind;
  Escaping escaping;
  uint64_t (*number)(const CodeSource&);
  std::string (*text)(const CodeSource&);
};

constexpr TemplateCode Number(char letter, uint64_t (*value)(const CodeSource&)) {
  return {letter, CodeKind::kNumber, Escaping::kNone, value, nullptr};
}
constexpr TemplateCode Long(char letter, uint64_t (*value)(const CodeSource&)) {
  return {letter, CodeKind::kLong, Escaping::kNone, value, nullptr};
}
constexpr TemplateCode Text(char letter, std::string (*value)(const CodeSource&)) {
  return {letter, CodeKind::kText, Escaping::kEscaped, nullptr, value};
}

std::string LocalDate(const CodeSource& s) {
  return FormatWithPattern(PatternOr(s.section().FormatDate, kDefaultDate),
                           LocalTime(s.context.clock.Now()));
}
std::string LocalClock(const CodeSource& s) {
  return FormatWithPattern(PatternOr(s.section().FormatTime, kDefaultTime),
                           LocalTime(s.context.clock.Now()));
}
std::string FileDate(PackedDate date, PackedTime time, const CodeSource& s) {
  return FormatFileTime(PatternOr(s.section().FormatDate, kDefaultDate), date, time);
}
std::string FileClock(PackedDate date, PackedTime time, const CodeSource& s) {
  return FormatFileTime(PatternOr(s.section().FormatTime, kDefaultTime), date, time);
}

using Source = const CodeSource&;

// Every code of the templates; a new code is one row here (and its line in
// doc/configuration.md).
constexpr TemplateCode kTemplateCodes[] = {
    // The list's totals and the area's counts.
    Number('C', [](Source s) -> uint64_t { return s.totals().areaRuns; }),
    Number('c', [](Source s) -> uint64_t { return s.totals().totalFiles; }),
    Long('S', [](Source s) -> uint64_t { return s.totals().totalBytes / 1024; }),
    Long('T', [](Source s) { return Kilobytes(s.areaEntry().byteCount); }),
    Number('U', [](Source s) -> uint64_t { return s.areaEntry().fileCount; }),
    Number('l', [](Source s) -> uint64_t { return static_cast<uint16_t>(s.area().privilege); }),
    // The area's texts.
    Text('B', [](Source s) { return s.area().auxText2; }),
    Text('V', [](Source s) { return s.area().auxText1; }),
    Text('I', [](Source s) { return s.area().info; }),
    Text('L', [](Source s) { return std::string(PrivilegeName(s.area().privilege, "Unknown")); }),
    Text('N', [](Source s) { return s.area().name; }),
    Text('P', [](Source s) { return s.area().downloadPath; }),
    Text('Q', [](Source s) { return std::string(DirectoryPart(s.area().catalogPath)); }),
    // The subject file.
    Long('s', [](Source s) { return Kilobytes(s.file.size); }),
    Text('n', [](Source s) { return s.file.name; }),
    Text('p', [](Source s) { return s.area().downloadPath + s.file.name; }),
    Text(
        'q',
        [](Source s) { return std::string(DirectoryPart(s.area().catalogPath)) + s.file.name; }),
    Text('i', [](Source s) { return ComposeDescription(s.file, s.section()); }),
    {'w', CodeKind::kWrap, Escaping::kEscaped, nullptr,
     [](Source s) { return ComposeDescription(s.file, s.section()); }},
    // Dates and times: now (D, E), the file's write (d, e) and creation (f, g).
    Text('D', LocalDate),
    Text('E', LocalClock),
    Text('d', [](Source s) { return FileDate(s.file.writeDate, s.file.writeTime, s); }),
    Text('e', [](Source s) { return FileClock(s.file.writeDate, s.file.writeTime, s); }),
    Text('f', [](Source s) { return FileDate(s.file.creationDate, s.file.creationTime, s); }),
    Text('g', [](Source s) { return FileClock(s.file.creationDate, s.file.creationTime, s); }),
};

const TemplateCode* FindCode(char letter) {
  for (const TemplateCode& code : kTemplateCodes) {
    if (code.letter == letter) return &code;
  }
  return nullptr;
}

// Writes the field of one code; returns its template length.
size_t ExpandCode(const TemplateCode& code, const FieldSpot& spot, const CodeSource& source,
                  std::string& line) {
  const ListKind kind =
      code.escaping == Escaping::kEscaped ? source.context.kind : ListKind::kText;
  switch (code.kind) {
    case CodeKind::kNumber:
      return FormatNumberField(spot, code.number(source), line);
    case CodeKind::kLong:
      return FormatLongField(spot, code.number(source), line);
    case CodeKind::kWrap:
      return WrapDescription(spot, code.text(source), FirstTemplate(source.section()), line, kind);
    case CodeKind::kText:
      break;
  }
  std::string text = code.text(source);
  // The escapes count toward the width; a text without & or : needs none.
  if (kind == ListKind::kIpf &&
      std::any_of(text.begin(), text.end(), [](char c) { return c == '&' || c == ':'; })) {
    EscapeIpf(text);
  }
  if (kind != ListKind::kHtml) return FormatTextField(spot, text, line);
  // An HTML list pads or cuts the field first and escapes it then: the
  // columns line up as the browser shows them, and no cut splits an escape.
  std::string field;
  const size_t length = FormatTextField(spot, text, field);
  EscapeForList(ListKind::kHtml, field);
  line += field;
  return length;
}

bool IsDigitOrPeriod(char c) { return (c >= '0' && c <= '9') || c == '.'; }

}  // namespace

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
    const TemplateCode* code = letter < tmpl.size() ? FindCode(tmpl[letter]) : nullptr;
    if (!code) {
      // Not a code: the lead and its digits stay text; the letter is scanned anew.
      line.append(tmpl.substr(pos, letter - pos));
      pos = letter;
      continue;
    }
    const FieldSpot spot{tmpl, pos, letter - pos + 1,
                         lead == '%' ? FieldMode::kFixed : FieldMode::kNatural};
    pos += ExpandCode(*code, spot, CodeSource{file, context}, line);
  }
  return line;
}

void ExpandTemplate(TextWriter& listFile, const FileEntry& file, std::string_view tmpl,
                    const ListContext& context) {
  std::string line = ExpandTemplateLine(file, tmpl, context);
  line += '\n';
  if (context.converter) line = context.converter->ToUtf8(line);
  listFile.Write(line);
}

}  // namespace tessaron
