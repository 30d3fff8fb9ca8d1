/*
 * Checks the configuration reader end to end. Most tests write bytes to a temporary Tessaron.Cfg,
 * read them through ReadConfiguration with stdout captured, and compare the section records, the
 * line each setting came from, and the exact console text. One test calls ReadConfigFile and
 * BuildSections directly, to see the items and the diagnostics CHECK receives. A file system that
 * fails after one short read covers the read-error path. Each test gets its own directory and file
 * system from the fixture, so no test sees another's file.
 */
#include "config/configuration_reader.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "config/keyword_table.h"
#include "platform/real_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using std::string_literals::operator""s;
using testing_support::CrLf;
using testing_support::TempDir;

// What one reading leaves behind: the count ReadConfiguration returned, everything it printed, and
// the table it filled, so that a test can check all three together.
struct ReadResult {
  size_t count = 0;
  std::string console;
  SectionTable sections;
};

// The capacity of 128 allows the global record plus 127 named sections. Capture has to start
// before the read and stop after it, because the reader writes its messages straight to the
// console. Tests that expect an empty console rely on this.
ReadResult ReadBytes(FileSystem& files, const TempDir& dir, const std::string& bytes) {
  dir.Write("Tessaron.Cfg", bytes);
  ReadResult result;
  testing::internal::CaptureStdout();
  result.count = ReadConfiguration(dir.Path("Tessaron.Cfg"), &result.sections, 128, files);
  result.console = testing::internal::GetCapturedStdout();
  return result;
}

class ConfigurationReaderTest : public testing::Test {
 protected:
  ReadResult Read(const std::string& bytes) { return ReadBytes(files_, dir_, bytes); }

  TempDir dir_;
  RealFileSystem files_;
};

// The result is three records: global, A and B. A section starts from the global settings and then
// applies its own lines. A keeps MaxLevel 5 from the global section, while B's own line sets 8.
TEST_F(ConfigurationReaderTest, NamedSectionsInheritAndShareTheGlobalSettings) {
  const ReadResult r = Read(CrLf({
      "DescPool POOL.TXT",
      "MaxLevel 5",
      "AreaMask A*",
      "AreaMask B*",
      "FileLine @global",
      "List A.LST",
      "List B.LST",
      "MaxLevel 8",
      "DescPool OWN.TXT",
      "AreaMask C*",
      "FileMask *.ZIP",
      "FileLine @own",
  }));
  ASSERT_EQ(r.count, 3u);
  ASSERT_EQ(r.sections.size(), 3u);
  EXPECT_EQ(r.console, "");
  const SectionRecord& global = r.sections[0];
  const SectionRecord& a = r.sections[1];
  const SectionRecord& b = r.sections[2];
  EXPECT_EQ(global.type, SectionType::kGlobal);
  EXPECT_FALSE(global.name);
  EXPECT_EQ(a.type, SectionType::kList);
  EXPECT_EQ(TextOf(a.name), "A.LST");
  EXPECT_EQ(TextOf(b.name), "B.LST");
  EXPECT_EQ(a.MaxLevel, 5);
  EXPECT_EQ(b.MaxLevel, 8);
  // Lists append to what was inherited, so B's AreaMask is the two global entries followed by its
  // own C*.
  EXPECT_EQ(global.AreaMask, (TextList{"A*", "B*"}));
  EXPECT_EQ(b.AreaMask, (TextList{"A*", "B*", "C*"}));
  // A global keyword after the first section keyword belongs to that section.
  EXPECT_TRUE(global.FileMask.empty());
  EXPECT_TRUE(a.FileMask.empty());
  EXPECT_EQ(b.FileMask, TextList{"*.ZIP"});
  // A global template comes first in every section, so it is the one used.
  EXPECT_EQ(*FirstTemplate(b), "@global");
  EXPECT_EQ(b.lineTemplates.size(), 2u);

  // Emptying the global pool name empties it for every section that inherited
  // it, but not for one that named its own.
  global.DescPool->clear();
  EXPECT_EQ(TextOf(a.DescPool), "");
  EXPECT_EQ(TextOf(b.DescPool), "OWN.TXT");
}

