#include "lists/template_expander.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "base/packed_date.h"
#include "lists/field_format.h"
#include "support/param_names.h"

namespace tessaron {
namespace {

// 16 December 2026, 10:15:00 UTC (the test main sets TZ=UTC).
constexpr std::time_t kNow = 1797416100;

struct Sample {
  AreaEntry area;
  FileEntry file;
  SectionRecord section;
  ListTotals totals{2, 5000, 4};
  FixedClock clock{kNow};
  ListKind kind = ListKind::kText;

  Sample() {
    section.type = SectionType::kList;
    area.record.name = "UTILS";
    area.record.downloadPath = "D:\\FILES\\UTILS\\";
    area.record.catalogPath = "D:\\FILES\\UTILS\\FILES.BBS";
    area.record.info = "Utilities";
    area.record.auxText1 = "aux1";
    area.record.auxText2 = "aux2";
    area.record.privilege = 10;
    area.fileCount = 3;
    area.byteCount = 1536;
    file.area = &area;
    file.name = "ARCHIVE.ZIP";
    file.size = 1536;
    file.writeDate = MakePackedDate(31, 12, 1999);
    file.writeTime = MakePackedTime(23, 58, 10);
    file.creationDate = MakePackedDate(1, 2, 1995);
    file.creationTime = MakePackedTime(8, 5, 0);
    file.description = "A fine archiver";
  }

