// Faults end to end: the real program on a full disk (a child whose files
// cannot grow past a small size), over unreadable, locked and misplaced files,
// and with a command processor that cannot start. After each fault the
// catalogs, lists, messages and files that were there before are intact, and
// the run goes on with its other work.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/area_file_bytes.h"
#include "support/log_lines.h"
#include "support/run_binary.h"
#include "support/stored_message_bytes.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::AreaFileRecord;
using testing_support::CrLf;
using testing_support::LogMessages;
using testing_support::MessageAttributes;
using testing_support::MessageText;
using testing_support::RequestBytes;
using testing_support::RunResult;
using testing_support::RunSettings;
using testing_support::RunTessaronIn;
using testing_support::TempDir;

// The limit of every full-disk run: files of the board stay below it, the
// file that the fault hits is larger.
constexpr rlim_t kDiskRoom = 4096;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool HasLogLine(const TempDir& board, const std::string& line) {
  const std::vector<std::string> log = LogMessages(board.Read("TESSARON.LOG"));
  return std::find(log.begin(), log.end(), line) != log.end();
}

// Lines "<prefix>0001" to "<prefix><count>", each padded to 60 characters.
std::vector<std::string> NumberedLines(const std::string& prefix, int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    std::string line = prefix + std::to_string(10000 + i).substr(1);
    line.resize(60, '.');
    lines.push_back(line);
  }
  return lines;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Two areas from an area list, a mail robot with a password, a help file.
class FaultBoard : public ::testing::Test {
 protected:
  TempDir board;

  void SetUp() override {
    board.Write("AREAS.LST", CrLf({"UPLOADS up/", "TOOLS tools/"}));
    board.Write("up/files.bbs", CrLf({"ARC.ZIP Old archiver"}));
    board.Write("up/ARC.ZIP", "archive");
    board.Write("tools/files.bbs", CrLf({"OLD.ZIP Old tool"}));
    board.Write("tools/OLD.ZIP", "old tool");
    board.Write("help.txt", CrLf({"Send H for help"}));
  }

  void Configure(std::initializer_list<std::string_view> lists) {
    std::vector<std::string_view> lines = {"LogFile TESSARON.LOG",  "LazySysop No description",
                                           "AreaScan AREAS.LST",    "AreaLine ^N ^P",
                                           "MailScan netmail",      "MailName FileBot",
                                           "MailNode 2:240/100",    "MailPasswd 2:240/5 Secret",
                                           "MailOrigin Test Board", "MailHelp help.txt"};
    lines.insert(lines.end(), lists.begin(), lists.end());
    std::string text;
    for (std::string_view line : lines) text += std::string(line) + "\r\n";
    board.Write("Tessaron.Cfg", text);
  }

  RunResult Run(std::vector<std::string> args, RunSettings settings = {}) {
    settings.environment.push_back("COMSPEC");  // commands run through /bin/sh
    return RunTessaronIn(board.path(), args, settings);
  }

  // The body of the robot's reply in netmail/2.msg: from the quote of the
  // first command line up to the tear line.
  std::string ReplyBody() const {
    const std::string text = MessageText(board.Read("netmail/2.msg"));
    const size_t start = text.find("\r    ");
    const size_t end = text.find("\r---\r");
    if (start == std::string::npos || end == std::string::npos) return "no reply body: " + text;
    return text.substr(start, end - start);
  }
};

// A list that fills the disk is dropped and logged, the previous list stays
// whole; the next list and the mail phase still run, and the exit code stays 0.
TEST_F(FaultBoard, FullDiskDuringAListWriteKeepsThePreviousList) {
  const std::vector<std::string> big = NumberedLines("Big line ", 100);  // 6,200 bytes
  board.Write("big.inc", JoinCrLf(big));
  Configure({"List BIG.TXT", "ListHeader @big.inc", "FileLine ^n", "List SMALL.TXT",
             "SortList AREAFILENAME", "FileLine ^n ^N"});
  board.Write("netmail/1.msg", RequestBytes("FileBot", "H\r"));
  board.Write("BIG.TXT", CrLf({"The list of yesterday"}));

  RunSettings settings;
  settings.fileSizeLimit = kDiskRoom;
  const RunResult run = Run({"LIST", "SCAN", "-x1"}, settings);

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(board.Read("BIG.TXT"), CrLf({"The list of yesterday"}));
  EXPECT_TRUE(HasLogLine(board, "Failed to write BIG.TXT: File too large"));
  EXPECT_EQ(board.Read("SMALL.TXT"), CrLf({"OLD.ZIP TOOLS", "ARC.ZIP UPLOADS"}));
  EXPECT_EQ(board.Read("TESSARON.LOG").find("Failed to write SMALL.TXT"), std::string::npos);
  EXPECT_EQ(ReplyBody(), "\r    H\rSend H for help\r");
  EXPECT_EQ(MessageAttributes(board.Read("netmail/1.msg")), 0x0005u);  // received
}

