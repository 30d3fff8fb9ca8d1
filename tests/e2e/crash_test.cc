// A run killed at any step loses nothing and does nothing twice. Each job
// (POOL, SCAN -p with D and M over every message-base format, LIST, and LIST
// writing descriptions from archives into catalogs) runs in a
// child process over a file system that ends the process right before its
// N-th changing call, for N = 1, 2, ... until a run completes without reaching
// N. After every stop the board must hold, under every name that is visible,
// what it held before the run or what a complete run leaves there (never a cut
// or missing pool, catalog, list or message), and the moved file must exist
// whole in one of its two folders. The next run must then leave the board as
// one uninterrupted run leaves it: for SCAN exactly (apart from the MSGID
// serials and dates of the replies): every request answered once, every D
// and M applied once, every backup what one run leaves; for POOL and LIST as
// one run or two do. No temporary file may remain.
//
// And one run at a time: two runs started together, over one configuration or
// over two that share the pool and the netmail folder, never both change the
// board; the second one says so and ends with its own exit code.
#include <fcntl.h>
#include <sys/file.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/command_processor.h"
#include "platform/real_file_system.h"
#include "run/driver.h"
#include "support/board_snapshot.h"
#include "support/crash_board.h"
#include "support/flushless_file_system.h"
#include "support/run_binary.h"
#include "support/stopping_file_system.h"
#include "support/stored_message_bytes.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::CrLf;
using testing_support::kStoppedExitCode;
using testing_support::NetmailFormat;
using testing_support::NetmailFormats;
using testing_support::RunResult;
using testing_support::RunTessaronsTogetherIn;
using testing_support::Snapshot;
using testing_support::StoppingFileSystem;
using testing_support::TakeSnapshot;
using testing_support::TempDir;
using testing_support::WriteCrashBoard;

