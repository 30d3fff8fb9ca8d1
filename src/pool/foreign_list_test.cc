/*
 * Tests the parsing of other boards' file lists end to end, and the column checks it rests on.
 * Items and Parse turn a template text and list bytes into the entry texts ParseForeignList
 * produces, with a fresh PoolEntryTable and, unless a test passes its own, a default
 * SectionRecord. Other tests call the column checks, AppendSqueezed and SortOneEntryPerName
 * directly.
 */
#include "pool/foreign_list.h"
#include "pool/list_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaron {
namespace {

// Splits at blanks only, so the templates here hold no tabs or line ends; a run of blanks makes no
// empty item: "^n  | ^i" gives "^n", "|" and "^i".
std::vector<std::string> Items(std::string_view text) {
  std::vector<std::string> items;
  size_t pos = 0;
  while ((pos = text.find_first_not_of(' ', pos)) != std::string_view::npos) {
    const size_t end = std::min(text.find(' ', pos), text.size());
    items.emplace_back(text.substr(pos, end - pos));
    pos = end;
  }
  return items;
}

std::vector<std::string> Parse(std::string_view itemText, std::string_view listBytes,
                               const SectionRecord& section = {}) {
  PoolEntryTable table;
  ParseForeignList(section, listBytes, Items(itemText), &table);
  return table.entries;
}

// Traced through the 8.3 rule: "ABCDEFGHI.ZI" fails with its dot at 9, past 8. "ABCDEFGH.ABCD" has
// 13 characters. "TAR.GZ.Z" fails because all after the first dot, ".GZ.Z", is five characters.
// "+" and "," are no name characters. ".ZIP" passes with nothing before its dot.
TEST(ForeignListTest, ChecksFileNames) {
  struct Case {
    const char* token;
    bool valid;
  } cases[] = {
      {"FOO.ZIP", true},       {"ABCDEFGH.ZIP", true},
      {".ZIP", true},          {"A.B", true},
      {"{X}~_`$.!@#", true},   {"%&'()-.ZIP", true},
      {"README", false},       {"FILE.TEXT", false},
      {"ABCDEFGHI.ZI", false}, {"ABCDEFGH.ABCD", false},
      {"FOO+BAR.ZIP", false},  {"FOO,1.ZIP", false},
      {"M\x9AS.ZIP", false},   {"FOO.ZI\x7F", false},
      {"TAR.GZ.Z", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidFileName(c.token), c.valid) << c.token;
}

TEST(ForeignListTest, ChecksDatesAndSizes) {
  // "+1.1" passes since "*" and "+" may stand beside digits and a separator; "950102" lacks a
  // separator, "Jan-95" and "1:2:95" hold other characters, "-" and "--" lack a digit.
  for (const char* date : {"1-2-95", "01/02/1995", "12.12.94*", "+1.1"}) {
    EXPECT_TRUE(IsValidDate(date)) << date;
  }
  // A date needs a digit: a lone "-" or "." is punctuation of a description.
  for (const char* date : {"950102", "Jan-95", "1:2:95", "**", "-", "--", "./.", "*-+"})
    EXPECT_FALSE(IsValidDate(date)) << date;
  // "B" alone passes: any mix of digits and B, K, M is a size, even one without a digit.
  for (const char* size : {"123456", "120K", "2m", "512b", "B"})
    EXPECT_TRUE(IsValidSize(size)) << size;
  for (const char* size : {"1.2M", "1,234", "12G", "-1"}) EXPECT_FALSE(IsValidSize(size)) << size;
}

// The failing grouped tokens traced: "1,23" leaves three characters after its first separator, no
// multiple of four; "1234,567" leads with four digits and ",123" with none; "12,3456" has a digit
// where the second separator belongs; "1,234.567" mixes separators.
TEST(ForeignListTest, GroupedSizesTakeThousandsSeparators) {
  for (const char* size : {"4,608", "4.608", "1,234,567", "12.345.678", "999,999"}) {
    EXPECT_FALSE(IsValidSize(size, false)) << size;
    EXPECT_TRUE(IsValidSize(size, true)) << size;
  }
  // Plain sizes stay valid; other placements stay invalid.
  for (const char* size : {"123456", "120K", "2m"}) EXPECT_TRUE(IsValidSize(size, true)) << size;
  for (const char* size : {"1.2M", "1,23", "1234,567", ",123", "1,", "1,234.567", "1,,234",
                           "12,3456", "1.2", "1,234K", "-"}) {
    EXPECT_FALSE(IsValidSize(size, true)) << size;
  }
}

// A list in the style of a 1990s German board: sizes with thousands
// separators, umlauts of code page 437 and "|" on its continuation lines.
const std::string kGermanList =
    "  Dateiname    Gr\x94\xE1"
    "e    Datum     Beschreibung\r\n"
    "  ------------ -------- --------  ------------------------\r\n"
    "  UNZIP.EXE      4.608  12.03.94  Entpacker f\x81r ZIP-Archive\r\n"
    "                                  | mit deutscher Anleitung\r\n"
    "  M\x9aLL.ZIP       812  01.04.94  Ein Name mit Umlaut\r\n"
    "  SPIEL.ZIP  1.234.567  24.12.95  Spiel f\x81r die Feiertage\r\n";

// With the default section UNZIP.EXE and SPIEL.ZIP fail on their sizes; the M\x9aLL.ZIP line,
// whose 812 passes, fails on its name.
TEST(ForeignListTest, OptionsForRealBoardsText) {
  const char* items = "^n ^s ^d ^w";
  SectionRecord plain;
  // Without the options the separators fail every size: nothing is found.
  EXPECT_EQ(Parse(items, kGermanList, plain), std::vector<std::string>{});

  SectionRecord grouped;
  // Grouped sizes let both lines through; without Keep8Bit the \x81 becomes a blank, and without
  // JoinLines the "|" of the continuation stays.
  grouped.GroupedSizes = 1;
  EXPECT_EQ(
      Parse(items, kGermanList, grouped),
      (std::vector<std::string>{"UNZIP.EXE\tEntpacker f r ZIP-Archive | mit deutscher Anleitung",
                                "SPIEL.ZIP\tSpiel f r die Feiertage"}));

  // Keep8Bit keeps the umlauts; a name with one stays invalid.
  SectionRecord all = grouped;
  all.Keep8Bit = 1;
  all.JoinLines = 1;
  EXPECT_EQ(
      Parse(items, kGermanList, all),
      (std::vector<std::string>{"UNZIP.EXE\tEntpacker f\x81r ZIP-Archive mit deutscher Anleitung",
                                "SPIEL.ZIP\tSpiel f\x81r die Feiertage"}));
}

// With JoinLines a "|" that begins a continuation and is followed by a blank or the line end is
// dropped, so the lone "|" line adds nothing; "|x", an inner "|" and a leading "+" stay.
TEST(ForeignListTest, JoinLinesDropsOnlyALeadingMarker) {
  SectionRecord section;
  section.JoinLines = 1;
  const std::string list =
      "FOO.ZIP 1 1-1-95 A tool\r\n"
      "   | for sysops | and users\r\n"
      "   |\r\n"
      "   |x marks the spot\r\n"
      "   + plus stays\r\n";
  EXPECT_EQ(Parse("^n ^s ^d ^w", list, section),
            std::vector<std::string>{
                "FOO.ZIP\tA tool for sysops | and users |x marks the spot + plus stays"});
  section.JoinLines = 0;
  EXPECT_EQ(Parse("^n ^s ^d ^w", list, section),
            std::vector<std::string>{
                "FOO.ZIP\tA tool | for sysops | and users | |x marks the spot + plus stays"});
}

// In the first case FOO.ZIP has "Short" (5), "Much longer" (11) and "Longer too!" (11), so the
// first of the two elevens wins; all BAR.ZIP descriptions have four characters, so "Game", the
// first, wins. The third case shows a tie goes by list order, not sort order, and the last but one
// that "_" sorts before letters here, unlike in ASCII.
TEST(ForeignListTest, SortsAndKeepsOneEntryPerName) {
  struct Case {
    const char* what;
    std::vector<std::string> entries, kept;
  } cases[] = {
      {"the longest wins, the first in the list of several as long",
       {"FOO.ZIP\tShort", "BAR.ZIP\tGame", "FOO.ZIP\tMuch longer", "FOO.ZIPX\tOther",
        "BAR.ZIP\tEven", "FOO.ZIP\tLonger too!", "BAR.ZIP\tLast"},
       {"BAR.ZIP\tGame", "FOO.ZIP\tMuch longer", "FOO.ZIPX\tOther"}},
      {"a later longer entry that sorts first",
       {"C.ZIP\tzz", "C.ZIP\taaa"},
       {"C.ZIP\taaa"}},
      {"a later entry as long that sorts first",
       {"C.ZIP\tzz", "C.ZIP\taa"},
       {"C.ZIP\tzz"}},
      {"names that begin with another name are other names",
       {"A.ZIP\tx", "A.ZIP.OLD\tyy", "A.ZIP\tzzz", "A.ZIP LONG.TXT\tq", "A.ZI\tp"},
       {"A.ZI\tp", "A.ZIP\tzzz", "A.ZIP LONG.TXT\tq", "A.ZIP.OLD\tyy"}},
      {"the same entry twice", {"B.ZIP\tsame", "B.ZIP\tsame"}, {"B.ZIP\tsame"}},
      {"names alike in their first eight bytes",
       {"LONGNAME1.ZIP\tb", "LONGNAME0.ZIP\tlonger", "LONGNAME1.ZIP\tlonger"},
       {"LONGNAME0.ZIP\tlonger", "LONGNAME1.ZIP\tlonger"}},
      {"the underscore sorts before the letters",
       {"B.ZIP\t1", "_A.ZIP\t2", "A_.ZIP\t3", "AB.ZIP\t4"},
       {"_A.ZIP\t2", "A_.ZIP\t3", "AB.ZIP\t4", "B.ZIP\t1"}},
      {"an empty list", {}, {}},
  };
  for (const Case& c : cases) {
    PoolEntryTable table{c.entries};
    SortOneEntryPerName(&table);
    EXPECT_EQ(table.entries, c.kept) << c.what;
  }
}

// GO.EXE passes as an 8.3 name, but "-" has no digit and fails the date column, so its line gives
// no entry.
TEST(ForeignListTest, ADashIsNoDate) {
  // "GO.EXE - a simple ..." on a continuation-less list is no entry line.
  EXPECT_EQ(Parse("^n ^d ^i",
                  "GO.EXE - a simple 1986 program which can\r\n"
                  "RUN.EXE 01-02-86 Runs things\r\n"),
            std::vector<std::string>{"RUN.EXE\tRuns things"});
}

// AppendSqueezed turns each run of bytes of code 32 or less, NUL included, into one blank; a run
// adds nothing at the start of an empty text or after a blank the text ends with, leaves one blank
// at the end, and no blank is put between texts that have none.
TEST(ForeignListTest, SqueezesBlanks) {
  struct Case {
    std::string before, in, after;
  } cases[] = {
      {"", "  A \t\t tool", "A tool"},
      {"", "A\x01\x1F"
           "B",
       "A B"},
      {"", "tail  ", "tail "},
      {"", " \t\r ", ""},
      {"", "", ""},
      {"", "\x84umlaut", "\x84umlaut"},  // only codes of 32 or less are blanks here
      {"Text ", "  more", "Text more"},  // a blank already there counts
      {"Text", "  more", "Text more"},
      {"Text", "more", "Textmore"},
      // Longer texts, where runs of eight bytes are looked at at once.
      {"", "Words between single blanks stay as they are", "Words between single blanks stay as they are"},
      {"", "ABCDEFGH IJKLMN  OPQRSTUV WXYZ", "ABCDEFGH IJKLMN OPQRSTUV WXYZ"},
      {"", "A longer text\twith a tab, and  two blanks, and a tail  ",
       "A longer text with a tab, and two blanks, and a tail "},
      {"", "Sixteen letters\x01" "after a control code", "Sixteen letters after a control code"},
      {"", std::string("ABCDEFGHIJ\0KLMNOPQRS", 20), "ABCDEFGHIJ KLMNOPQRS"},
      {"", "ABCDEFG\r", "ABCDEFG "},
  };
  for (const Case& c : cases) {
    std::string text = c.before;
    AppendSqueezed(c.in, &text);
    EXPECT_EQ(text, c.after) << c.in;
  }
}

// `items` is split by Items; `entries` are the entry texts expected in list order.
struct ParseCase {
  const char* what;
  const char* items;
  std::string list;
  std::vector<std::string> entries;
};

// These cases show descriptions losing trailing blanks and turning bytes of 127 and above into
// blanks, a line that fails a check taking no continuation, plain template text taking no token,
// and an empty description giving no entry. Continuations count from the entry line's indentation:
// with indentation 4, "  x" is no longer than it and continues; a line of blanks only continues
// only when entry lines start at column 0.
TEST(ForeignListTest, ParsesListLines) {
  const std::string kFoo = "FOO.ZIP 12345 01-02-95 A tool\r\n";
  const std::string kMore = "          more text\r\n";
  const std::string kBar = "BAR.ZIP 99K 12.12.94 Game\r\n";
  const ParseCase cases[] = {
      {"^w continues on indented lines",
       "^n ^s ^d ^w",
       kFoo + kMore + kBar,
       {"FOO.ZIP\tA tool more text", "BAR.ZIP\tGame"}},
      {"^i takes one line only",
       "^n ^s ^d ^i",
       kFoo + kMore + kBar,
       {"FOO.ZIP\tA tool", "BAR.ZIP\tGame"}},
      {"an empty line ends the description",
       "^n ^s ^d ^w",
       kFoo + "\r\n" + kMore + kBar,
       {"FOO.ZIP\tA tool", "BAR.ZIP\tGame"}},
      {"columns aligned with runs of blanks and tabs",
       "^n ^s ^d ^w",
       "foo.zip      12345   01-02-95   A    tool\r\n"
       "\t\t\t    for\tsysops\r\n"
       "Bar.Zip\t99K\t12.12.94\tGame\r\n",
       {"FOO.ZIP\tA tool for sysops", "BAR.ZIP\tGame"}},
      {"bad name, date or size: no entry, no continuation",
       "^n ^s ^d ^w",
       "README 1 1-1-95 Read me\r\n   more\r\n"
       "A.ZIP 1,234 1-1-95 Size\r\n   more\r\n"
       "B.ZIP 12 Jan-95 Date\r\n   more\r\n"
       "C.ZIP 12 1-1-95 Good\r\n",
       {"C.ZIP\tGood"}},
      {"bytes above 127 become blanks",
       "^n ^s ^d ^w",
       "FOO.ZIP 1 1-1-95 Gr\x84\x94\xE1"
       "e\x7Ftool \xCD\xCD\r\n",
       {"FOO.ZIP\tGr e tool"}},
      {"control codes inside a line, and at its end",
       "^n ^s ^d ^w",
       "FOO.ZIP\t1\t1-1-95 A tool\tfor sysops\x01" "and users \t\r\r\n"
       "\t\r\n"
       "\t  more\x7F\r\n",
       {"FOO.ZIP\tA tool for sysops and users more"}},
      {"a description of nothing but such bytes",
       "^n ^s ^d ^i",
       "FOO.ZIP 1 1-1-95 \xB0\xB1\r\n",
       {}},
      {"flags and counter are cleaned off", "^n ^i", "FOO.ZIP /b [12] Tool\r\n", {"FOO.ZIP\tTool"}},
      {"skipped columns", "^0 ^n ^0 ^i", "001 FOO.ZIP 1995 A tool\r\n", {"FOO.ZIP\tA tool"}},
      {"a template that begins with plain text", "Name: ^n ^i", kFoo, {}},
      {"plain text after a code takes nothing",
       "^n | ^i",
       "FOO.ZIP A tool\r\n",
       {"FOO.ZIP\tA tool"}},
      {"a line that ends after the name", "^n ^i", "FOO.ZIP\r\nBAR.ZIP Game", {"BAR.ZIP\tGame"}},
      {"the same name twice",
       "^n ^i",
       "FOO.ZIP One\r\nFOO.ZIP Two\r\n",
       {"FOO.ZIP\tOne", "FOO.ZIP\tTwo"}},
      {"indented entry lines",
       "^n ^s ^d ^w",
       "  FOO.ZIP 1 1-1-95 A tool\r\n                  more\r\n  BAR.ZIP 2 1-1-95 Game\r\n",
       {"FOO.ZIP\tA tool more", "BAR.ZIP\tGame"}},
      {"a line no longer than the indentation continues from column 0",
       "^n ^s ^d ^w",
       "    FOO.ZIP 1 1-1-95 A tool\r\n  x\r\n",
       {"FOO.ZIP\tA tool x"}},
      // A line of blanks only: with entry lines at column 0 it continues and
      // adds nothing; with indented entry lines it ends the description.
      {"blank line, indentation 0",
       "^n ^s ^d ^w",
       "FOO.ZIP 1 1-1-95 A tool\r\n     \r\n     more\r\n",
       {"FOO.ZIP\tA tool more"}},
      {"blank line, indentation 2, short",
       "^n ^s ^d ^w",
       "  FOO.ZIP 1 1-1-95 A tool\r\n    \r\n       more\r\n",
       {"FOO.ZIP\tA tool"}},
      {"blank line, indentation 2, long",
       "^n ^s ^d ^w",
       "  FOO.ZIP 1 1-1-95 A tool\r\n" + std::string(40, ' ') + "\r\n       more\r\n",
       {"FOO.ZIP\tA tool"}},
      {"blank line, indentation above its length",
       "^n ^s ^d ^w",
       "          FOO.ZIP 1 1-1-95 A tool\r\n  \r\n                 more\r\n",
       {"FOO.ZIP\tA tool"}},
  };
  // Both FOO.ZIP lines come out: one entry per name is left to SortOneEntryPerName.
  for (const ParseCase& c : cases) EXPECT_EQ(Parse(c.items, c.list), c.entries) << c.what;
}

// The lists Linux boards publish: long names padded to a name column, with
// blanks, "+" and other characters 8.3 names lack.
TEST(ForeignListTest, TakesLongAndQuotedNames) {
  // For "Track 1 of 12.mp3  4096 12.12.23" the name is tried to end after "Track" ("1" passes as
  // size, "of" fails as date), after "1" and after "of" (the next token fails as size), and ends
  // after "12.mp3". Makefile and Total lack a dot; the 252-x name has 256 characters, one past the
  // limit; "\"Open.zip" is tried as a long name and holds a quote.
  const ParseCase cases[] = {
      {"a long name padded to its column",
       "^n ^s ^d ^w",
       "gcc-13.2.0+dfsg.tar.xz           87654321 2024-01-02 The GNU compiler\r\n"
       "                                                     collection\r\n"
       "FOO.ZIP                          1234     2024-01-02 An 8.3 name\r\n",
       {"GCC-13.2.0+DFSG.TAR.XZ\tThe GNU compiler collection", "FOO.ZIP\tAn 8.3 name"}},
      {"blanks belong to the name up to its size and date",
       "^n ^s ^d ^i",
       "My Holiday Photos 2023.zip  99K 2024-01-02 Photos\r\n"
       "Track 1 of 12.mp3  4096 12.12.23 Music\r\n",
       {"MY HOLIDAY PHOTOS 2023.ZIP\tPhotos", "TRACK 1 OF 12.MP3\tMusic"}},
      {"the size and date columns in the template's order",
       "^n ^d ^s ^i",
       "Big File.tar.gz 2024-01-02 7M Archive\r\n",
       {"BIG FILE.TAR.GZ\tArchive"}},
      {"a name cut to its column with * is no entry, nor its continuation",
       "^n ^s ^d ^w",
       "a-very-long-name-cut-by-the-lis* 1234 2024-01-02 Cut\r\n"
       "                                                 more\r\n"
       "b.zip 1 2024-01-02 Whole\r\n",
       {"B.ZIP\tWhole"}},
      {"a long name needs a dot",
       "^n ^s ^d ^i",
       "Makefile 1234 2024-01-02 No dot\r\nTotal 12 2024-01-02 files\r\n",
       {}},
      {"without a size or date after the name only 8.3 names count",
       "^n ^i",
       "FOO+BAR.ZIP A long name\r\nMy File.zip A name with a blank\r\nOK.ZIP Good\r\n",
       {"OK.ZIP\tGood"}},
      {"a byte a name may not hold: a tab, a control character, 128 and above",
       "^n ^s ^d ^i",
       "My\tFile.zip 1 2024-01-02 Tab\r\n"
       "My\x01"
       "File.zip 1 2024-01-02 Control\r\n"
       "M\x9Aller Datei.zip 1 2024-01-02 Umlaut\r\n"
       "path/name.zip 1 2024-01-02 Slash\r\n",
       {}},
      {"a name longer than the file system allows",
       "^n ^s ^d ^i",
       std::string(252, 'x') + ".zip 1 2024-01-02 Too long\r\n" + std::string(251, 'y') +
           ".zip 1 2024-01-02 Longest\r\n",
       {std::string(251, 'Y') + ".ZIP\tLongest"}},
      {"a name in double quotes is taken without them",
       "^n ^s ^d ^w",
       "\"My File.zip\" 1234 2024-01-02 Quoted\r\n"
       "\"FOO.ZIP\" 1 2024-01-02 Quoted 8.3\r\n"
       "\"Cut nam*\" 1 2024-01-02 Cut\r\n"
       "\"Open.zip 1 2024-01-02 No closing quote\r\n",
       {"MY FILE.ZIP\tQuoted", "FOO.ZIP\tQuoted 8.3"}},
      {"a quoted name needs no size after it", "^n ^i", "\"A B.ZIP\" Game\r\n", {"A B.ZIP\tGame"}},
      {"n/a is no description, in any letter case",
       "^n ^s ^d ^w",
       "A.ZIP 1 1-1-95 n/a\r\nB.ZIP 1 1-1-95 N/A\r\nC.ZIP 1 1-1-95 [3] N/a\r\n"
       "D.ZIP 1 1-1-95 n/a yet\r\nE.ZIP 1 1-1-95 na\r\n",
       {"D.ZIP\tn/a yet", "E.ZIP\tna"}},
  };
  // The tab and control byte fail though cleaning made them blanks, because a long name is checked
  // in the raw line.
  for (const ParseCase& c : cases) EXPECT_EQ(Parse(c.items, c.list), c.entries) << c.what;
}

// A line longer than a reading piece is one line: its rest is never parsed as
// an entry line of its own, and its description keeps what fits its room.
TEST(ForeignListTest, TakesALongLineWhole) {
  // "FOO.ZIP 1 1-1-95 " is 17 characters, so the x's end at 2046.
  std::string line = "FOO.ZIP 1 1-1-95 ";
  line += std::string(2046 - line.size(), 'x');  // the rest begins after 2046 characters
  line += "BAR.ZIP 2 1-1-95 Not an entry of its own\r\n";
  const std::vector<std::string> entries = Parse("^n ^s ^d ^i", line + "BAZ.ZIP 3 1-1-95 Next\r\n");
  ASSERT_EQ(entries.size(), 2u);
  // The description starts at column 17: 2029 x's and 18 characters of the rest make the 2047
  // kept; the remainder is dropped, not read as a line.
  EXPECT_EQ(entries[0], "FOO.ZIP\t" + std::string(2029, 'x') + "BAR.ZIP 2 1-1-95 N");
  EXPECT_EQ(entries[0].size(), 8u + 2047u);
  EXPECT_EQ(entries[1], "BAZ.ZIP\tNext");
}

// A.ZIP goes, matching "no desc" only with letter case ignored; "New:" comes off the front once,
// so C.ZIP keeps its second one.
TEST(ForeignListTest, CleansWithBadDescAndSkipDesc) {
  SectionRecord section;
  section.BadDesc = {"no desc"};
  section.SkipDesc = {"New:"};
  EXPECT_EQ(Parse("^n ^i", "A.ZIP No description\r\nB.ZIP New: Archiver\r\nC.ZIP New: New: X\r\n",
                  section),
            (std::vector<std::string>{"B.ZIP\tArchiver", "C.ZIP\tNew: X"}));
}

// Each continuation adds a blank and 100 x's: 5 + 20 × 101 = 2025, and a 21st would make 2126,
// past 2047. That piece is left out whole, not cut as a single long line is, and the lines after
// it give no entry.
TEST(ForeignListTest, ContinuationStaysWithinTheDescriptionRoom) {
  std::string list = "FOO.ZIP 1 1-1-95 Start\r\n";
  const std::string chunk(100, 'x');
  for (int i = 0; i < 30; ++i) list += "   " + chunk + "\r\n";
  const std::vector<std::string> entries = Parse("^n ^s ^d ^w", list);
  ASSERT_EQ(entries.size(), 1u);
  const std::string description = entries[0].substr(entries[0].find('\t') + 1);
  // "Start" and 20 pieces of 101 characters fit below 2048; the 21st does not.
  EXPECT_EQ(description.size(), 5u + 20u * 101u);
}

// The table grows past the old 16000 entries: a large list keeps every entry.
TEST(ForeignListTest, TableGrowsWithTheList) {
  // The first, the 16001st and the last entry show every line kept, in list order.
  std::string list;
  for (int i = 0; i < 40000; ++i) list += "F" + std::to_string(i) + ".ZIP Some file\r\n";
  const std::vector<std::string> entries = Parse("^n ^i", list);
  ASSERT_EQ(entries.size(), 40000u);
  EXPECT_EQ(entries.front(), "F0.ZIP\tSome file");
  EXPECT_EQ(entries[16000], "F16000.ZIP\tSome file");
  EXPECT_EQ(entries.back(), "F39999.ZIP\tSome file");
}

}  // namespace
}  // namespace tessaron
