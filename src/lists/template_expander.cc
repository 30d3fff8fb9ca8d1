#include "lists/template_expander.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <vector>

#include "base/packed_date.h"
#include "base/text_helpers.h"
#include "config/symbolic_values.h"
#include "lists/field_format.h"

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
// arithmetic), in the local zone. A zero date shows as 30 November 1979.
std::tm FileTime(PackedDate date, PackedTime time) {
  std::tm when = UnpackDateTime(date, time);
  timegm(&when);
  // The stored time is local time, so its zone (%z, %Z, which a feed's dates
  // need) is the local zone at that time, not the UTC that timegm leaves.
  std::tm local = when;
  local.tm_isdst = -1;
  if (std::mktime(&local) != -1) {
    when.tm_gmtoff = local.tm_gmtoff;
    when.tm_zone = local.tm_zone;
    when.tm_isdst = local.tm_isdst;
  }
  return when;
}

// Appends a file's date and time words formatted straight from their fields
// when the pattern holds only conversions that need no calendar arithmetic
// (%d %m %y %Y %H %M %S %%) and the fields are a real date and time: the same
// text as strftime gives in the C locale, without normalising through timegm.
// False otherwise, with `text` untouched, and the caller takes the general way.
bool AppendPackedQuickly(std::string_view pattern, PackedDate date, PackedTime time,
                         std::string& text) {
  const unsigned day = DayOf(date), month = MonthOf(date), year = YearOf(date);
  const unsigned seconds = SecondsOf(time), minutes = MinutesOf(time), hours = HoursOf(time);
  if (!IsCalendarDate(day, month, year) || hours > 23 || minutes > 59 || seconds > 59) {
    return false;
  }
  // Each conversion of two pattern characters makes at most four; a longer
  // pattern than the room allows takes the general way.
  char out[128];
  if (pattern.size() > sizeof out / 2) return false;
  char* end = out;
  const auto two = [&end](unsigned value) {
    *end++ = static_cast<char>('0' + value / 10 % 10);
    *end++ = static_cast<char>('0' + value % 10);
  };
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      *end++ = pattern[i];
      continue;
    }
    const char conversion = ++i < pattern.size() ? pattern[i] : '\0';
    switch (conversion) {
      case 'd': two(day); break;
      case 'm': two(month); break;
      case 'y': two(year % 100); break;
      case 'Y': two(year / 100); two(year % 100); break;
      case 'H': two(hours); break;
      case 'M': two(minutes); break;
      case 'S': two(seconds); break;
      case '%': *end++ = '%'; break;
      default: return false;  // a conversion that needs the calendar, or a "%" at the end
    }
  }
  text.append(out, static_cast<size_t>(end - out));
  return true;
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

// A text value: a view of a text that outlives the expansion, or of
// `scratch`, where a value that has to be made is made (emptied first).
using TextValue = std::string_view (*)(const CodeSource&, std::string& scratch);

// One template code: its letter, kind, escaping and the value it shows.
// `number` serves kNumber and kLong, `text` serves kText and kWrap.
struct TemplateCode {
  char letter;
  CodeKind kind;
  Escaping escaping;
  uint64_t (*number)(const CodeSource&);
  TextValue text;
};

constexpr TemplateCode Number(char letter, uint64_t (*value)(const CodeSource&)) {
  return {letter, CodeKind::kNumber, Escaping::kNone, value, nullptr};
}
constexpr TemplateCode Long(char letter, uint64_t (*value)(const CodeSource&)) {
  return {letter, CodeKind::kLong, Escaping::kNone, value, nullptr};
}
constexpr TemplateCode Text(char letter, TextValue value) {
  return {letter, CodeKind::kText, Escaping::kEscaped, nullptr, value};
}

std::string_view LocalDate(const CodeSource& s, std::string& scratch) {
  scratch = FormatWithPattern(PatternOr(s.section().FormatDate, kDefaultDate),
                              LocalTime(s.context.clock.Now()));
  return scratch;
}
std::string_view LocalClock(const CodeSource& s, std::string& scratch) {
  scratch = FormatWithPattern(PatternOr(s.section().FormatTime, kDefaultTime),
                              LocalTime(s.context.clock.Now()));
  return scratch;
}
// A file's date and time through the pattern, quickly where it can be.
std::string_view FileTimeText(std::string_view pattern, PackedDate date, PackedTime time,
                              std::string& scratch) {
  scratch.clear();
  if (!AppendPackedQuickly(pattern, date, time, scratch)) {
    scratch = FormatWithPattern(pattern, FileTime(date, time));
  }
  return scratch;
}
std::string_view FileDate(PackedDate date, PackedTime time, const CodeSource& s,
                          std::string& scratch) {
  return FileTimeText(PatternOr(s.section().FormatDate, kDefaultDate), date, time, scratch);
}
std::string_view FileClock(PackedDate date, PackedTime time, const CodeSource& s,
                           std::string& scratch) {
  return FileTimeText(PatternOr(s.section().FormatTime, kDefaultTime), date, time, scratch);
}
std::string_view Description(const CodeSource& s, std::string& scratch) {
  scratch.clear();
  AppendDescription(s.file, s.section(), scratch);
  return scratch;
}
std::string_view Joined(std::string_view left, std::string_view right, std::string& scratch) {
  scratch.assign(left);
  scratch.append(right);
  return scratch;
}