  std::string Expand(std::string_view tmpl) {
    const ListContext context{section, totals, clock, kind};
    return ExpandTemplateLine(file, tmpl, context);
  }
};

struct TemplateCase {
  const char* tmpl;
  const char* expected;
};

void PrintTo(const TemplateCase& c, std::ostream* out) {
  *out << testing::PrintToString(std::string(c.tmpl)) << " -> "
       << testing::PrintToString(std::string(c.expected));
}

class TemplateTable : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(TemplateTable, ExpandsAsTheLayoutShows) {
  Sample sample;
  EXPECT_EQ(sample.Expand(GetParam().tmpl), GetParam().expected) << GetParam().tmpl;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, TemplateTable,
    ::testing::Values(
        // Text fields: fixed width from the code and its blanks; natural with "^".
        TemplateCase{"%n", "ARCHIVE.ZIP"}, TemplateCase{"%n    X", "ARCHIVX"},
        TemplateCase{"^n    X", "ARCHIVE.ZIP    X"},
        TemplateCase{"%n            |", "ARCHIVE.ZIP   |"},
        TemplateCase{"%n         |", "ARCHIVE.ZIP|"},  // exactly as wide: the bar follows
        TemplateCase{"%n    ", "ARCHIVE.ZIP"},       // the field ends the template: not cut
        TemplateCase{"%3n  |", "ARCHI|"},            // a digit counts as a column
        TemplateCase{"%1.2n|", "ARCHI|"},            // so do periods
        TemplateCase{"%n  _x", "ARCH_x"},            // an underscore is plain text here
        // Numbers: right-aligned, the last blank free; an underscore widens.
        TemplateCase{"%C", "2"}, TemplateCase{"%c   files", "   4 files"},
        TemplateCase{"%c   _files", "     4files"}, TemplateCase{"%c__", "  4_"},
        TemplateCase{"^c   files", "4   files"}, TemplateCase{"%3c|", " 4|"},
        TemplateCase{"%S", "4"}, TemplateCase{"%T", "2"}, TemplateCase{"%U", "3"},
        TemplateCase{"%s", "2"}, TemplateCase{"%l", "10"},
        // Area texts and paths.
        TemplateCase{"^N ^I ^V ^B ^L", "UTILS Utilities aux1 aux2 Sysop"},
        TemplateCase{"^P", "D:\\FILES\\UTILS\\"}, TemplateCase{"^Q", "D:\\FILES\\UTILS\\"},
        TemplateCase{"^p", "D:\\FILES\\UTILS\\ARCHIVE.ZIP"},
        TemplateCase{"^q", "D:\\FILES\\UTILS\\ARCHIVE.ZIP"},
        TemplateCase{"^i", "A fine archiver"},
        // Dates: the file's stored words, the clock for D and E.
        TemplateCase{"^d ^e ^f ^g", "31.12.99 23:58 01.02.95 08:05"},
        TemplateCase{"^D ^E", "16.12.26 10:15"},
        // Not codes: the lead and its digits stay text.
        TemplateCase{"%%n", "%ARCHIVE.ZIP"}, TemplateCase{"%x", "%x"},
        TemplateCase{"50%", "50%"}, TemplateCase{"^", "^"}, TemplateCase{"%12", "%12"},
        TemplateCase{"^^N", "^UTILS"}, TemplateCase{"%t %W", "%t %W"},
        TemplateCase{"", ""}),
    [](const testing::TestParamInfo<TemplateCase>& param) {
      return testing_support::ParamName(param.index, param.param.tmpl);
    });

TEST(TemplateExpander, SizesInKilobytes) {
  Sample sample;
  for (const auto& [size, expected] :
       {std::pair{0ULL, "0"}, {1ULL, "1"}, {1535ULL, "1"}, {1536ULL, "2"},
        {4294967295ULL, "4194304"}, {4700000000ULL, "4589844"}}) {
    sample.file.size = size;
    EXPECT_EQ(sample.Expand("%s"), expected) << size;
  }
}

// Counts and byte totals are 64-bit: past 65,535 files and 4 GB they are
// neither cut nor held at a ceiling, and a wide number takes the room it needs.
TEST(TemplateExpander, CountsAndTotalsBeyondTheOldWidths) {
  Sample sample;
  sample.totals = {70000, 10'000'000'000ULL, 160000};
  sample.area.fileCount = 100000;
  sample.area.byteCount = 5'000'000'000ULL;
  EXPECT_EQ(sample.Expand("^c ^C ^S ^U ^T"), "160000 70000 9765625 100000 4882813");
  EXPECT_EQ(sample.Expand("%c |%U |"), "160000 |100000 |");  // never cut
}

// File dates are formatted straight from the packed words where the pattern
// allows; the text must be the one strftime gives for the day the words name,
// normalised, for real dates and for words that are not one (a zero date, 29
// February of a common year, 31 April, 62 seconds), which take the general
// way. The words' fields are written out here, not unpacked by the code.
TEST(TemplateExpander, FileDatesMatchTheCalendarConversion) {
  Sample sample;
  const struct {
    PackedDate word;
    int day, month, year;
    const char* shown;  // as "%d.%m.%Y"
  } dates[] = {
      {0x0000, 0, 0, 1980, "30.11.1979"},    // no date: the day before 1 December 1979
      {0x279F, 31, 12, 1999, "31.12.1999"},
      {0x285D, 29, 2, 2000, "29.02.2000"},   // a leap year: divisible by 400
      {0x285E, 30, 2, 2000, "01.03.2000"},
      {0xF05D, 29, 2, 2100, "01.03.2100"},   // no leap year: divisible by 100
      {0x025D, 29, 2, 1981, "01.03.1981"},
      {0x5C9F, 31, 4, 2026, "01.05.2026"},
      {0x0021, 1, 1, 1980, "01.01.1980"},
      {0xFEE7, 7, 7, 2107, "07.07.2107"},
  };
  const struct {
    PackedTime word;
    int hours, minutes, seconds;
  } times[] = {{0x0000, 0, 0, 0}, {0xBF7D, 23, 59, 58}, {0x001F, 0, 0, 62}};
  const char* patterns[] = {"%d.%m.%y", "%H:%M", "%Y-%m-%d %H:%M:%S %%", "%a %d %b", "%j"};
  for (const auto& date : dates) {
    sample.file.writeDate = date.word;
    sample.file.writeTime = 0;
    sample.section.FormatDate = std::make_shared<std::string>("%d.%m.%Y");
    EXPECT_EQ(sample.Expand("^d"), date.shown);
    for (const auto& time : times) {
      std::tm when{};
      when.tm_mday = date.day;
      when.tm_mon = date.month - 1;
      when.tm_year = date.year - 1900;
      when.tm_hour = time.hours;
      when.tm_min = time.minutes;
      when.tm_sec = time.seconds;
      timegm(&when);
      sample.file.writeTime = time.word;
      for (const char* pattern : patterns) {
        char expected[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        expected[std::strftime(expected, sizeof expected, pattern, &when)] = '\0';
#pragma GCC diagnostic pop
        sample.section.FormatDate = std::make_shared<std::string>(pattern);
        EXPECT_EQ(sample.Expand("^d"), expected) << pattern << " " << date.shown << " " << time.word;
      }
    }
  }
}

TEST(TemplateExpander, PrivilegeNamesAndNumbers) {
  Sample sample;
  for (const auto& [level, name, number] : {std::tuple{-1, "Twit", "65535"},
                                            {0, "Disgrace", "0"},
                                            {9, "Unknown", "9"},
                                            {12, "Unknown", "12"}}) {
    sample.area.record.privilege = static_cast<int16_t>(level);
    EXPECT_EQ(sample.Expand("^L ^l"), std::string(name) + " " + number);
  }
}

TEST(TemplateExpander, CatalogDirectoryTakesTheLaterSeparator) {
  Sample sample;
  // A bare catalog name lies in the current directory: no directory part,
  // rather than the catalog's name glued onto the file's.
  sample.area.record.catalogPath = "FILES.BBS";
  EXPECT_EQ(sample.Expand("^Q|^q"), "|ARCHIVE.ZIP");
  // A colon ends the directory only where there is no separator.
  sample.area.record.catalogPath = "C:files.bbs";
  EXPECT_EQ(sample.Expand("^Q|^q"), "C:|C:ARCHIVE.ZIP");
  sample.area.record.catalogPath = "C:\\BBS\\files.bbs";
  EXPECT_EQ(sample.Expand("^Q"), "C:\\BBS\\");
  sample.area.record.catalogPath = "/srv/bbs/utils/files.bbs";
  EXPECT_EQ(sample.Expand("^Q"), "/srv/bbs/utils/");
  sample.area.record.catalogPath = "D:\\BBS/utils\\files.bbs";
  EXPECT_EQ(sample.Expand("^Q"), "D:\\BBS/utils\\");
}

TEST(TemplateExpander, DatePatternsOfTheSection) {
  Sample sample;
  sample.section.FormatDate = std::make_shared<std::string>("%Y-%m-%d (%a)");
  sample.section.FormatTime = std::make_shared<std::string>("%H.%M.%S");
  EXPECT_EQ(sample.Expand("^d ^e"), "1999-12-31 (Fri) 23.58.10");
  // A zero date shows as the day before 1 December 1979.
  sample.file.writeDate = 0;
  sample.file.writeTime = 0;
  EXPECT_EQ(sample.Expand("^d"), "1979-11-30 (Fri)");
  // A result longer than 15 characters is kept whole.
  sample.section.FormatDate = std::make_shared<std::string>("%A, %d %B %Y");
  EXPECT_EQ(sample.Expand("^D"), "Wednesday, 16 December 2026");
  EXPECT_EQ(sample.Expand("%D  |"), "Wedn|");
}

TEST(TemplateExpander, IpfEscapesCountTowardTheWidth) {
  Sample sample;
  sample.kind = ListKind::kIpf;
  sample.file.name = "R&D.ZIP";
  sample.file.description = "a:b&c";
  EXPECT_EQ(sample.Expand("%n      |"), "R&amp.D.|");
  EXPECT_EQ(sample.Expand("^n ^i"), "R&amp.D.ZIP a&colon.b&amp.c");
  EXPECT_EQ(sample.Expand("^w"), "a&colon.b&amp.c");
  sample.kind = ListKind::kText;
  EXPECT_EQ(sample.Expand("^n ^i ^w"), "R&D.ZIP a:b&c a:b&c");
}

// HTML lists escape the texts of codes, never the template's own markup. A
// fixed field is padded or cut first and escaped then, so no escape is cut.
TEST(TemplateExpander, HtmlEscapesTextsAfterTheFieldIsLaidOut) {
  Sample sample;
  sample.kind = ListKind::kHtml;
  sample.file.name = "R&D<1>.ZIP";
  sample.file.description = "Tom & Jerry's \"<best>\" \x84";
  sample.area.record.info = "A&B";
  EXPECT_EQ(sample.Expand("<td>^n</td><td>^i</td>"),
            "<td>R&amp;D&lt;1&gt;.ZIP</td><td>Tom &amp; Jerry's &quot;&lt;best&gt;&quot; \x84</td>");
  EXPECT_EQ(sample.Expand("%n  |"), "R&amp;D&lt;|");
  EXPECT_EQ(sample.Expand("%n     |<b>%I  </b>"), "R&amp;D&lt;1&gt;.|<b>A&amp;B </b>");
  EXPECT_EQ(sample.Expand("<a href=\"^n\">^s KB</a>"),
            "<a href=\"R&amp;D&lt;1&gt;.ZIP\">2 KB</a>");
  // The wrapped description is escaped too.
  EXPECT_EQ(sample.Expand("^w"), "Tom &amp; Jerry's &quot;&lt;best&gt;&quot; \x84");
}

TEST(TemplateExpander, LongValuesAreNeitherCutNorOverrun) {
  Sample sample;
  sample.area.record.downloadPath = std::string(3000, 'p');
  sample.file.description = std::string(9000, 'x');
  const std::string line = sample.Expand("^P ^i");
  EXPECT_EQ(line, std::string(3000, 'p') + " " + std::string(9000, 'x'));
}

TEST(FieldFormat, ComposeDescription) {
  struct Case {
    int16_t addFlags, addCounter;
    uint16_t flags;
    uint64_t count;
    const char* description;  // null: none
    const char* lazy;         // null: LazySysop unset
    const char* expected;
  };
  for (const Case& c : {
           Case{0, 0, 0, 0, nullptr, nullptr, "  "},
           Case{0, 0, 0, 0, nullptr, "No description", "No description"},
           Case{0, 3, 0, 7, "Text", nullptr, "[007] Text"},
           Case{0, 3, 0, 1234, "Text", nullptr, "[1234] Text"},
           Case{0, 0, 0, 5, "Text", nullptr, "[5] Text"},
           Case{0, 3, 0, 70000, "Text", nullptr, "[70000] Text"},
           Case{0, 25, 0, UINT64_MAX, "Text", nullptr, "[0000018446744073709551615] Text"},
           Case{0, -1, 0, 5, "Text", nullptr, "Text"},
           Case{2, 0, kNoSizeLimit, 0, "Text", nullptr, "/bt Text"},
           Case{2, 0, 0, 0, "Text", nullptr, "/t Text"},
           Case{4, 0, 0, 0, "Text", nullptr, "/ Text"},
           Case{0, 0, kNoTimeLimit, 0, "Text", nullptr, "/t Text"},
           Case{-1, 0, kNoSizeLimit, 0, "Text", nullptr, "Text"},
       }) {
    Sample sample;
    sample.section.AddFlags = c.addFlags;
    sample.section.AddCounter = c.addCounter;
    sample.file.flags = c.flags;
    sample.file.downloadCount = c.count;
    sample.file.description =
        c.description ? std::optional<std::string>(c.description) : std::nullopt;
    if (c.lazy) sample.section.LazySysop = std::make_shared<std::string>(c.lazy);
    EXPECT_EQ(ComposeDescription(sample.file, sample.section), c.expected) << c.expected;
  }
}

TEST(FieldFormat, EscapeIpf) {
  std::string text = "a:b&c";
  EscapeIpf(text);
  EXPECT_EQ(text, "a&colon.b&amp.c");
}

// Wrapping: the template is also the list's first FileLine, so the
// continuation prefix repeats its left part and a bar right of the field.
struct WrapCase {
  const char* description;
  const char* expected;
};

void PrintTo(const WrapCase& c, std::ostream* out) {
  *out << testing::PrintToString(std::string(c.description)) << " -> "
       << testing::PrintToString(std::string(c.expected));
}

class WrapTable : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTable, WrapsInsideTheColumns) {
  Sample sample;
  const std::string tmpl = "|%n  %w            |";
  sample.section.lineTemplates = {tmpl};
  sample.file.name = "A.Z";
  sample.file.description = GetParam().description;
  EXPECT_EQ(sample.Expand(tmpl), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, WrapTable,
    ::testing::Values(
        WrapCase{"short", "|A.Z short         |"},
        WrapCase{"one two threes", "|A.Z one two threes|"},  // exactly w: one line
        WrapCase{"one two three four five six seven",
                 "|A.Z one two three |\n|    four five six |\n|    seven         |"},
        WrapCase{"abcdefghijklmnopqrstu", "|A.Z abcdefghijklmn|\n|    opqrstu       |"},
        WrapCase{"abc,defghijklmnopq", "|A.Z abc,          |\n|    defghijklmnopq|"},
        // Bytes above 127 are letters: the word is cut hard, not after them.
        WrapCase{"ab\xfc\xdf"
                 "cdefghijklmnop",
                 "|A.Z ab\xfc\xdf"
                 "cdefghijkl|\n|    mnop          |"}),
    [](const testing::TestParamInfo<WrapCase>& param) {
      return testing_support::ParamName(param.index, param.param.description);
    });

TEST(FieldFormat, WrapWithThePrefixOfAnIndentOf32) {
  Sample sample;
  const std::string tmpl = "%n" + std::string(28, ' ') + "| %w";
  sample.section.lineTemplates = {tmpl};
  sample.file.name = "FOO.ZIP";
  sample.file.description =
      "The quick brown fox jumps over the lazy dog and keeps on running far away into the woods";
  const std::string prefix = std::string(30, ' ') + "| ";
  // Width 79 - 32 = 47; a broken line keeps its 47 columns, blanks included.
  // The line is full at "and" before the blank behind it is seen, so it breaks
  // at the blank before "and".
  const std::string first = "The quick brown fox jumps over the lazy dog    ";
  const std::string second = "and keeps on running far away into the woods";
  EXPECT_EQ(first.size(), 47u);
  EXPECT_EQ(sample.Expand(tmpl),
            "FOO.ZIP" + std::string(23, ' ') + "| " + first + "\n" + prefix + second);
}

TEST(FieldFormat, WrapPrefixBlanksNaturalCodesToo) {
  Sample sample;
  const std::string tmpl = ":p.^n - %w";
  sample.section.lineTemplates = {tmpl};
  sample.file.name = "A.Z";
  sample.file.description = std::string(80, 'x');
  EXPECT_EQ(sample.Expand(tmpl), ":p.A.Z - " + std::string(71, 'x') + "\n:p.   - " +
                                     std::string(9, 'x'));
}

TEST(FieldFormat, WrapWithoutPrefixUsesTheWholeLine) {
  Sample sample;
  sample.section.lineTemplates = {"%n %d"};
  sample.file.description = std::string(100, 'x');
  EXPECT_EQ(sample.Expand("%w"), std::string(79, 'x') + "\n" + std::string(21, 'x'));
}

TEST(FieldFormat, WrapAtAnIndentBeyondTheMarginKeepsAMinimumWidth) {
  Sample sample;
  const std::string tmpl = std::string(80, ' ') + "%w";
  sample.section.lineTemplates = {tmpl};
  sample.file.description = std::string(25, 'x');
  EXPECT_EQ(sample.Expand(tmpl), std::string(80, ' ') + std::string(10, 'x') + "\n" +
                                     std::string(80, ' ') + std::string(10, 'x') + "\n" +
                                     std::string(80, ' ') + std::string(5, 'x'));
}

TEST(FieldFormat, WrapNeverSplitsAnIpfEscape) {
  Sample sample;
  sample.kind = ListKind::kIpf;
  const std::string tmpl = "|%n  %w            |";
  sample.section.lineTemplates = {tmpl};
  sample.file.name = "A.Z";
  sample.file.description = "abcdefghijkl&mn";
  EXPECT_EQ(sample.Expand(tmpl), "|A.Z abcdefghijkl  |\n|    &amp.mn       |");
}

TEST(FieldFormat, WrapNeverSplitsAnHtmlEscape) {
  Sample sample;
  sample.kind = ListKind::kHtml;
  const std::string tmpl = "|%n  %w            |";
  sample.section.lineTemplates = {tmpl};
  sample.file.name = "A.Z";
  sample.file.description = "abcdefghijk<mn";
  EXPECT_EQ(sample.Expand(tmpl), "|A.Z abcdefghijk   |\n|    &lt;mn        |");
  sample.file.description = "abcdefghijklm&p";
  EXPECT_EQ(sample.Expand(tmpl), "|A.Z abcdefghijklm |\n|    &amp;p        |");
}

}  // namespace
}  // namespace tessaron
