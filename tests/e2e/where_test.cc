// End-to-end: where a run's log says only that something failed, the next line
// names the configuration line that named the thing and the system's reason;
// an unknown keyword's console line is followed by its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/log_lines.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

namespace fs = std::filesystem;
using testing_support::LogMessages;
using testing_support::RunTessaronIn;
using testing_support::TempDir;

// One way to break a copy of the example board: the arguments to run it with, an exact log line,
// and the log line expected right after it.
struct Failure {
  const char* what;
  // Deletes a file or folder from the copied board before the run, so that one read or write
  // fails.
  std::function<void(const TempDir&)> breakIt;
  std::vector<std::string> args;
  std::string failed;  // the defined line
  std::string where;   // the line right after it
};

// The `failed` strings are compared whole with `==`, so their mixed slashes and the trailing space
// after "BBS\\AREAS.LST" must match the log exactly. Most cases run LIST; the foreign list is read
// only by POOL.
const Failure kFailures[] = {
    {"the area file missing",
     [](const TempDir& b) { fs::remove(b.Path("BBS/FAREA.DAT")); },
     {"LIST"},
     "Failed to open BBS\\FAREA.DAT",
     "Tessaron.Cfg:6: AreaDat: No such file or directory"},
    {"an area list missing",
     [](const TempDir& b) { fs::remove(b.Path("BBS/AREAS.LST")); },
     {"LIST"},
     "Failed to open BBS\\AREAS.LST ",
     "Tessaron.Cfg:17: AreaScan: No such file or directory"},
    {"a download folder missing",
     [](const TempDir& b) { fs::remove_all(b.Path("BBS/FILES/GAMES")); },
     {"LIST"},
     "Failed to scan BBS/FILES\\GAMES\\",
     "Tessaron.Cfg:6: download folder of area Games: No such file or directory"},
    {"a catalog missing",
     [](const TempDir& b) { fs::remove(b.Path("BBS/FILES/TEXTS/Files.Bbs")); },
     {"LIST"},
     "Failed to read BBS/FILES\\TEXTS\\files.bbs",
     "Tessaron.Cfg:17: catalog of area Texts: No such file or directory"},
    {"the lists' folder missing",
     [](const TempDir& b) { fs::remove_all(b.Path("OUT")); },
     {"LIST"},
     "Failed to open OUT\\ALLFILES.TXT for writing",
     "Tessaron.Cfg:32: List: No such file or directory"},
    {"an include file missing",
     [](const TempDir& b) { fs::remove(b.Path("BBS/HEADER.TXT")); },
     {"LIST"},
     "Failed to open include file BBS\\HEADER.TXT",
     "Tessaron.Cfg:35: ListHeader: No such file or directory"},
    {"a foreign list missing",
     [](const TempDir& b) { fs::remove(b.Path("BBS/OTHERBBS.LST")); },
     {"POOL"},
     "Filelist BBS\\OTHERBBS.LST not found",
     "Tessaron.Cfg:22: DescScan: No such file or directory"},
};

// The log line right after `failed`, or "<none>".
std::string LineAfter(const std::vector<std::string>& log, const std::string& failed) {
  for (size_t i = 0; i + 1 < log.size(); ++i) {
    if (log[i] == failed) return log[i + 1];
  }
  return "<none>";
}

// All the cases run in one test, each under its own SCOPED_TRACE, so a failure names its case.
TEST(WhereTest, AFailureIsFollowedByItsLineAndReason) {
  for (const Failure& f : kFailures) {
    SCOPED_TRACE(f.what);
    // A fresh folder for each case keeps one case's damage out of the next case's board.
    TempDir board;
    fs::copy(fs::path(TESSARON_SOURCE_DIR) / "examples" / "board", board.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    f.breakIt(board);
    // The exit code is not checked; only the log matters here, and on a mismatch the whole log is
    // printed.
    const auto run = RunTessaronIn(board.path(), f.args);
    const std::vector<std::string> log = LogMessages(board.Read("TESSARON.LOG"));
    EXPECT_EQ(LineAfter(log, f.failed), f.where) << board.Read("TESSARON.LOG");
  }
}

// The robot reports on the console only; the log still gets the place and,
// from the format's probe, what is wrong with the area.
TEST(WhereTest, AMessageAreaThatCannotBeOpenedIsExplainedInTheLog) {
  TempDir board;
  fs::copy(fs::path(TESSARON_SOURCE_DIR) / "examples" / "board", board.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // Only the Squish index is deleted and the rest of the base stays, so the probe's reason names
  // the .sqi file.
  fs::remove(board.Path("SQUISH/NETMAIL.SQI"));
  const auto run = RunTessaronIn(board.path(), {"SCAN"});
  EXPECT_NE(run.output.find("Can't open message area $SQUISH\\NETMAIL!\n"), std::string::npos)
      << run.output;
  const std::vector<std::string> log = LogMessages(board.Read("TESSARON.LOG"));
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Tessaron.Cfg:166: MailScan: the Squish file SQUISH\\NETMAIL.sqi cannot be "
                      "read: No such file or directory"),
            log.end())
      << board.Read("TESSARON.LOG");
}

TEST(WhereTest, AnUnknownKeywordIsFollowedByItsPlaceOnTheConsole) {
  TempDir board;
  board.Write("Tessaron.Cfg", "LogFile RUN.LOG\r\n\r\nMaxLevl NORMAL\r\n");
  const auto run = RunTessaronIn(board.path(), {"POOL"});
  // Both console lines are searched as one string, so the place must come right after the warning.
  EXPECT_NE(run.output.find("Unknown configuration MaxLevl ignored\n"
                            "Tessaron.Cfg:3: unknown keyword MaxLevl\n"),
            std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace tessaron