// D on a catalog too large for the disk: the catalog stays, no temporary file
// or BAK is left, the command fails. M out of that catalog: its lines cannot
// leave it, so the file does not move either and the command fails. The
// later D on a small catalog of the same request still succeeds.
TEST_F(FaultBoard, FullDiskDuringCatalogRewriteAndFileMoveKeepsEverything) {
  const std::string catalog =
      JoinCrLf(NumberedLines("FILE", 80)) + CrLf({"ARC.ZIP Old archiver", "BIG.ZIP Big"});
  ASSERT_GT(catalog.size(), kDiskRoom);
  board.Write("up/files.bbs", catalog);
  const std::string bigFile(3 * kDiskRoom, 'b');
  board.Write("up/BIG.ZIP", bigFile);
  Configure({});
  board.Write("netmail/1.msg",
              RequestBytes("FileBot",
                           "P Secret\rD UPLOADS ARC.ZIP New archiver\rM UPLOADS BIG.ZIP TOOLS\r"
                           "D TOOLS OLD.ZIP Newer tool\r"));

  RunSettings settings;
  settings.fileSizeLimit = kDiskRoom;
  const RunResult run = Run({"SCAN", "-x1"}, settings);

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(Contains(run.output, "Moving up/BIG.ZIP")) << run.output;
  EXPECT_EQ(board.Read("up/files.bbs"), catalog);
  for (const auto& entry : std::filesystem::directory_iterator(board.Path("up"))) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();  // no temporary file
  }
  EXPECT_FALSE(board.Exists("up/files.BAK"));
  EXPECT_EQ(board.Read("up/BIG.ZIP"), bigFile);
  EXPECT_FALSE(board.Exists("tools/BIG.ZIP"));
  EXPECT_EQ(board.Read("tools/files.bbs"), CrLf({"OLD.ZIP Newer tool"}));
  EXPECT_EQ(board.Read("tools/files.BAK"), CrLf({"OLD.ZIP Old tool"}));
  EXPECT_EQ(ReplyBody(),
            "\r    P\r"
            "\r    D UPLOADS ARC.ZIP New archiver\rError: Command failed\r"
            "\r    M UPLOADS BIG.ZIP TOOLS\rError: Command failed\r"
            "\r    D TOOLS OLD.ZIP Newer tool\r");
}

// A pool merge that fills the disk keeps the old pool under its own name, and
// the list phase of the same run takes its descriptions from it.
TEST_F(FaultBoard, FullDiskDuringAPoolMergeKeepsTheOldPoolForTheLists) {
  std::string pool;
  for (int i = 1; i <= 100; ++i) {
    pool += "F" + std::to_string(1000 + i) + ".ZIP\tA file of the old pool\r\n\t01.12.25 Other\r\n";
  }
  pool += CrLf({"NEW.ZIP\tFrom the pool"});
  ASSERT_GT(pool.size(), kDiskRoom);
  board.Write("POOL.TXT", pool);
  board.Write("OTHER.LST", CrLf({"AAA.ZIP First of all", "ZZZ.ZIP The end"}));
  board.Write("up/NEW.ZIP", "new");
  Configure({"DescScan OTHER.LST", "FileLine ^n ^i", "List ALL.TXT", "SortList AREAFILENAME",
             "FileLine ^n ^i"});
  board.Write("Tessaron.Cfg", "DescPool POOL.TXT\r\n" + board.Read("Tessaron.Cfg"));

  RunSettings settings;
  settings.fileSizeLimit = kDiskRoom;
  const RunResult run = Run({"POOL", "LIST", "-p", "-x1"}, settings);

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Contains(run.output, "writing POOL.TXT failed, pool not updated\n")) << run.output;
  EXPECT_EQ(board.Read("POOL.TXT"), pool);
  EXPECT_FALSE(board.Exists("POOL.BAK"));
  EXPECT_EQ(board.Read("ALL.TXT"),
            CrLf({"OLD.ZIP Old tool", "ARC.ZIP Old archiver", "NEW.ZIP From the pool"}));
}