// Every setting knows its line, so that a failure can name it: blank lines,
// comments and a line read in two pieces count as the file counts them.
TEST_F(ConfigurationReaderTest, SettingsKnowTheLinesThatGaveThem) {
  const ReadResult r = Read(CrLf({
      "; the board",                                         // 1
      "DescPool POOL.TXT",                                   // 2
      "ListHeader " + std::string(2035, 'h') + "FileMask A*",  // 3, read in two pieces
      "",                                                    // 4
      "MaxLevel 5",                                          // 5
      "List A.LST",                                          // 6
      "ListHeader @INCLUDE.TXT",                             // 7
      "DescPool OWN.TXT",                                    // 8
      "List B.LST",                                          // 9
      "MaxLevel 8",                                          // 10
      "MaxLevel 9",                                          // 11
  }));
  ASSERT_EQ(r.count, 3u);
  const SectionRecord& global = r.sections[0];
  const SectionRecord& a = r.sections[1];
  const SectionRecord& b = r.sections[2];
  EXPECT_EQ(TextOf(global.configFile), dir_.Path("Tessaron.Cfg"));
  EXPECT_EQ(TextOf(b.configFile), dir_.Path("Tessaron.Cfg"));
  // The global record has no keyword line of its own, so its line is 0.
  EXPECT_EQ(global.line, 0u);
  EXPECT_EQ(a.line, 6u);
  EXPECT_EQ(b.line, 9u);
  EXPECT_EQ(LineOf(global, &SectionRecord::DescPool), 2u);
  EXPECT_EQ(LineOf(a, &SectionRecord::DescPool), 8u);
  EXPECT_EQ(LineOf(b, &SectionRecord::DescPool), 2u);  // inherited
  EXPECT_EQ(LineOf(b, &SectionRecord::MaxLevel), 11u);  // the last one counts
  EXPECT_EQ(LineOf(a, &SectionRecord::MaxLevel), 5u);
  EXPECT_EQ(LineOf(a, &SectionRecord::SortList), 0u);  // never set
  EXPECT_EQ(LineOf(a, &SectionRecord::LogFile), 0u);
  ASSERT_EQ(a.ListHeader.size(), 2u);
  EXPECT_EQ(LineOf(a, &SectionRecord::ListHeader, 0), 3u);
  EXPECT_EQ(LineOf(a, &SectionRecord::ListHeader, 1), 7u);
  EXPECT_EQ(LineOf(a, &SectionRecord::ListHeader, 2), 0u);
  EXPECT_EQ(LineOf(a, &SectionRecord::FileMask, 0), 3u);  // the second piece of line 3
  // PlaceText gives the same "FILE:LINE" form the reader's messages use.
  const LinePlace place = PlaceOf(a, 7);
  EXPECT_EQ(PlaceText(place), dir_.Path("Tessaron.Cfg") + ":7");
}

// A dropped 33rd entry has no line: the lines stay with the entries kept.
TEST_F(ConfigurationReaderTest, ListLinesFollowTheEntriesKept) {
  std::string text;
  for (int i = 1; i <= 34; ++i) text += "IgnoreFile F" + std::to_string(i) + "\r\n";
  text += "AreaMask M\r\n";
  const ReadResult r = Read(text);
  ASSERT_EQ(r.sections[0].IgnoreFile.size(), 32u);
  EXPECT_EQ(LineOf(r.sections[0], &SectionRecord::IgnoreFile, 31), 32u);
  EXPECT_EQ(LineOf(r.sections[0], &SectionRecord::IgnoreFile, 32), 0u);
  EXPECT_EQ(LineOf(r.sections[0], &SectionRecord::AreaMask, 0), 35u);
}