// Runs the driver in a child in the board's folder; the child stops before
// its `stopAt`-th changing call (0: never). Returns the child's exit code;
// `steps` receives the changing calls of a run that was not stopped.
int RunChild(const TempDir& board, const std::vector<std::string>& args, unsigned stopAt,
             unsigned* steps = nullptr) {
  int pipe[2] = {-1, -1};
  if (steps && ::pipe(pipe) != 0) return -1;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (chdir(board.path().c_str()) != 0) _exit(126);
    RealFileSystem real;
    testing_support::FlushlessFileSystem quick(real);  // a kill keeps the page cache
    StoppingFileSystem files(quick, stopAt);
    SystemClock clock;
    SystemCommandProcessor commands;
    const Platform platform{files, clock, commands};
    std::vector<const char*> argv{"tessaron"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    const int code = RunTessaron(static_cast<int>(argv.size()), argv.data(), platform);
    if (pipe[1] >= 0) {
      const unsigned counted = files.steps();
      if (write(pipe[1], &counted, sizeof counted) != sizeof counted) _exit(127);
    }
    std::fflush(nullptr);
    _exit(code);
  }
  if (pipe[1] >= 0) close(pipe[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (pipe[0] >= 0) {
    if (read(pipe[0], steps, sizeof *steps) != sizeof *steps) *steps = 0;
    close(pipe[0]);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The moved file of the M is whole in exactly one of its two folders.
void MovedFileIsWholeInOnePlace(const Snapshot& now, const std::string& step) {
  const bool inSource = now.count(testing_support::kMovedFrom) != 0;
  const bool inTarget = now.count(testing_support::kMovedTo) != 0;
  EXPECT_NE(inSource, inTarget) << step;
  const std::string& moved =
      now.at(inSource ? testing_support::kMovedFrom : testing_support::kMovedTo);
  EXPECT_EQ(moved, testing_support::MovedFileContent()) << step;
}

// What a stopped run may leave: each visible file as before or as after one
// complete run (a catalog that two commands change may also hold what the
// first left: whole lines); messages whole; the moved file in one place.
void CheckStoppedBoard(const Snapshot& now, const Snapshot& before, const Snapshot& complete,
                       const std::string& step) {
  std::string problem;
  EXPECT_TRUE(testing_support::MessagesAreWhole(now, &problem)) << step << ": " << problem;
  for (const auto& [name, bytes] : now) {
    const bool messages = testing_support::IsMessages(name);
    const auto old = before.find(name);
    const auto done = complete.find(name);
    const bool between = name.ends_with("files.bbs") && bytes.ends_with("\r\n");
    const bool known = messages || between || (old != before.end() && old->second == bytes) ||
                       (done != complete.end() && done->second == bytes);
    EXPECT_TRUE(known) << step << ": " << name << " holds\n" << bytes;
  }
  // A file that both the old and the new state have is never missing.
  for (const auto& [name, bytes] : before) {
    if (complete.count(name)) {
      EXPECT_TRUE(now.count(name)) << step << ": " << name;
    }
  }
  if (complete.count(testing_support::kMovedTo)) MovedFileIsWholeInOnePlace(now, step);
}

// What the run after a stopped one must leave.
void CheckRerunBoard(const Snapshot& after, const Snapshot& complete, const Snapshot& twice,
                     bool exactlyOnce, const std::string& step) {
  if (exactlyOnce) {
    for (const auto& [name, bytes] : complete) {
      const auto found = after.find(name);
      EXPECT_TRUE(found != after.end() && found->second == bytes)
          << step << ": " << name << " after the rerun holds\n"
          << (found == after.end() ? "(nothing)" : found->second) << "\ninstead of\n" << bytes;
    }
    for (const auto& [name, bytes] : after) {
      EXPECT_TRUE(complete.count(name)) << step << ": " << name << " was not there after one run";
    }
  } else {
    for (const auto& [name, bytes] : complete) {
      if (name.ends_with(".BAK")) continue;  // a second run makes another backup
      const auto found = after.find(name);
      EXPECT_TRUE(found != after.end() &&
                  (found->second == bytes || found->second == twice.at(name)))
          << step << ": " << name << " after the rerun holds\n"
          << (found == after.end() ? "(nothing)" : found->second);
    }
  }
}

class KillTable : public ::testing::TestWithParam<size_t> {};

TEST_P(KillTable, EveryStepLeavesWholeFilesAndTheNextRunFinishesOnce) {
  const testing_support::TableJob& job = testing_support::TableJobs()[GetParam()];
  // The board before, after one complete run, and after two.
  Snapshot before, complete, twice;
  unsigned steps = 0;
  {
    TempDir board;
    WriteCrashBoard(board, *job.format);
    before = TakeSnapshot(board.path());
    ASSERT_EQ(RunChild(board, job.args, 0, &steps), 0) << job.name;
    complete = TakeSnapshot(board.path());
    ASSERT_EQ(RunChild(board, job.args, 0), 0) << job.name;
    twice = TakeSnapshot(board.path());
    if (job.exactlyOnce) {
      ASSERT_EQ(twice, complete) << job.name << ": a second run changed it";
    }
  }
  ASSERT_GT(steps, 3u) << job.name;
  unsigned tried = 0;
  for (unsigned stopAt = 1; stopAt <= steps; ++stopAt) {
    if (!testing_support::TakesPoint(stopAt, static_cast<unsigned>(GetParam()))) continue;
    const std::string step = std::string(job.name) + " stopped at step " + std::to_string(stopAt);
    TempDir board;
    WriteCrashBoard(board, *job.format);
    ASSERT_EQ(RunChild(board, job.args, stopAt), kStoppedExitCode) << step;
    ++tried;
    CheckStoppedBoard(TakeSnapshot(board.path()), before, complete, step);
    ASSERT_EQ(RunChild(board, job.args, 0), 0) << step;
    CheckRerunBoard(TakeSnapshot(board.path()), complete, twice, job.exactlyOnce, step);
    const std::vector<std::string> leftovers = testing_support::TemporaryLeftovers(board.path());
    EXPECT_TRUE(leftovers.empty()) << step << ": leftover " << leftovers.front();
  }
  std::printf("[ kill table ] %s: %u changing calls, %u kill points tried\n", job.name, steps,
              tried);
}

INSTANTIATE_TEST_SUITE_P(Jobs, KillTable,
                         ::testing::Range(size_t{0}, testing_support::TableJobs().size()),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                           return testing_support::TableJobs()[param.param].name;
                         });

// What a killed run of an older build left (a pool and a catalog only under
// their backup names, temporary files of a dead process) is repaired: the
// backups are put back and used, and the run says so.
TEST(CrashTest, BackupsOfAPoolAndACatalogLeftAloneArePutBack) {
  TempDir done, board;
  WriteCrashBoard(done, NetmailFormats()[0]);
  ASSERT_EQ(RunChild(done, {"POOL", "SCAN", "-p", "-x1"}, 0), 0);
  WriteCrashBoard(board, NetmailFormats()[0]);
  std::filesystem::rename(board.Path("POOL.TXT"), board.Path("POOL.BAK"));
  std::filesystem::rename(board.Path("up/files.bbs"), board.Path("up/files.BAK"));
  board.Write(".POOL.TXT.tessaron-999999999.tmp", "ARC.ZIP cut");
  board.Write("up/.files.bbs.tessaron-999999999.tmp", "ARC.ZIP cut");
  const RunResult run = testing_support::RunTessaronIn(board.path(), {"POOL", "SCAN", "-p"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Pool POOL.TXT was missing, restored from POOL.BAK\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Catalog up/files.bbs was missing, restored from up/files.BAK\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(board.Read("TESSARON.LOG").find("Pool POOL.TXT was missing, restored from POOL.BAK"),
            std::string::npos);
  for (const char* name : {"POOL.TXT", "POOL.BAK", "up/files.bbs", "up/files.BAK"}) {
    EXPECT_EQ(board.Read(name), done.Read(name)) << name;
  }
  EXPECT_FALSE(board.Exists(".POOL.TXT.tessaron-999999999.tmp"));
  EXPECT_FALSE(board.Exists("up/.files.bbs.tessaron-999999999.tmp"));
}

TEST(TwoRunsTest, NeverInterleaveTheirChanges) {
  Snapshot once, twice;
  {
    TempDir board;
    WriteCrashBoard(board, NetmailFormats()[0]);
    ASSERT_EQ(RunChild(board, {"POOL", "SCAN", "-p", "-x0"}, 0), 0);
    once = TakeSnapshot(board.path());
    ASSERT_EQ(RunChild(board, {"POOL", "SCAN", "-p", "-x0"}, 0), 0);
    twice = TakeSnapshot(board.path());
  }
  const std::vector<std::string> other = {"POOL", "SCAN", "-p", "-x0", "-c", "Other.Cfg"};
  const std::vector<std::string> same = {"POOL", "SCAN", "-p", "-x0"};
  unsigned refused = 0;
  for (int round = 0; round < 24; ++round) {
    const std::string what = "round " + std::to_string(round);
    TempDir board;
    WriteCrashBoard(board, NetmailFormats()[0]);
    // Odd rounds: a second configuration that shares the pool and the netmail.
    board.Write("Other.Cfg", board.Read("Tessaron.Cfg"));
    const std::vector<RunResult> runs =
        RunTessaronsTogetherIn(board.path(), {same, round % 2 ? other : same});
    unsigned done = 0;
    for (const RunResult& run : runs) {
      if (run.exitCode == kExitLocked) {
        ++refused;
        EXPECT_NE(run.output.find("Another run"), std::string::npos) << what << run.output;
        EXPECT_NE(run.output.find(", nothing done\n"), std::string::npos) << what << run.output;
      } else {
        EXPECT_EQ(run.exitCode, 0) << what << run.output;
        ++done;
      }
    }
    ASSERT_GE(done, 1u) << what;
    const Snapshot now = TakeSnapshot(board.path());
    // The pool went through one merge, or two one after the other.
    EXPECT_TRUE(now.at("POOL.TXT") == once.at("POOL.TXT") ||
                now.at("POOL.TXT") == twice.at("POOL.TXT")) << what;
    // Every request was answered once and each D and M made once: the
    // messages, catalogs, backups and files are those of one run.
    for (const auto& [name, bytes] : once) {
      if (name == "POOL.TXT" || name == "POOL.BAK") continue;
      EXPECT_TRUE(now.count(name) && now.at(name) == bytes) << what << ": " << name;
    }
    EXPECT_FALSE(now.count("netmail/7.msg")) << what << ": answered twice";
    EXPECT_EQ(now.at("up/files.BAK"), CrLf({"ARC.ZIP Old archiver", "NEW.ZIP Newcomer"})) << what;
  }
  // The runs overlap often enough for the lock to be seen at work.
  EXPECT_GT(refused, 0u);
}

// Two configurations that reach one catalog through area lists of their own
// (so that their run locks share nothing) and edit it at the same time: each
// D locks the catalog's folder while it changes it, so neither edit is lost.
TEST(TwoRunsTest, ConfigurationsSharingACatalogLoseNoEdit) {
  for (int round = 0; round < 12; ++round) {
    const std::string what = "round " + std::to_string(round);
    TempDir board;
    board.Write("up/files.bbs", CrLf({"ARC.ZIP Old archiver", "NEW.ZIP Newcomer"}));
    for (const char* side : {"A", "B"}) {
      const std::string lower = side[0] == 'A' ? "a" : "b";
      board.Write(lower + "/AREAS.LST", CrLf({"UPLOADS up/"}));
      board.Write("net" + std::string(side) + "/1.msg",
                  testing_support::RequestBytes(
                      "FileBot", std::string("P Secret\rD UPLOADS ") +
                                     (side[0] == 'A' ? "ARC.ZIP From A" : "NEW.ZIP From B") + "\r"));
      board.Write(std::string(side) + ".Cfg",
                  CrLf({"AreaScan " + lower + "/AREAS.LST", "AreaLine ^N ^P",
                        "MailScan net" + std::string(side), "MailName FileBot",
                        "MailNode 2:240/100", "MailPasswd 2:240/5 Secret"}));
    }
    const std::vector<RunResult> runs = RunTessaronsTogetherIn(
        board.path(), {{"SCAN", "-x0", "-c", "A.Cfg"}, {"SCAN", "-x0", "-c", "B.Cfg"}});
    for (const RunResult& run : runs) EXPECT_EQ(run.exitCode, 0) << what << run.output;
    EXPECT_EQ(board.Read("up/files.bbs"), CrLf({"ARC.ZIP From A", "NEW.ZIP From B"})) << what;
    const std::string backup = board.Read("up/files.BAK");
    EXPECT_TRUE(backup == CrLf({"ARC.ZIP From A", "NEW.ZIP Newcomer"}) ||
                backup == CrLf({"ARC.ZIP Old archiver", "NEW.ZIP From B"}))
        << what << ": " << backup;
  }
}

// A run that finds the lock taken names the holder and changes nothing.
TEST(TwoRunsTest, TheSecondRunNamesTheFirstAndChangesNothing) {
  TempDir board;
  WriteCrashBoard(board, NetmailFormats()[0]);
  const Snapshot before = TakeSnapshot(board.path());
  const int held = open(board.Path("netmail").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const RunResult run = testing_support::RunTessaronIn(board.path(), {"POOL", "SCAN", "-p"});
  EXPECT_EQ(run.exitCode, kExitLocked);
  EXPECT_NE(run.output.find("Another run (process " + std::to_string(getpid()) +
                            ") is using netmail, nothing done\n"),
            std::string::npos)
      << run.output;
  close(held);
  const Snapshot after = TakeSnapshot(board.path());
  EXPECT_EQ(after, before);
  // The log says it too.
  EXPECT_NE(board.Read("TESSARON.LOG").find("is using netmail, nothing done"), std::string::npos);
  // The lock was the other process's only: nothing is left behind.
  EXPECT_EQ(testing_support::RunTessaronIn(board.path(), {"POOL", "SCAN", "-p"}).exitCode, 0);
}

// On a full disk: the lock takes no room (it is no file), so a second run is
// still refused cleanly; a run that gets it cannot write the robot's journal,
// so it answers nothing, marks nothing and says so; the next run with room on
// the disk answers every request once.
TEST(TwoRunsTest, TheLockNeedsNoRoomAndTheRobotWaitsForRoomForItsJournal) {
  TempDir board;
  WriteCrashBoard(board, NetmailFormats()[0]);
  const Snapshot before = TakeSnapshot(board.path());
  testing_support::RunSettings full;
  full.fileSizeLimit = 1;
  const int held = open(board.Path("netmail").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  RunResult run = testing_support::RunTessaronIn(board.path(), {"SCAN", "-p"}, full);
  EXPECT_EQ(run.exitCode, kExitLocked) << run.output;
  EXPECT_NE(run.output.find("is using netmail, nothing done\n"), std::string::npos) << run.output;
  close(held);
  run = testing_support::RunTessaronIn(board.path(), {"SCAN", "-p"}, full);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Cannot write netmail/.tessaron-journal (File too large), the rest "
                            "of message area netmail is left for the next run\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(TakeSnapshot(board.path()), before);
  run = testing_support::RunTessaronIn(board.path(), {"SCAN", "-p"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  TempDir once;
  WriteCrashBoard(once, NetmailFormats()[0]);
  ASSERT_EQ(RunChild(once, {"SCAN", "-p", "-x0"}, 0), 0);
  EXPECT_EQ(TakeSnapshot(board.path()), TakeSnapshot(once.path()));
}

}  // namespace
}  // namespace tessaron
