// A run killed at any step loses nothing. Each job (POOL, SCAN with D and M,
// LIST, and LIST writing descriptions from archives into catalogs) runs in a child process over a file system that ends the process
// right before its N-th changing call, for N = 1, 2, ... until a run completes
// without reaching N. After every stop the board must hold, under every name
// that is visible, either what it held before the run or what a complete run
// leaves there (never a cut or missing pool, catalog, list or message), the
// moved file must exist whole in one of its two folders, and a rerun must
// reach the state of a complete run.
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
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/command_processor.h"
#include "platform/real_file_system.h"
#include "run/driver.h"
#include "support/archive_bytes.h"
#include "support/run_binary.h"
#include "support/stopping_file_system.h"
#include "support/stored_message_bytes.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::CrLf;
using testing_support::kStoppedExitCode;
using testing_support::MessageText;
using testing_support::RequestBytes;
using testing_support::RunResult;
using testing_support::RunTessaronsTogetherIn;
using testing_support::StoppingFileSystem;
using testing_support::TempDir;

using Snapshot = std::map<std::string, std::string>;

// Every visible file of the board (hidden temporary files and the log left out).
Snapshot Take(const TempDir& board) {
  Snapshot files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(board.path())) {
    if (!entry.is_regular_file()) continue;
    const std::string relative =
        std::filesystem::relative(entry.path(), board.path()).generic_string();
    if (entry.path().filename().string()[0] == '.' || relative == "TESSARON.LOG") continue;
    files[relative] = board.Read(relative);
  }
  return files;
}

