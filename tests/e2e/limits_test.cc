// Limits end to end, each at its edge and one past it: sections, list
// entries, line lengths and the reply room; and growth where the old limits
// are gone: areas, files, files of one directory and sizes over 4 GB.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "support/log_lines.h"
#include "support/netmail_formats.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::CrLf;
using testing_support::LogMessages;
using testing_support::RunResult;
using testing_support::RunTessaronIn;
using testing_support::TempDir;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool HasLogLine(const TempDir& board, const std::string& line) {
  const std::vector<std::string> log = LogMessages(board.Read("TESSARON.LOG"));
  return std::find(log.begin(), log.end(), line) != log.end();
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A prefix and a five-digit number: names that sort in number order.
std::string Numbered(const char* prefix, int i) {
  return prefix + std::to_string(100000 + i).substr(1);
}

struct Edge {
  int count;     // how many of the limited things the board has
  bool refused;  // whether the last one is past the limit (the old one, for growth)
};

void PrintTo(const Edge& edge, std::ostream* out) {
  *out << edge.count << (edge.refused ? ", past the limit" : ", within the limit");
}

// "Count2047": the cases' names in gtest and ctest.
std::string EdgeName(const ::testing::TestParamInfo<Edge>& info) {
  return "Count" + std::to_string(info.param.count);
}

class LimitTest : public ::testing::TestWithParam<Edge> {
 protected:
  TempDir board;
};

// The area table grows past the old 1,000 areas: every area is collected and
// nothing is refused. The areas need no directories: a SCAN run without
// MailScan sections only collects them.
using AreaGrowthTest = LimitTest;
TEST_P(AreaGrowthTest, EveryAreaIsCollected) {
  std::vector<std::string> areas;
  for (int i = 1; i <= GetParam().count; ++i) {
    areas.push_back(Numbered("A", i) + " dir/" + Numbered("A", i) + "/");
  }
  board.Write("AREAS.LST", JoinCrLf(areas));
  board.Write("Tessaron.Cfg", CrLf({"AreaScan AREAS.LST", "AreaLine ^N ^P"}));

  const RunResult run = RunTessaronIn(board.path(), {"SCAN", "-x1"});

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(Contains(run.output, "Too many areas")) << run.output;
  EXPECT_FALSE(HasLogLine(board, "Too many areas"));
  EXPECT_TRUE(HasLogLine(board, std::to_string(GetParam().count) + " fileareas found"));
}
INSTANTIATE_TEST_SUITE_P(Edge, AreaGrowthTest,
                         ::testing::Values(Edge{1000, false}, Edge{1001, true},
                                           Edge{2500, true}),
                         EdgeName);

// The file table grows past the old 16,000 files, and the lists are written
// from all of them. One catalog names the bulk of them (files that are not on
// disk count as files too); the last file collected is a real one in a second
// area, so the list shows that it made it.
using FileGrowthTest = LimitTest;
TEST_P(FileGrowthTest, EveryFileIsCollectedAndListed) {
  std::vector<std::string> catalog = {"REAL.ZIP The real one"};
  for (int i = 1; i <= GetParam().count - 2; ++i) catalog.push_back(Numbered("F", i) + ".ZIP");
  board.Write("one/files.bbs", JoinCrLf(catalog));
  board.Write("one/REAL.ZIP", "real");
  board.Write("two/files.bbs", CrLf({"LAST.ZIP The last one"}));
  board.Write("two/LAST.ZIP", "last");
  board.Write("AREAS.LST", CrLf({"ONE one/", "TWO two/"}));
  board.Write("Tessaron.Cfg", CrLf({"IgnoreFile FILES.BBS", "AreaScan AREAS.LST", "AreaLine ^N ^P",
                                    "List ALL.TXT", "SortList AREAFILENAME", "FileLine ^n ^i"}));

  const RunResult run = RunTessaronIn(board.path(), {"LIST", "-x1"});

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(Contains(run.output, "Too many files")) << run.output;
  EXPECT_FALSE(HasLogLine(board, "Too many files"));
  EXPECT_TRUE(HasLogLine(board, std::to_string(GetParam().count) + " files found"));
  EXPECT_EQ(board.Read("ALL.TXT"), CrLf({"REAL.ZIP The real one", "LAST.ZIP The last one"}));
}
INSTANTIATE_TEST_SUITE_P(Edge, FileGrowthTest,
                         ::testing::Values(Edge{16000, false}, Edge{16001, true},
                                           Edge{40000, true}),
                         EdgeName);

// A directory scan sees every file of the folder, past the old 512, in name
// order, so that repeated runs list the same files in the same order.
using DirectoryGrowthTest = LimitTest;
TEST_P(DirectoryGrowthTest, ScanSeesEveryFileInNameOrder) {
  std::vector<std::string> expected;
  // Written from the highest number down, so that the directory's own order
  // is not the name order.
  for (int i = GetParam().count; i >= 1; --i) board.Write("big/" + Numbered("F", i), "x");
  for (int i = 1; i <= GetParam().count; ++i) expected.push_back(Numbered("F", i));
  board.Write("AREAS.LST", CrLf({"BIG big/"}));
  board.Write("Tessaron.Cfg", CrLf({"AreaScan AREAS.LST", "AreaLine ^N ^P", "List ALL.TXT",
                                    "SortList FILENAME", "FileLine ^n"}));

  const RunResult run = RunTessaronIn(board.path(), {"LIST", "-x4"});

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(HasLogLine(board, "big/ contains " + std::to_string(GetParam().count) + " files"));
  EXPECT_EQ(board.Read("ALL.TXT"), JoinCrLf(expected));
}
INSTANTIATE_TEST_SUITE_P(Edge, DirectoryGrowthTest,
                         ::testing::Values(Edge{512, false}, Edge{513, true}, Edge{846, true}),
                         EdgeName);

// Sizes, counts and byte totals are 64-bit: a file over 4 GB (a DVD image,
// sparse here) is listed with its size, and so are the area's and the list's
// totals, where the old 32-bit fields showed 4,294,967,295 bytes.
TEST(SizeGrowthTest, FilesOverFourGigabytesKeepTheirSize) {
  TempDir board;
  board.Write("dvd/files.bbs", CrLf({"DVD1.ISO First disc", "DVD2.ISO Second disc"}));
  board.Write("dvd/DVD1.ISO", "");
  board.Write("dvd/DVD2.ISO", "");
  constexpr uint64_t kSize = 4'700'000'000ULL;  // one single-layer DVD
  ASSERT_EQ(truncate((board.path() + "/dvd/DVD1.ISO").c_str(), static_cast<off_t>(kSize)), 0);
  ASSERT_EQ(truncate((board.path() + "/dvd/DVD2.ISO").c_str(), static_cast<off_t>(kSize)), 0);
  board.Write("AREAS.LST", CrLf({"DVD dvd/"}));
  board.Write("Tessaron.Cfg",
              CrLf({"IgnoreFile FILES.BBS", "AreaScan AREAS.LST", "AreaLine ^N ^P", "List ALL.TXT",
                    "AreaHeader ^N ^U files ^T KB", "FileLine ^n ^s KB ^i",
                    "ListFooter ^c files ^S KB in ^C areas"}));

  const RunResult run = RunTessaronIn(board.path(), {"LIST", "-x3"});

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(board.Read("ALL.TXT"), CrLf({"DVD 2 files 9179688 KB", "DVD1.ISO 4589844 KB First disc",
                                         "DVD2.ISO 4589844 KB Second disc",
                                         "2 files 9179687 KB in 1 areas"}));
  EXPECT_TRUE(HasLogLine(board, "List with 2 files with 9400000000 bytes in 1 areas"));
}

// Catalog names longer than 12 characters are file names like any other, and
// a name in double quotes may hold blanks; the quotes are not part of the
// name. A fixed-width field treats a long name like any long value.
TEST(NameGrowthTest, LongAndQuotedCatalogNamesGetTheirDescriptions) {
  TempDir board;
  board.Write("web/files.bbs",
              CrLf({"\"android-chrome-192x192.png\" Favicon 192 x 192 px.",
                    "favicon-32x32.png Favicon 32 x 32 px.", "\"My File.zip\" Blanks in the name",
                    "SHORT.ZIP An 8.3 name"}));
  board.Write("web/android-chrome-192x192.png", "png");
  board.Write("web/favicon-32x32.png", "png");
  board.Write("web/My File.zip", "zip");
  board.Write("web/SHORT.ZIP", "zip");
  board.Write("AREAS.LST", CrLf({"WEB web/"}));
  board.Write("Tessaron.Cfg",
              CrLf({"IgnoreFile FILES.BBS", "AreaScan AREAS.LST", "AreaLine ^N ^P",
                    "List ALL.TXT", "FileLine ^n|^i", "List FIXED.TXT", "FileLine %n          |^i"}));

  const RunResult run = RunTessaronIn(board.path(), {"LIST", "-x3"});

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(HasLogLine(board, "File My File.zip was not cataloged"));
  EXPECT_EQ(board.Read("ALL.TXT"),
            CrLf({"android-chrome-192x192.png|Favicon 192 x 192 px.",
                  "favicon-32x32.png|Favicon 32 x 32 px.", "My File.zip|Blanks in the name",
                  "SHORT.ZIP|An 8.3 name"}));
  EXPECT_EQ(board.Read("FIXED.TXT"),
            CrLf({"android-chro|Favicon 192 x 192 px.", "favicon-32x3|Favicon 32 x 32 px.",
                  "My File.zip |Blanks in the name", "SHORT.ZIP   |An 8.3 name"}));
}

// The global section and 127 named sections are read. (128 named sections are
// refused with "Too many lists" and exit code 3: see the run tests.)
TEST(SectionLimitTest, OneHundredTwentySevenSectionsAreRead) {
  TempDir board;
  std::vector<std::string> config = {"DescPool POOL.TXT", "FileLine ^n ^i"};
  for (int i = 1; i <= 127; ++i) config.push_back("DescScan " + Numbered("D", i) + ".LST");
  board.Write("Tessaron.Cfg", JoinCrLf(config));

  const RunResult run = RunTessaronIn(board.path(), {"POOL"});

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(Contains(run.output, "Too many lists")) << run.output;
  EXPECT_TRUE(Contains(run.output, "Scanning D00127.LST: File not found, skipped.\n"))
      << run.output;
}

// A list keyword takes 32 entries in one section, inherited ones included; a
// 33rd is dropped without a word.
struct ListEntryCase {
  int inherited;  // ListHeader lines of the global section
  int own;        // ListHeader lines of the List section
  int written;    // header lines the list gets
};

void PrintTo(const ListEntryCase& c, std::ostream* out) {
  *out << c.inherited << " inherited, " << c.own << " own, " << c.written << " written";
}

class ListEntryLimitTest : public ::testing::TestWithParam<ListEntryCase> {};

TEST_P(ListEntryLimitTest, ThirtyThirdEntryIsDropped) {
  TempDir board;
  const ListEntryCase c = GetParam();
  std::vector<std::string> config, headers;
  for (int i = 1; i <= c.inherited; ++i) config.push_back("ListHeader " + Numbered("G", i));
  config.insert(config.end(), {"AreaScan AREAS.LST", "AreaLine ^N ^P", "List ALL.TXT"});
  for (int i = 1; i <= c.own; ++i) config.push_back("ListHeader " + Numbered("H", i));
  config.push_back("FileLine ^n");
  for (int i = 1; i <= c.inherited; ++i) headers.push_back(Numbered("G", i));
  for (int i = 1; i <= c.own; ++i) headers.push_back(Numbered("H", i));
  headers.resize(c.written);
  headers.push_back("A.ZIP");
  board.Write("Tessaron.Cfg", JoinCrLf(config));
  board.Write("AREAS.LST", CrLf({"ONE one/"}));
  board.Write("one/A.ZIP", "a");

  const RunResult run = RunTessaronIn(board.path(), {"LIST"});

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(board.Read("ALL.TXT"), JoinCrLf(headers));
}
INSTANTIATE_TEST_SUITE_P(Edge, ListEntryLimitTest,
                         ::testing::Values(ListEntryCase{0, 32, 32}, ListEntryCase{0, 33, 32},
                                           ListEntryCase{1, 32, 32}),
                         [](const ::testing::TestParamInfo<ListEntryCase>& param) {
                           return "Inherited" + std::to_string(param.param.inherited) + "Own" +
                                  std::to_string(param.param.own);
                         });

// A configuration line is read in pieces of 2,046 characters: a line of 2,046
// characters is whole (its long comment is dropped with it); of a line of
// 2,047 the last character is read as a line of its own, and refused as an
// unknown keyword.
using ConfigLineLimitTest = LimitTest;
TEST_P(ConfigLineLimitTest, ConfigurationLinesOf2046CharactersAreWhole) {
  const std::string head = "ListHeader Head ;";
  const std::string line =
      head + std::string(2046 - head.size(), 'x') + (GetParam().refused ? "Z" : "");
  ASSERT_EQ(line.size(), static_cast<size_t>(GetParam().count));
  board.Write("Tessaron.Cfg",
              CrLf({"AreaScan AREAS.LST", "AreaLine ^N ^P", "List ALL.TXT", line, "FileLine ^n"}));
  board.Write("AREAS.LST", CrLf({"ONE one/"}));
  board.Write("one/A.ZIP", "a");

  const RunResult run = RunTessaronIn(board.path(), {"LIST"});

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Contains(run.output, "Unknown configuration"), GetParam().refused) << run.output;
  EXPECT_EQ(Contains(run.output, "Unknown configuration Z ignored\n"), GetParam().refused)
      << run.output;
  EXPECT_EQ(board.Read("ALL.TXT"), CrLf({"Head", "A.ZIP"}));
}
INSTANTIATE_TEST_SUITE_P(Edge, ConfigLineLimitTest,
                         ::testing::Values(Edge{2046, false}, Edge{2047, true}),
                         EdgeName);