using Source = const CodeSource&;
using Scratch = std::string&;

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
    Text('B', [](Source s, Scratch) -> std::string_view { return s.area().auxText2; }),
    Text('V', [](Source s, Scratch) -> std::string_view { return s.area().auxText1; }),
    Text('I', [](Source s, Scratch) -> std::string_view { return s.area().info; }),
    Text('L', [](Source s, Scratch) { return PrivilegeName(s.area().privilege, "Unknown"); }),
    Text('N', [](Source s, Scratch) -> std::string_view { return s.area().name; }),
    Text('P', [](Source s, Scratch) -> std::string_view { return s.area().downloadPath; }),
    Text('Q', [](Source s, Scratch) { return DirectoryPart(s.area().catalogPath); }),
    // The subject file.
    Long('s', [](Source s) { return Kilobytes(s.file.size); }),
    Text('n', [](Source s, Scratch) -> std::string_view { return s.file.name; }),
    Text('p', [](Source s, Scratch t) { return Joined(s.area().downloadPath, s.file.name, t); }),
    Text('q',
         [](Source s, Scratch t) {
           return Joined(DirectoryPart(s.area().catalogPath), s.file.name, t);
         }),
    Text('i', Description),
    {'w', CodeKind::kWrap, Escaping::kEscaped, nullptr, Description},
    // Dates and times: now (D, E), the file's write (d, e) and creation (f, g).
    Text('D', LocalDate),
    Text('E', LocalClock),
    Text('d', [](Source s, Scratch t) { return FileDate(s.file.writeDate, s.file.writeTime, s, t); }),
    Text('e',
         [](Source s, Scratch t) { return FileClock(s.file.writeDate, s.file.writeTime, s, t); }),
    Text('f', [](Source s, Scratch t) {
      return FileDate(s.file.creationDate, s.file.creationTime, s, t);
    }),
    Text('g', [](Source s, Scratch t) {
      return FileClock(s.file.creationDate, s.file.creationTime, s, t);
    }),
};

// The code of every letter, found by one look-up: row number plus one, 0 for
// a letter that is no code.
constexpr std::array<uint8_t, 256> MakeCodeIndex() {
  std::array<uint8_t, 256> index{};
  for (size_t row = 0; row < std::size(kTemplateCodes); ++row) {
    index[static_cast<unsigned char>(kTemplateCodes[row].letter)] = static_cast<uint8_t>(row + 1);
  }
  return index;
}
constexpr std::array<uint8_t, 256> kCodeIndex = MakeCodeIndex();

const TemplateCode* FindCode(char letter) {
  const uint8_t row = kCodeIndex[static_cast<unsigned char>(letter)];
  return row == 0 ? nullptr : &kTemplateCodes[row - 1];
}

// Writes the field of one code; returns its template length.
size_t ExpandCode(const TemplateCode& code, const FieldSpot& spot, const CodeSource& source,
                  std::string& line) {
  const ListKind kind =
      code.escaping == Escaping::kEscaped ? source.context.kind : ListKind::kText;
  const ListFormat& format = ListFormatOf(kind);
  ExpansionScratch& scratch = source.context.scratch;
  switch (code.kind) {
    case CodeKind::kNumber:
      return FormatNumberField(spot, code.number(source), line);
    case CodeKind::kLong:
      return FormatLongField(spot, code.number(source), line);
    case CodeKind::kWrap:
      if (!format.wraps) break;  // a JSON string holds no line break: a text field
      if (!scratch.wrap) scratch.wrap = MakeWrapLayout(FirstTemplate(source.section()));
      return WrapDescription(spot, code.text(source, scratch.value), *scratch.wrap, line, kind);
    case CodeKind::kText:
      break;
  }
  std::string_view text = code.text(source, scratch.value);
  if (!format.escape) return FormatTextField(spot, text, line);
  if (format.escapeCountsInWidth) {
    // The escapes count toward the width (IPF); a text without one needs none.
    if (FindEscaped(kind, text) != std::string_view::npos) {
      scratch.field.clear();
      AppendEscaped(kind, text, scratch.field);
      text = scratch.field;
    }
    return FormatTextField(spot, text, line);
  }
  // The field is padded or cut first and escaped then (HTML, XML, JSON): the
  // columns line up as a reader shows them, and no cut splits an escape.
  scratch.field.clear();
  const size_t length = FormatTextField(spot, text, scratch.field);
  AppendEscaped(kind, scratch.field, line);
  return length;
}

bool IsDigitOrPeriod(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// Appends the expansion of `tmpl` for `file` to `line`.
void AppendTemplateLine(const FileEntry& file, std::string_view tmpl, const ListContext& context,
                        std::string& line) {
  size_t pos = 0;
  while (pos < tmpl.size()) {
    // The text up to the next lead character is copied as it is.
    size_t lead = pos;
    while (lead < tmpl.size() && tmpl[lead] != '%' && tmpl[lead] != '^') ++lead;
    line.append(tmpl.substr(pos, lead - pos));
    pos = lead;
    if (pos == tmpl.size()) break;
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
                         tmpl[pos] == '%' ? FieldMode::kFixed : FieldMode::kNatural};
    pos += ExpandCode(*code, spot, CodeSource{file, context}, line);
  }
}

}  // namespace

std::string ExpandTemplateLine(const FileEntry& file, std::string_view tmpl,
                               const ListContext& context) {
  std::string line;
  line.reserve(tmpl.size() + 64);
  AppendTemplateLine(file, tmpl, context, line);
  return line;
}

void ExpandTemplate(TextWriter& listFile, const FileEntry& file, std::string_view tmpl,
                    const ListContext& context) {
  std::string& line = context.scratch.line;
  line.clear();
  AppendTemplateLine(file, tmpl, context, line);
  if (ListFormatOf(context.kind).dropsLeadingComma) {
    DropLeadingComma(line, &context.scratch.afterOpener);
  }
  line += '\n';
  if (context.converter) {
    listFile.Write(context.converter->ToUtf8(line));
  } else {
    listFile.Write(line);
  }
}

}  // namespace tessaron