// A reply too large for the disk cannot even go into the robot's journal,
// where every reply goes before it is written: the robot stops answering in
// that area and says so, and leaves no trace: no message, cut short or whole,
// no temporary file, no request marked. The next run, with room on the disk,
// answers both requests once.
TEST_F(FaultBoard, FullDiskDuringAReplyLeavesNoTraceAndTheNextRunAnswersOnce) {
  board.Write("help.txt", JoinCrLf(NumberedLines("Help line ", 100)));
  Configure({});
  board.Write("netmail/1.msg", RequestBytes("FileBot", "H\r"));
  board.Write("netmail/2.msg", RequestBytes("FileBot", "X\r"));
  const auto names = [this] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(board.Path("netmail"))) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  };

  RunSettings settings;
  settings.fileSizeLimit = kDiskRoom;
  RunResult run = Run({"SCAN", "-x1"}, settings);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Contains(run.output, "Cannot write netmail/.tessaron-journal (File too large), the "
                                   "rest of message area netmail is left for the next run\n"))
      << run.output;
  EXPECT_TRUE(HasLogLine(board, "Cannot write netmail/.tessaron-journal (File too large), the rest "
                                "of message area netmail is left for the next run"));
  EXPECT_EQ(names(), (std::vector<std::string>{".tessaron-journal", "1.msg", "2.msg"}));
  EXPECT_EQ(MessageAttributes(board.Read("netmail/1.msg")), 0x0001u);
  EXPECT_EQ(MessageAttributes(board.Read("netmail/2.msg")), 0x0001u);

  run = Run({"SCAN", "-x1"}, RunSettings{});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(names(),
            (std::vector<std::string>{".tessaron-journal", "1.msg", "2.msg", "3.msg", "4.msg"}));
  EXPECT_EQ(MessageAttributes(board.Read("netmail/1.msg")), 0x0005u);
  EXPECT_EQ(MessageAttributes(board.Read("netmail/2.msg")), 0x0005u);
  EXPECT_TRUE(Contains(MessageText(board.Read("netmail/3.msg")), "Help line 0100"));
  const std::string answer = MessageText(board.Read("netmail/4.msg"));
  EXPECT_TRUE(Contains(answer, "\r    X\rError: Command unknown\r")) << answer;
}

// Files that cannot be read: as a regular user, files without any permission;
// as root, whom permission bits do not stop, directories where the files are
// expected (which fail for everybody). The area list, a catalog, an include
// file and the help file are skipped with their messages; everything else is
// listed and answered.
TEST_F(FaultBoard, UnreadableFilesAreSkippedAndTheRunGoesOn) {
  const bool root = geteuid() == 0;
  const auto makeUnreadable = [&](const std::string& name) {
    std::filesystem::remove(board.Path(name));
    if (root) {
      board.MakeDir(name);
    } else {
      board.Write(name, CrLf({"SECRET.ZIP Never read"}));
      ASSERT_EQ(chmod(board.Path(name).c_str(), 0), 0);
    }
  };
  makeUnreadable("MORE.LST");
  makeUnreadable("tools/files.bbs");
  makeUnreadable("header.inc");
  makeUnreadable("help.txt");
  Configure({"AreaScan MORE.LST", "AreaLine ^N ^P", "List ALL.TXT", "SortList AREAFILENAME",
             "ListHeader @header.inc", "ListHeader Files", "FileLine ^n ^N ^i"});
  board.Write("netmail/1.msg", RequestBytes("FileBot", "H\rS nothing\r"));

  const RunResult run = Run({"LIST", "SCAN", "-x1"});

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Contains(run.output, "Failed to open MORE.LST for reading, skipped!\n"))
      << run.output;
  EXPECT_TRUE(HasLogLine(board, "Failed to open MORE.LST "));
  EXPECT_TRUE(HasLogLine(board, "Failed to read tools/files.bbs"));
  EXPECT_TRUE(HasLogLine(board, "Failed to open include file header.inc"));
  EXPECT_EQ(board.Read("ALL.TXT"),
            CrLf({"Files", "OLD.ZIP TOOLS No description", "ARC.ZIP UPLOADS Old archiver"}));
  EXPECT_EQ(ReplyBody(),
            "\r    H\rError: Command failed\r\r    S nothing\rError: Command failed\r");
}

