// End-to-end: the example board's feed (NEWFILES.XML, Atom) read by a real
// feed reader, python3-feedparser from the Debian archive, and its JSON list
// (ALLFILES.JSON) by python3's json module; with a description that holds
// every character the two kinds escape and umlauts of code page 437. Without
// the feed reader the test is skipped, and fails in CI (judge_program.h).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/judge_program.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

namespace fs = std::filesystem;
using testing_support::RunSettings;
using testing_support::RunTessaronIn;
using testing_support::TempDir;

// The Debian archive's Python, not one of a user's environments.
constexpr const char* kPython = "/usr/bin/python3";

bool HasFeedParser() {
  const std::string command = std::string(kPython) + " -c 'import feedparser' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Runs a Python script on `file`; its standard output.
std::string RunPython(const TempDir& dir, const std::string& script, const std::string& file) {
  dir.Write("check.py", script);
  const std::string command = std::string(kPython) + " '" + dir.Path("check.py") + "' '" +
                              dir.Path(file) + "' >'" + dir.Path("python.out") + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << dir.Read("python.out");
  return dir.Read("python.out");
}

std::vector<std::vector<std::string>> Rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::stringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

void SetTime(const TempDir& dir, const std::string& file, std::time_t when) {
  const struct utimbuf times = {when, when};
  ASSERT_EQ(utime(dir.Path(file).c_str(), &times), 0) << file;
}

// Prints the feed's error flag, title and date, then per entry the title, the
// summary and the date as seconds since 1970 (UTC).
constexpr const char* kReadFeed = R"(import calendar, sys, feedparser
feed = feedparser.parse(sys.argv[1])
print(int(feed.bozo), feed.get('bozo_exception', ''), feed.feed.title,
      calendar.timegm(feed.feed.updated_parsed), len(feed.entries), sep='\t')
for entry in feed.entries:
    print(entry.title, entry.summary, calendar.timegm(entry.updated_parsed), sep='\t')
)";

// Prints the board and per file its name, area, kilobytes and description.
constexpr const char* kReadJson = R"(import json, sys
with open(sys.argv[1], encoding='utf-8') as file:
    data = json.load(file)
print(data['board'], len(data['files']), sep='\t')
for f in data['files']:
    print(f['name'], f['area'], f['kb'], f['description'], sep='\t')
)";

TEST(FeedTest, TheExampleBoardsFeedAndJsonReadInRealParsers) {
  if (!HasFeedParser()) {
    // A Python module, not a program in PATH: the rule of judge_program.h by hand.
    const char* missing = "No feed reader installed (python3-feedparser): the example board's "
                          "feed is not checked. Install the Debian package python3-feedparser.";
    if (testing_support::InContinuousIntegration()) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  TempDir board;
  fs::copy(fs::path(TESSARON_SOURCE_DIR) / "examples" / "board", board.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // A new upload whose description holds & < > " ' \ and two umlauts of code
  // page 437 (0x81 u, 0x8E A), and one more a day older.
  board.Write("BBS/FILES/UTILS/FILES.BBS",
              board.Read("BBS/FILES/UTILS/FILES.BBS") +
                  "QUOTES.ZIP  Tom & Jerry's \"<best>\" in C:\\GAMES\\ f\x81r \x8Erger\r\n");
  board.Write("BBS/FILES/UTILS/QUOTES.ZIP", std::string(3000, 'q'));
  // Every other file is older than the feed's two weeks. Packed times count
  // seconds in twos: the dates are even.
  const std::time_t now = std::time(nullptr) / 2 * 2;
  for (const auto& entry : fs::recursive_directory_iterator(board.Path("BBS/FILES"))) {
    if (entry.is_regular_file()) {
      SetTime(board, fs::relative(entry.path(), board.path()).string(), now - 40 * 86400);
    }
  }
  const std::time_t quotes = now - 2 * 86400;
  const std::time_t doomlike = now - 86400;
  SetTime(board, "BBS/FILES/UTILS/QUOTES.ZIP", quotes);
  SetTime(board, "BBS/FILES/GAMES/DOOMLIKE.ZIP", doomlike);

  // In a zone with an offset, so that the dates must carry it to be right.
  RunSettings berlin;
  berlin.environment = {"TZ=Europe/Berlin"};
  const auto run = RunTessaronIn(board.path(), {"LIST"}, berlin);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const auto feed = Rows(RunPython(board, kReadFeed, "OUT/NEWFILES.XML"));
  ASSERT_EQ(feed.size(), 3u) << board.Read("OUT/NEWFILES.XML");
  ASSERT_EQ(feed[0].size(), 5u);
  EXPECT_EQ(feed[0][0], "0") << feed[0][1];  // no error of any kind
  EXPECT_EQ(feed[0][2], "New files of the example board");
  EXPECT_LE(std::abs(std::stol(feed[0][3]) - now), 120);
  EXPECT_EQ(feed[0][4], "2");
  // Newest first, each dated by its file; DOOMLIKE's description from its
  // FILE_ID.DIZ, whose colour codes are left out.
  EXPECT_EQ(feed[1], (std::vector<std::string>{
                         "DOOMLIKE.ZIP",
                         "DOOMLIKE 1.2 3D shooter 12 levels of corridors and monsters, 256 "
                         "colours, VGA",
                         std::to_string(doomlike)}));
  EXPECT_EQ(feed[2],
            (std::vector<std::string>{"QUOTES.ZIP",
                                      "Tom & Jerry's \"<best>\" in C:\\GAMES\\ f\xC3\xBCr "
                                      "\xC3\x84rger",
                                      std::to_string(quotes)}));

  const auto json = Rows(RunPython(board, kReadJson, "OUT/ALLFILES.JSON"));
  ASSERT_GE(json.size(), 1u) << board.Read("OUT/ALLFILES.JSON");
  EXPECT_EQ(json[0], (std::vector<std::string>{"The Tessaron example board", "11"}));
  std::vector<std::string> quotesRow, rulesRow;
  for (const auto& row : json) {
    if (row[0] == "QUOTES.ZIP") quotesRow = row;
    if (row[0] == "RULES.TXT") rulesRow = row;
  }
  EXPECT_EQ(quotesRow, (std::vector<std::string>{"QUOTES.ZIP", "Utilities", "3",
                                                 "Tom & Jerry's \"<best>\" in C:\\GAMES\\ "
                                                 "f\xC3\xBCr \xC3\x84rger"}));
  // Flags are left out (AddFlags -1); the umlauts are UTF-8.
  EXPECT_EQ(rulesRow, (std::vector<std::string>{"RULES.TXT", "Texts", "9",
                                                "Rules of this board (Deutsch: Regeln f\xC3\xBCr "
                                                "Benutzer, Gr\xC3\xBC\xC3\x9F"
                                                "e an alle \xC3\x9C"
                                                "bersetzer)"}));
}

}  // namespace
}  // namespace tessaron