// A catalog line is read in pieces of 2,047 characters: a line of exactly
// 2,047 is whole (its last character, the name of a file beside it, is part of
// the description); of a line of 2,048 the last character is read as a line
// of its own, which names a file.
using CatalogLineLimitTest = LimitTest;
TEST_P(CatalogLineLimitTest, CatalogLinesOf2047CharactersAreWhole) {
  const std::string head = "LONG.ZIP ";
  const std::string line =
      head + std::string(2047 - head.size() - 1, 'd') + "Y" + (GetParam().refused ? "Z" : "");
  ASSERT_EQ(line.size(), static_cast<size_t>(GetParam().count));
  board.Write("one/files.bbs", CrLf({line}));
  board.Write("one/LONG.ZIP", "long");
  board.Write("one/Y", "yyyy");
  board.Write("one/Z", "zzzzz");
  board.Write("AREAS.LST", CrLf({"ONE one/"}));
  board.Write("Tessaron.Cfg", CrLf({"LogFile TESSARON.LOG", "LazySysop None",
                                    "IgnoreFile FILES.BBS", "AreaScan AREAS.LST", "AreaLine ^N ^P",
                                    "List ALL.TXT", "SortList FILENAME", "FileLine ^n"}));

  const RunResult run = RunTessaronIn(board.path(), {"LIST", "-x5"});

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(HasLogLine(board, "Found LONG.ZIP, 4 bytes"));
  EXPECT_FALSE(HasLogLine(board, "Found Y, 4 bytes"));
  EXPECT_TRUE(HasLogLine(board, "File Y was not cataloged"));
  EXPECT_EQ(HasLogLine(board, "Found Z, 5 bytes"), GetParam().refused);
  EXPECT_EQ(HasLogLine(board, "File Z was not cataloged"), !GetParam().refused);
  EXPECT_EQ(board.Read("ALL.TXT"), CrLf({"LONG.ZIP", "Y", "Z"}));
}
INSTANTIATE_TEST_SUITE_P(Edge, CatalogLineLimitTest,
                         ::testing::Values(Edge{2047, false}, Edge{2048, true}),
                         EdgeName);