// CHECK builds the same sections and hears of every line taken otherwise than
// written, the numbers that silently read as 0 among them; nothing else is
// written on the console.
TEST_F(ConfigurationReaderTest, BuildingForCheckReportsPlacesOnly) {
  dir_.Write("Tessaron.Cfg", CrLf({"MaxLevel NORMALL", "MaxDays", "SortList 3rd", "MaxLevl 2",
                                   "MaxFiles 70000", "MaxLevel twit"}));
  ConfigFile config;
  ASSERT_TRUE(ReadConfigFile(dir_.Path("Tessaron.Cfg"), files_, &config));
  ASSERT_EQ(config.items.size(), 6u);
  EXPECT_EQ(config.items[3].entry, nullptr);
  EXPECT_EQ(config.items[3].argument, "MaxLevl");
  EXPECT_EQ(config.items[5].line, 6u);
  SectionTable sections;
  GatheredDiagnostics problems;
  testing::internal::CaptureStdout();
  EXPECT_EQ(BuildSections(config, &sections, 128, problems, ConfigUse::kCheck), 1u);
  // In CHECK mode not even the defined "Unknown configuration" line reaches the console;
  // everything goes to the diagnostics.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  std::vector<std::string> found;
  for (const auto& problem : problems.problems()) {
    found.push_back(std::to_string(problem.line) + ": " + problem.text);
  }
  EXPECT_EQ(found, (std::vector<std::string>{
                       "1: MaxLevel NORMALL is neither a number nor a known name; 0 would be used",
                       "2: MaxDays is neither a number nor a known name; 0 would be used",
                       "4: unknown keyword MaxLevl",
                       "5: MaxFiles 70000 is out of range, 32767 used",
                   }));
  // The last MaxLevel line wins, and the name twit is taken as -1.
  EXPECT_EQ(sections[0].MaxLevel, -1);
}

// The global section holds G1 to G30, and A inherits them and adds S1 to S5. Only S1 and S2 fit
// under the limit of 32, so S3 to S5 are dropped.
TEST_F(ConfigurationReaderTest, ListsHoldThirtyTwoEntriesCountingInheritedOnes) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "IgnoreFile G" + std::to_string(i) + "\r\n";
  text += "List A.LST\r\n";
  for (int i = 1; i <= 5; ++i) text += "IgnoreFile S" + std::to_string(i) + "\r\n";
  text += "List B.LST\r\n";
  for (int i = 1; i <= 40; ++i) text += "AreaHeader H" + std::to_string(i) + "\r\n";
  const ReadResult r = Read(text);
  ASSERT_EQ(r.count, 3u);
  EXPECT_EQ(r.console, "");  // dropped silently
  EXPECT_EQ(r.sections[0].IgnoreFile.size(), 30u);
  ASSERT_EQ(r.sections[1].IgnoreFile.size(), 32u);
  EXPECT_EQ(r.sections[1].IgnoreFile[29], "G30");
  EXPECT_EQ(r.sections[1].IgnoreFile[31], "S2");
  // B starts from the global settings, not from A's, so it has the 30 global entries again. Its 40
  // AreaHeader lines keep H1 to H32.
  EXPECT_EQ(r.sections[2].IgnoreFile.size(), 30u);
  ASSERT_EQ(r.sections[2].AreaHeader.size(), 32u);
  EXPECT_EQ(r.sections[2].AreaHeader.back(), "H32");
}