// A binary area file that another program holds locked is not read ("Failed
// to open" at level 1); the areas of the area list are still collected.
TEST_F(FaultBoard, LockedAreaFileIsSkippedAndTheAreaListStillRead) {
  board.Write("AREA.DAT", AreaFileRecord("GAMES", "games/"));
  board.Write("games/DOOM.ZIP", "doom");
  Configure({"List ALL.TXT", "SortList AREAFILENAME", "FileLine ^n ^N"});
  board.Write("Tessaron.Cfg", "AreaDat AREA.DAT\r\n" + board.Read("Tessaron.Cfg"));

  const int holder = open(board.Path("AREA.DAT").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const RunResult locked = Run({"LIST", "-x1"});
  close(holder);

  EXPECT_EQ(locked.exitCode, 0) << locked.output;
  EXPECT_TRUE(HasLogLine(board, "Failed to open AREA.DAT"));
  EXPECT_EQ(board.Read("ALL.TXT"), CrLf({"OLD.ZIP TOOLS", "ARC.ZIP UPLOADS"}));

  // Unlocked, the same board lists the area file's area too.
  const RunResult unlocked = Run({"LIST", "-x1"});
  EXPECT_EQ(unlocked.exitCode, 0) << unlocked.output;
  EXPECT_EQ(board.Read("ALL.TXT"), CrLf({"DOOM.ZIP GAMES", "OLD.ZIP TOOLS", "ARC.ZIP UPLOADS"}));
}

// A list in a directory that cannot be written (its parent is a regular file,
// which stops root too): the list is logged as failed, the other lists are
// written and the exit code stays 0.
TEST_F(FaultBoard, ListInAnUnwritableDirectoryIsSkipped) {
  board.Write("NOTADIR", "a plain file");
  Configure({"List NOTADIR/ALL.TXT", "FileLine ^n", "List +NOTADIR/HISTORY.TXT", "FileLine ^n",
             "List ALL.TXT", "SortList FILENAME", "FileLine ^n"});

  const RunResult run = Run({"LIST", "-x1"});

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(HasLogLine(board, "Failed to open NOTADIR/ALL.TXT for writing"));
  EXPECT_TRUE(HasLogLine(board, "Failed to open +NOTADIR/HISTORY.TXT for writing"));
  EXPECT_EQ(board.Read("NOTADIR"), "a plain file");
  EXPECT_EQ(board.Read("ALL.TXT"), CrLf({"ARC.ZIP", "OLD.ZIP"}));
}

// The names that a rewrite needs are taken by directories, which no one can
// write over, root included: a catalog and a pool whose BAK cannot be
// replaced. Each keeps its content and its name and the commands fail. A
// directory named like the catalog's old TMP sibling is in nobody's way: the
// new catalog is written under a hidden name of its own.
TEST_F(FaultBoard, BlockedTemporaryAndBackupNamesKeepCatalogsAndPool) {
  board.MakeDir("up/files.TMP");
  board.Write("tools/files.BAK/keep", "x");
  board.Write("POOL.BAK/keep", "x");
  const std::string pool = CrLf({"ARC.ZIP\tArchiver"});
  board.Write("POOL.TXT", pool);
  board.Write("OTHER.LST", CrLf({"AAA.ZIP First of all"}));
  Configure({"DescScan OTHER.LST", "FileLine ^n ^i"});
  board.Write("Tessaron.Cfg", "DescPool POOL.TXT\r\n" + board.Read("Tessaron.Cfg"));
  board.Write("netmail/1.msg",
              RequestBytes("FileBot", "P Secret\rD UPLOADS ARC.ZIP New\rD TOOLS OLD.ZIP New\r"));

  const RunResult run = Run({"POOL", "SCAN", "-p", "-x1"});

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Contains(run.output,
                       "Scanning OTHER.LST: Found 1 descriptions, merging... cannot "
                       "rename POOL.TXT to POOL.BAK, pool not updated\n"))
      << run.output;
  EXPECT_EQ(board.Read("POOL.TXT"), pool);
  EXPECT_EQ(board.Read("up/files.bbs"), CrLf({"ARC.ZIP New"}));
  EXPECT_EQ(board.Read("tools/files.bbs"), CrLf({"OLD.ZIP Old tool"}));
  EXPECT_FALSE(board.Exists("tools/files.TMP"));
  EXPECT_EQ(ReplyBody(),
            "\r    P\r"
            "\r    D UPLOADS ARC.ZIP New\r"
            "\r    D TOOLS OLD.ZIP New\rError: Command failed\r");
}

// COMSPEC names a program that does not exist: every "!" line logs the error,
// the list is reopened and written to its end.
TEST_F(FaultBoard, CommandProcessorThatCannotStartIsLoggedAndTheListWritten) {
  Configure({"List ALL.TXT", "SortList FILENAME", "ListHeader Before", "ListHeader !echo x",
             "ListHeader After", "FileLine ^n", "ListFooter !echo y", "ListFooter End"});
  RunSettings settings;
  settings.environment = {"COMSPEC=/no/such/shell"};

  const RunResult run = RunTessaronIn(board.path(), {"LIST", "-x1"}, settings);

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(HasLogLine(board, "Error 2 executing /no/such/shell echo x"));
  EXPECT_TRUE(HasLogLine(board, "Error 2 executing /no/such/shell echo y"));
  EXPECT_EQ(board.Read("ALL.TXT"), CrLf({"Before", "After", "ARC.ZIP", "OLD.ZIP", "End"}));
}

}  // namespace
}  // namespace tessaron