// Runs the driver in a child in the board's folder; the child stops before
// its `stopAt`-th changing call (0: never). Returns the child's exit code.
int RunChild(const TempDir& board, const std::vector<std::string>& args, unsigned stopAt) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (chdir(board.path().c_str()) != 0) _exit(126);
    RealFileSystem real;
    StoppingFileSystem files(real, stopAt);
    SystemClock clock;
    SystemCommandProcessor commands;
    const Platform platform{files, clock, commands};
    std::vector<const char*> argv{"tessaron"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::fflush(nullptr);
    _exit(RunTessaron(static_cast<int>(argv.size()), argv.data(), platform));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A netmail message other than the request must be a whole reply.
bool IsWholeReply(const std::string& name, const std::string& bytes) {
  return name.rfind("netmail/", 0) != 0 || name == "netmail/1.msg" ||
         MessageText(bytes).find(" * Origin: Test Board") != std::string::npos;
}

// A zip whose FILE_ID.DIZ LIST with ArchiveDesc 2 writes into a catalog; made
// once by zip.
const std::string& ZipWithDescription() {
  static const std::string zip =
      testing_support::ArchiveOf("zip", {{"FILE_ID.DIZ", "From the archive\r\n"}});
  return zip;
}

void WriteBoard(const TempDir& board) {
  board.Write("AREAS.LST", CrLf({"UPLOADS up/", "TOOLS tools/", "GAMES games/"}));
  board.Write("up/DIZ.ZIP", ZipWithDescription());
  board.Write("games/EMPTY.ZIP", ZipWithDescription());
  board.Write("up/files.bbs", CrLf({"ARC.ZIP Old archiver", "NEW.ZIP Newcomer"}));
  board.Write("up/files.BAK", CrLf({"ARC.ZIP Older archiver"}));
  board.Write("up/ARC.ZIP", "archive");
  board.Write("up/NEW.ZIP", "new");
  board.Write("tools/files.bbs", CrLf({"OLD.ZIP Old tool", "HAM.ZIP Radio"}));
  board.Write("tools/OLD.ZIP", std::string(100000, 'o'));
  board.Write("tools/HAM.ZIP", "ham");
  board.Write("games/files.bbs", CrLf({"PONG.ZIP Bouncing", "EMPTY.ZIP [2]"}));
  board.Write("games/PONG.ZIP", "pong");
  board.Write("POOL.TXT", CrLf({"ARC.ZIP Archiver", "ZAP.ZIP Zapper", "\t01.12.25 2:240/5"}));
  board.Write("POOL.BAK", CrLf({"ARC.ZIP Generation before"}));
  board.Write("OTHER.LST", CrLf({"AAA.ZIP First of all", "ZAP.ZIP The famous zapper tool"}));
  board.Write("netmail/1.msg", RequestBytes("FileBot",
                                            "P Secret\rD UPLOADS ARC.ZIP Better archiver\r"
                                            "M TOOLS OLD.ZIP GAMES\rS zap\r"));
  const std::string configuration =
      CrLf({"DescPool POOL.TXT", "LazySysop No description", "AreaScan AREAS.LST",
            "AreaLine ^N ^P", "DescScan OTHER.LST", "DescNode 2:240/5", "FileLine ^n ^i",
            "List ALL.TXT", "SortList FILENAME", "ListHeader All files", "FileLine ^n ^d ^i",
            "MailScan netmail", "MailName FileBot", "MailNode 2:240/100",
            "MailPasswd 2:240/5 Secret", "MailOrigin Test Board"});
  board.Write("Tessaron.Cfg", configuration);
  // The same board, with descriptions from archives written into the catalogs.
  board.Write("Archive.Cfg", "ArchiveDesc 2\r\n" + configuration);
}

struct Job {
  const char* what;
  std::vector<std::string> args;
  // A rule of the job beyond "each name holds its old or its new content".
  std::function<void(const Snapshot& now, const std::string& step)> extra;
};

void MovedFileIsWholeInOnePlace(const Snapshot& now, const std::string& step) {
  const bool inSource = now.count("tools/OLD.ZIP") != 0;
  const bool inTarget = now.count("games/OLD.ZIP") != 0;
  EXPECT_NE(inSource, inTarget) << step;
  const std::string& moved = now.at(inSource ? "tools/OLD.ZIP" : "games/OLD.ZIP");
  EXPECT_EQ(moved, std::string(100000, 'o')) << step;
}

TEST(CrashTest, EveryStepLeavesWholeFilesAndARerunFinishes) {
  const Job jobs[] = {
      {"POOL", {"POOL", "-x0"}, nullptr},
      {"SCAN", {"SCAN", "-p", "-x0"}, MovedFileIsWholeInOnePlace},
      {"LIST", {"LIST", "-p", "-x0"}, nullptr},
      {"LIST writing catalogs", {"LIST", "-p", "-x0", "-c", "Archive.Cfg"}, nullptr},
  };
  for (const Job& job : jobs) {
    // The board before, after one complete run, and after two.
    Snapshot before, complete, twice;
    {
      TempDir board;
      WriteBoard(board);
      before = Take(board);
      ASSERT_EQ(RunChild(board, job.args, 0), 0) << job.what;
      complete = Take(board);
      ASSERT_EQ(RunChild(board, job.args, 0), 0) << job.what;
      twice = Take(board);
    }
    unsigned stopAt = 1;
    for (; stopAt < 500; ++stopAt) {
      const std::string step = std::string(job.what) + " stopped at step " + std::to_string(stopAt);
      TempDir board;
      WriteBoard(board);
      const int code = RunChild(board, job.args, stopAt);
      if (code != kStoppedExitCode) {
        EXPECT_EQ(code, 0) << step;
        break;
      }
      const Snapshot now = Take(board);
      for (const auto& [name, bytes] : now) {
        const auto old = before.find(name);
        const auto done = complete.find(name);
        const bool known = (old != before.end() && old->second == bytes) ||
                           (done != complete.end() && done->second == bytes) ||
                           (name.rfind("netmail/", 0) == 0 && IsWholeReply(name, bytes));
        EXPECT_TRUE(known) << step << ": " << name << " holds\n" << bytes;
      }
      // A file that both the old and the new state have is never missing.
      for (const auto& [name, bytes] : before) {
        if (complete.count(name)) {
          EXPECT_TRUE(now.count(name)) << step << ": " << name;
        }
      }
      if (job.extra) job.extra(now, step);

      // The rerun finishes the work: the board is as after one complete run,
      // or, where the stopped run had finished a file, as after two.
      ASSERT_EQ(RunChild(board, job.args, 0), 0) << step;
      Snapshot after = Take(board);
      for (const auto& [name, bytes] : complete) {
        if (name.rfind("netmail/", 0) == 0 || name.ends_with(".BAK")) continue;
        EXPECT_TRUE(after[name] == bytes || after[name] == twice[name])
            << step << ": " << name << " after the rerun holds\n" << after[name];
      }
      // The request is answered (twice when the stop came between the reply
      // and the received mark: the mark is what tells a request as done).
      if (complete.count("netmail/2.msg")) {
        EXPECT_TRUE(after.count("netmail/2.msg")) << step;
      }
      std::vector<std::string> hidden;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(board.path())) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.') hidden.push_back(name);
      }
      EXPECT_TRUE(hidden.empty()) << step << ": leftover " << hidden.front();
    }
    EXPECT_GT(stopAt, 3u) << job.what;
    EXPECT_LT(stopAt, 500u) << job.what << " never completed";
  }
}