TEST_F(ConfigurationReaderTest, PreparesArguments) {
  struct Case {
    std::string line;
    std::string stored;
  };
  // Leading white space is skipped, the argument begins at its first other character, and tab
  // stops count from there. In "a\tb" the tab at column 1 fills to column 8, which is 7 spaces. In
  // "abcdefgh\tc" it fills from 8 to 16, which is 8 spaces. With 1020 'z' the tab would reach
  // column 1024, but only 1023 characters are kept, so 3 spaces remain and q is lost.
  const std::vector<Case> cases = {
      {"LazySysop C:\\BBS\\AREA.DAT ; the area file", "C:\\BBS\\AREA.DAT"},
      {"LazySysop no; description", "no"},
      {"LazySysop ;", ""},
      {"LazySysop", ""},
      {"  \tLazySysop   indented", "indented"},
      {"LAZYSYSOP trailing ", "trailing"},
      {"lazysysop trailing \t \t\v\f", "trailing"},
      {"LazySysop   a  b  ", "a  b"},
      {"LazySysop a\tb", "a       b"},
      {"LazySysop abcdefgh\tc", "abcdefgh        c"},
      {"LazySysop \t  ab\tc", "ab      c"},  // tab stops count from the argument's start
      {"LazySysop\tx", "x"},
      {"LazySysop  \xE4\xF6\xFC \xA0", "\xE4\xF6\xFC \xA0"},  // bytes above 127 are no white space
      {"LazySysop " + std::string(1500, 'z'), std::string(1023, 'z')},
      {"LazySysop " + std::string(1020, 'z') + "\tq", std::string(1020, 'z') + "   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 60));
    const ReadResult r = Read(c.line + "\r\n");
    ASSERT_EQ(r.count, 1u);
    EXPECT_EQ(r.console, "");
    // A keyword with no argument still stores a present, empty text.
    ASSERT_TRUE(r.sections[0].LazySysop);
    EXPECT_EQ(*r.sections[0].LazySysop, c.stored);
  }
}

// Empty lines, lines of only white space, and comment lines, indented or not, give nothing. "
// ;AreaDat X" does not set AreaDat because everything after the ";" is comment.
TEST_F(ConfigurationReaderTest, SkipsEmptyBlankAndCommentLines) {
  const ReadResult r = Read(CrLf({"", "   ", "\t \t", "; a comment", "  ;AreaDat X", "AreaDat Y"}));
  ASSERT_EQ(r.count, 1u);
  EXPECT_EQ(r.console, "");
  EXPECT_EQ(TextOf(r.sections[0].AreaDat), "Y");
}

// A field's value as the keyword test shows it.
std::string Shown(const SharedText& value) { return value ? *value : "(absent)"s; }
// Each entry is bracketed so that an empty list, a list with one empty entry, and "[a][b]" against
// "[ab]" all show differently.
std::string Shown(const TextList& values) {
  std::string joined;
  for (const std::string& value : values) joined += "[" + value + "]";
  return joined;
}
std::string Shown(int16_t value) { return std::to_string(value); }

// Every keyword, read from a configuration file, lands in its own field: the
// fields are named here, not taken from the keyword table, and every value is
// one no other keyword of the file sets. A keyword added to the table without
// a row here fails the test.
TEST_F(ConfigurationReaderTest, EveryKeywordFillsItsOwnField) {
  using Field = std::string (*)(const SectionRecord&);
  // Each row gives a keyword, the argument written after it, a reader for the field it should
  // fill, and the expected display of that field. The three line-template keywords have no reader
  // because they share one list, which is checked after the reading.
  const struct {
    const char* keyword;
    const char* value;
    Field field;
    const char* expected;
  } rows[] = {
      {"AddCounter", "31", [](const SectionRecord& s) { return Shown(s.AddCounter); }, "31"},
      {"AddFlags", "32", [](const SectionRecord& s) { return Shown(s.AddFlags); }, "32"},
      {"ArchiveDesc", "2", [](const SectionRecord& s) { return Shown(s.ArchiveDesc); }, "2"},
      {"AreaDat", "area.dat", [](const SectionRecord& s) { return Shown(s.AreaDat); }, "area.dat"},
      {"AreaFooter", "area footer",
       [](const SectionRecord& s) { return Shown(s.AreaFooter); }, "[area footer]"},
      {"AreaHeader", "area header",
       [](const SectionRecord& s) { return Shown(s.AreaHeader); }, "[area header]"},
      {"AreaLine", "^N ^P", nullptr, nullptr},  // the three line keywords: below
      {"AreaMask", "A*", [](const SectionRecord& s) { return Shown(s.AreaMask); }, "[A*]"},
      {"BadDesc", "bad", [](const SectionRecord& s) { return Shown(s.BadDesc); }, "[bad]"},
      {"CodePage", "850", [](const SectionRecord& s) { return Shown(s.CodePage); }, "850"},
      {"DescLine", "^n ^i", nullptr, nullptr},
      {"DescNode", "2:240/5", [](const SectionRecord& s) { return Shown(s.DescNode); }, "2:240/5"},
      {"DescPool", "pool.txt", [](const SectionRecord& s) { return Shown(s.DescPool); }, "pool.txt"},
      {"DiskRedir", "C: /c", [](const SectionRecord& s) { return Shown(s.DiskRedir); }, "[C: /c]"},
      {"FileLine", "%n %s", nullptr, nullptr},
      {"FileMask", "*.ZIP", [](const SectionRecord& s) { return Shown(s.FileMask); }, "[*.ZIP]"},
      {"FormatDate", "%Y", [](const SectionRecord& s) { return Shown(s.FormatDate); }, "%Y"},
      {"FormatTime", "%H", [](const SectionRecord& s) { return Shown(s.FormatTime); }, "%H"},
      {"GroupedSizes", "33",
       [](const SectionRecord& s) { return Shown(s.GroupedSizes); }, "33"},
      {"IgnoreFile", "FILES.BBS",
       [](const SectionRecord& s) { return Shown(s.IgnoreFile); }, "[FILES.BBS]"},
      {"JoinLines", "34", [](const SectionRecord& s) { return Shown(s.JoinLines); }, "34"},
      {"Keep8Bit", "35", [](const SectionRecord& s) { return Shown(s.Keep8Bit); }, "35"},
      {"LazySysop", "None", [](const SectionRecord& s) { return Shown(s.LazySysop); }, "None"},
      {"ListFooter", "list footer",
       [](const SectionRecord& s) { return Shown(s.ListFooter); }, "[list footer]"},
      {"ListHeader", "list header",
       [](const SectionRecord& s) { return Shown(s.ListHeader); }, "[list header]"},
      {"LogFile", "run.log", [](const SectionRecord& s) { return Shown(s.LogFile); }, "run.log"},
      {"MailHelp", "help.txt", [](const SectionRecord& s) { return Shown(s.MailHelp); }, "help.txt"},
      {"MailName", "FileBot", [](const SectionRecord& s) { return Shown(s.MailName); }, "[FileBot]"},
      {"MailNode", "2:240/100",
       [](const SectionRecord& s) { return Shown(s.MailNode); }, "[2:240/100]"},
      {"MailOrigin", "Test Board",
       [](const SectionRecord& s) { return Shown(s.MailOrigin); }, "Test Board"},
      {"MailPasswd", "2:240/5 Secret",
       [](const SectionRecord& s) { return Shown(s.MailPasswd); }, "[2:240/5 Secret]"},
      {"MailTime", "35", [](const SectionRecord& s) { return Shown(s.MailTime); }, "35"},
      {"MaxDays", "36", [](const SectionRecord& s) { return Shown(s.MaxDays); }, "36"},
      {"MaxFiles", "37", [](const SectionRecord& s) { return Shown(s.MaxFiles); }, "37"},
      {"MaxLevel", "38", [](const SectionRecord& s) { return Shown(s.MaxLevel); }, "38"},
      {"MaxWrtDays", "39",
       [](const SectionRecord& s) { return Shown(s.MaxWrtDays); }, "39"},
      {"SkipDesc", "New:", [](const SectionRecord& s) { return Shown(s.SkipDesc); }, "[New:]"},
      {"SortList", "7", [](const SectionRecord& s) { return Shown(s.SortList); }, "7"},
  };
  // The section keywords each start a section of their own kind.
  const struct {
    const char* keyword;
    SectionType type;
  } sectionRows[] = {{"AreaScan", SectionType::kAreaScan},
                     {"DescScan", SectionType::kDescScan},
                     {"List", SectionType::kList},
                     {"MailScan", SectionType::kMailScan}};

  // Every keyword named in either table goes into the set. The loop below then fails for any
  // keyword table row that neither table names.
  std::set<std::string> covered;
  std::vector<std::string> lines;
  for (const auto& row : rows) {
    covered.insert(row.keyword);
    lines.push_back(std::string(row.keyword) + " " + row.value);
  }
  for (const auto& row : sectionRows) {
    covered.insert(row.keyword);
    // Section lines come after all the others, so every plain keyword lands in the global record.
    // Each section keyword's argument is its own name with ".NAME" added.
    lines.push_back(std::string(row.keyword) + " " + row.keyword + ".NAME");
  }
  for (const KeywordEntry& entry : KeywordTable) {
    EXPECT_TRUE(covered.contains(std::string(entry.keyword)))
        << entry.keyword << " has no row in this test";
  }
  EXPECT_EQ(covered.size(), kKeywordCount);

  std::string file;
  for (const std::string& line : lines) file += line + "\r\n";
  const ReadResult r = Read(file);
  // The expected count is the global record plus the four sections.
  ASSERT_EQ(r.sections.size(), 1 + std::size(sectionRows));
  EXPECT_EQ(r.console, "");
  const SectionRecord& global = r.sections[0];
  for (const auto& row : rows) {
    if (row.field) {
      EXPECT_EQ(row.field(global), row.expected) << row.keyword;
    }
  }
  // AreaLine, DescLine and FileLine all append to one list, in file order.
  EXPECT_EQ(global.lineTemplates, (TextList{"^N ^P", "^n ^i", "%n %s"}));
  for (size_t i = 0; i < std::size(sectionRows); ++i) {
    SCOPED_TRACE(sectionRows[i].keyword);
    EXPECT_EQ(r.sections[i + 1].type, sectionRows[i].type);
    EXPECT_EQ(TextOf(r.sections[i + 1].name), std::string(sectionRows[i].keyword) + ".NAME");
  }
}

TEST_F(ConfigurationReaderTest, ReadsNumbersAndSymbolicNames) {
  struct Case {
    std::string line;
    int16_t stored;
  };
  // SYSOP and sysop both give 10, so names ignore case. SYS is only a prefix and gives 0. "3rd"
  // reads as 3. AreaFileDate is accepted by MaxLevel, so the names are not tied to a keyword. With
  // "sysop ; x" the comment goes first, then the name is looked up. None of these print anything
  // during a run.
  const std::vector<Case> cases = {
      {"MaxLevel SYSOP", 10},
      {"MaxLevel sysop", 10},
      {"MaxLevel 10", 10},
      {"MaxLevel TWIT", -1},
      {"MaxLevel 0", 0},
      {"MaxLevel nonsense", 0},
      {"MaxLevel", 0},
      {"MaxLevel SYS", 0},
      {"MaxLevel -3", -3},
      {"SortList FILENAME", 2},
      {"SortList 3rd", 3},
      {"SortList Hidden", 11},
      {"MaxLevel AreaFileDate", 6},
      {"MaxLevel sysop ; x", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ReadResult r = Read(c.line + "\r\n");
    ASSERT_EQ(r.count, 1u);
    EXPECT_EQ(r.console, "");
    const SectionRecord& global = r.sections[0];
    // Every case starts with either MaxLevel or SortList, so the first letter is enough to pick
    // the field.
    EXPECT_EQ(c.line[0] == 'M' ? global.MaxLevel : global.SortList, c.stored);
  }
  // An empty file still gives a global record holding the defaults.
  EXPECT_EQ(Read("").sections[0].MaxLevel, 11);  // the default
}

// CodePage (read by HTML lists) defaults to 437 and is inherited like any number.
TEST_F(ConfigurationReaderTest, CodePageDefaultsTo437) {
  // A and B come before any CodePage line, so they keep 437. The lowercase line belongs to B, and
  // C sets 0, which is stored as given and not replaced by the default.
  const ReadResult r = Read(CrLf({"List A.HTML", "List B.HTML", "codepage 850", "List C.HTM",
                                  "CodePage 0"}));
  ASSERT_EQ(r.count, 4u);
  EXPECT_EQ(r.sections[0].CodePage, 437);
  EXPECT_EQ(r.sections[1].CodePage, 437);
  EXPECT_EQ(r.sections[2].CodePage, 850);
  EXPECT_EQ(r.sections[3].CodePage, 0);
}

TEST_F(ConfigurationReaderTest, NumbersBeyondSixteenBitsAreHeldWithAMessage) {
  const ReadResult r =
      Read(CrLf({"MaxDays 70000", "maxfiles -99999", "MaxWrtDays 99999999999999"}));
  ASSERT_EQ(r.count, 1u);
  EXPECT_EQ(r.sections[0].MaxDays, 32767);
  EXPECT_EQ(r.sections[0].MaxFiles, -32768);
  EXPECT_EQ(r.sections[0].MaxWrtDays, 32767);
  const std::string file = dir_.Path("Tessaron.Cfg");
  // The message spells each keyword as the table does, "MaxFiles", even where the file wrote
  // "maxfiles". Each message carries the file and line.
  EXPECT_EQ(r.console, file + ":1: MaxDays 70000 is out of range, 32767 used\n" + file +
                           ":2: MaxFiles -99999 is out of range, -32768 used\n" + file +
                           ":3: MaxWrtDays 99999999999999 is out of range, 32767 used\n");
}

// The defined line, then the place of the line.
TEST_F(ConfigurationReaderTest, ReportsUnknownKeywordsWithTheirPlaceAndGoesOn) {
  const ReadResult r =
      Read(CrLf({"AreaDatX C:\\AREA.DAT", "", "; a comment", "AreaDat C:\\AREA.DAT",
                 "Colour red"}));
  ASSERT_EQ(r.count, 1u);
  const std::string file = dir_.Path("Tessaron.Cfg");
  EXPECT_EQ(r.console, "Unknown configuration AreaDatX ignored\n" + file +
                           ":1: unknown keyword AreaDatX\n"
                           "Unknown configuration Colour ignored\n" +
                           file + ":5: unknown keyword Colour\n");
  EXPECT_EQ(TextOf(r.sections[0].AreaDat), "C:\\AREA.DAT");
}

TEST_F(ConfigurationReaderTest, WarnsAboutAMailNodeWithoutAZone) {
  // A zone of 0 counts as no zone, just like a missing one. "1:123/1" and "2:240/5.1" pass
  // quietly. All four addresses are stored as written.
  const ReadResult r = Read(CrLf({"MailScan NETMAIL", "MailNode 1:123/1", "MailNode 123/1.5",
                                  "MailNode 0:123/1", "MailNode 2:240/5.1"}));
  const std::string file = dir_.Path("Tessaron.Cfg");
  EXPECT_EQ(r.console,
            file + ":3: MailNode 123/1.5 has no zone and never matches; write zone:net/node\n" +
                file + ":4: MailNode 0:123/1 has no zone and never matches; write zone:net/node\n");
  EXPECT_EQ(r.sections[1].MailNode.size(), 4u);  // kept as written
}

TEST_F(ConfigurationReaderTest, SectionKeywordsInAnyCase) {
  const ReadResult r = Read(
      CrLf({"list A.LST", "LIST B.LST", "AreaScan", "descscan FILES.TXT", "MAILSCAN NETMAIL"}));
  ASSERT_EQ(r.count, 6u);
  std::string types;
  // The section types cast to their letters, and the global record shows as '0'. The keywords
  // match in any case: "list", "LIST", "descscan" and "MAILSCAN" all start sections.
  for (const SectionRecord& section : r.sections)
    types += section.type == SectionType::kGlobal ? '0' : static_cast<char>(section.type);
  EXPECT_EQ(types, "0LLADM");
  // A section keyword without an argument names its section with an empty text.
  ASSERT_TRUE(r.sections[3].name);
  EXPECT_EQ(*r.sections[3].name, "");
  EXPECT_EQ(TextOf(r.sections[5].name), "NETMAIL");
}

TEST_F(ConfigurationReaderTest, HoldsAtMost127NamedSections) {
  // One global line plus 127 List lines exactly fill the 128 records.
  std::string text = "AreaDat AREA.DAT\r\n";
  for (int i = 1; i <= 127; ++i) text += "List L" + std::to_string(i) + ".LST\r\n";
  ReadResult r = Read(text);
  EXPECT_EQ(r.count, 128u);
  EXPECT_EQ(r.console, "");
  EXPECT_EQ(TextOf(r.sections[127].name), "L127.LST");

  r = Read(text + "List L128.LST\r\n");
  // One section too many makes the whole reading return 0, with a single message. A second extra
  // section adds no second message.
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(r.console, "Too many lists\n");

  r = Read(text + "List L128.LST\r\nList L129.LST\r\n");
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(r.console, "Too many lists\n");
}

TEST_F(ConfigurationReaderTest, ALongLineIsReadInPiecesOfTheirOwn) {
  // 3000 characters: the second piece begins with a keyword of its own.
  const std::string line =
      "ListHeader " + std::string(2035, 'a') + "FileMask " + std::string(945, 'b');
  ASSERT_EQ(line.size(), 3000u);
  const ReadResult r = Read(line + "\r\nAreaDat X\r\n");
  ASSERT_EQ(r.count, 1u);
  EXPECT_EQ(r.console, "");
  EXPECT_EQ(r.sections[0].ListHeader, TextList{std::string(1023, 'a')});
  EXPECT_EQ(r.sections[0].FileMask, TextList{std::string(945, 'b')});
  EXPECT_EQ(TextOf(r.sections[0].AreaDat), "X");

  // Without a keyword at its start, the second piece is reported, cut to 1023;
  // it is a piece of the first line.
  const ReadResult other = Read("ListHeader " + std::string(2989, 'c') + "\r\n");
  EXPECT_EQ(other.console, "Unknown configuration " + std::string(954, 'c') + " ignored\n" +
                               dir_.Path("Tessaron.Cfg") + ":1: unknown keyword " +
                               std::string(954, 'c') + "\n");
}

TEST_F(ConfigurationReaderTest, OddBytesAndLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string areaDat, logFile;
  };
  // A NUL ends the text of its line, so a NUL at the start leaves the first line empty and AreaDat
  // unset. A Ctrl-Z at the end gives no unknown keyword, and bytes above 127 are kept.
  const std::vector<Case> cases = {
      {"LF only", "AreaDat a\nLogFile b\n", "a", "b"},
      {"no final line end", "AreaDat a\r\nLogFile b", "a", "b"},
      {"NUL ends a line's text", "AreaDat a\0junk\r\nLogFile b\r\n"s, "a", "b"},
      {"NUL at a line's start", "\0AreaDat x\r\nLogFile b\r\n"s, "", "b"},
      {"Ctrl-Z at the end", "AreaDat a\r\nLogFile b\r\n\x1A", "a", "b"},
      {"bytes above 127", "AreaDat \xC4REA.DAT\r\nLogFile \xFF\r\n", "\xC4REA.DAT", "\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadResult r = Read(c.bytes);
    ASSERT_EQ(r.count, 1u);
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(TextOf(r.sections[0].AreaDat), c.areaDat);
    EXPECT_EQ(TextOf(r.sections[0].LogFile), c.logFile);
  }
}

TEST_F(ConfigurationReaderTest, LinesEndingInCrAloneAreReadAsOneLineWithAMessage) {
  const std::string warning = dir_.Path("Tessaron.Cfg") +
                              ": lines end in CR alone and run together into one line; save the "
                              "file with CR LF line ends\n";
  // With CR alone nothing ends a line, so the whole file is one AreaDat line. Its argument runs to
  // the end and only the final CR is dropped. The warning names the file without a line number.
  ReadResult r = Read("AreaDat a\rLogFile b\rList X\r");
  ASSERT_EQ(r.count, 1u);
  EXPECT_EQ(TextOf(r.sections[0].AreaDat), "a\rLogFile b\rList X");
  EXPECT_FALSE(r.sections[0].LogFile);
  EXPECT_EQ(r.console, warning);

  // Beginning with a comment, such a file is one comment: nothing is read.
  r = Read("; my board\rAreaDat a\rLogFile b\r");
  ASSERT_EQ(r.count, 1u);
  EXPECT_FALSE(r.sections[0].AreaDat);
  EXPECT_EQ(r.console, warning);
}

TEST_F(ConfigurationReaderTest, MissingFileIsNotRead) {
  SectionTable sections;
  testing::internal::CaptureStdout();
  // The file cannot be opened, so the reading returns 0 and leaves the table untouched.
  EXPECT_EQ(ReadConfiguration(dir_.Path("NONE.CFG"), &sections, 128, files_), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Unable to open " + dir_.Path("NONE.CFG") + "\n");
  EXPECT_TRUE(sections.empty());
}

// A file system whose files fail to read after their first line.
class FailingReads : public RealFileSystem {
 public:
  std::unique_ptr<ByteSource> OpenForReading(std::string_view path, bool denyWriters) override {
    class Source : public ByteSource {
     public:
      explicit Source(std::unique_ptr<ByteSource> inner) : inner_(std::move(inner)) {}
      // The first call returns at most 18 bytes, which is exactly "AreaDat AREA.DAT\r\n". Every
      // later call returns -1, so the read fails after a complete first line.
      long Read(char* buffer, size_t size) override {
        if (done_) return -1;
        done_ = true;
        return inner_->Read(buffer, std::min<size_t>(size, 18));
      }

     private:
      std::unique_ptr<ByteSource> inner_;
      bool done_ = false;
    };
    auto inner = RealFileSystem::OpenForReading(path, denyWriters);
    // A path the real file system cannot open stays null, so the "Unable to open" path is
    // unchanged.
    return inner ? std::make_unique<Source>(std::move(inner)) : nullptr;
  }
};

TEST(ConfigurationReadErrorTest, AFileCutShortByAReadErrorIsNotRead) {
  TempDir dir;
  FailingReads files;
  const ReadResult r = ReadBytes(files, dir, CrLf({"AreaDat AREA.DAT", "LogFile RUN.LOG"}));
  // The first line was read whole, yet nothing is used. A file cut short by a read error gives 0
  // and "Unable to read".
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(r.console, "Unable to read " + dir.Path("Tessaron.Cfg") + "\n");
}

}  // namespace
}  // namespace tessaron