// A reply body holds at most 32,766 characters (32,767 bytes with its NUL): a
// help file that fills it exactly arrives whole; one character more and its
// last line is dropped, and so is everything the request asks for after it.
// In every netmail format alike.
class ReplyLimitTest
    : public ::testing::TestWithParam<std::tuple<Edge, testing_support::NetmailFormat>> {
 protected:
  TempDir board;
};
TEST_P(ReplyLimitTest, ReplyBodyStopsBeforeTheRoom) {
  const auto& [edge, format] = GetParam();
  const std::string quote = "\r    H\r";
  const std::string tail = "\r---\r * Origin: Test Board (2:240/100)";
  std::vector<std::string> help;
  std::string body = quote;
  for (int i = 0; i < 461; ++i) help.push_back(std::string(70, static_cast<char>('a' + i % 26)));
  help.push_back(std::string(edge.refused ? 28 : 27, 'z'));
  for (const std::string& line : help) body += line + "\r";
  ASSERT_EQ(body.size(), static_cast<size_t>(edge.count));
  if (edge.refused) body.resize(body.size() - 29);
  board.Write("help.txt", JoinCrLf(help));
  board.Write("Tessaron.Cfg",
              CrLf({"AreaScan AREAS.LST", "AreaLine ^N ^P", "MailScan " + std::string(format.area),
                    "MailName FileBot", "MailNode 2:240/100", "MailOrigin Test Board",
                    "MailHelp help.txt"}));
  board.Write("AREAS.LST", CrLf({"ONE one/"}));
  testing_support::TestNetmail request;
  request.from = "Joe User";
  request.to = "FileBot";
  request.origin = {2, 240, 5, 0};
  request.destination = {2, 240, 100, 0};
  request.text = "H\rH\r";
  format.write(board, {request});

  const RunResult run = RunTessaronIn(board.path(), {"SCAN"});

  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::string problem;
  const auto messages = format.read(board, &problem);
  EXPECT_EQ(problem, "");
  ASSERT_EQ(messages.size(), 2u);
  const std::string& text = messages[1].text;
  // Compared by size first: a whole reply in a failure message is no help.
  ASSERT_EQ(text.size(), body.size() + tail.size());
  EXPECT_EQ(text, body + tail);
}
std::string ReplyLimitName(
    const ::testing::TestParamInfo<std::tuple<Edge, testing_support::NetmailFormat>>& info) {
  return std::to_string(std::get<0>(info.param).count) + std::get<1>(info.param).name;
}
INSTANTIATE_TEST_SUITE_P(Edge, ReplyLimitTest,
                         ::testing::Combine(::testing::Values(Edge{32766, false},
                                                              Edge{32767, true}),
                                            ::testing::ValuesIn(testing_support::NetmailFormats())),
                         ReplyLimitName);

}  // namespace
}  // namespace tessaron