// What a killed run of an older build left (a pool and a catalog only under
// their backup names, temporary files of a dead process) is repaired: the
// backups are put back and used, and the run says so.
TEST(CrashTest, BackupsOfAPoolAndACatalogLeftAloneArePutBack) {
  TempDir done, board;
  WriteBoard(done);
  ASSERT_EQ(RunChild(done, {"POOL", "SCAN", "-p", "-x1"}, 0), 0);
  WriteBoard(board);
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
    WriteBoard(board);
    ASSERT_EQ(RunChild(board, {"POOL", "SCAN", "-p", "-x0"}, 0), 0);
    once = Take(board);
    ASSERT_EQ(RunChild(board, {"POOL", "SCAN", "-p", "-x0"}, 0), 0);
    twice = Take(board);
  }
  const std::vector<std::string> other = {"POOL", "SCAN", "-p", "-x0", "-c", "Other.Cfg"};
  const std::vector<std::string> same = {"POOL", "SCAN", "-p", "-x0"};
  unsigned refused = 0;
  for (int round = 0; round < 24; ++round) {
    const std::string what = "round " + std::to_string(round);
    TempDir board;
    WriteBoard(board);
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
    const Snapshot now = Take(board);
    // The pool went through one merge, or two one after the other.
    EXPECT_TRUE(now.at("POOL.TXT") == once.at("POOL.TXT") ||
                now.at("POOL.TXT") == twice.at("POOL.TXT")) << what;
    // The request was answered once and its D made once: the backup holds
    // the catalog from before the run.
    EXPECT_TRUE(now.count("netmail/2.msg")) << what;
    EXPECT_FALSE(now.count("netmail/3.msg")) << what << ": answered twice";
    EXPECT_EQ(now.at("up/files.bbs"), once.at("up/files.bbs")) << what;
    EXPECT_EQ(now.at("up/files.BAK"), CrLf({"ARC.ZIP Old archiver", "NEW.ZIP Newcomer"})) << what;
    EXPECT_EQ(now.at("games/OLD.ZIP"), std::string(100000, 'o')) << what;
  }
  // The runs overlap often enough for the lock to be seen at work.
  EXPECT_GT(refused, 0u);
}

// A run that finds the lock taken names the holder and changes nothing.
TEST(TwoRunsTest, TheSecondRunNamesTheFirstAndChangesNothing) {
  TempDir board;
  WriteBoard(board);
  const Snapshot before = Take(board);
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
  const Snapshot after = Take(board);
  EXPECT_EQ(after, before);
  // The log says it too.
  EXPECT_NE(board.Read("TESSARON.LOG").find("is using netmail, nothing done"), std::string::npos);
  // The lock was the other process's only: nothing is left behind.
  EXPECT_EQ(testing_support::RunTessaronIn(board.path(), {"POOL", "SCAN", "-p"}).exitCode, 0);
}

}  // namespace
}  // namespace tessaron
