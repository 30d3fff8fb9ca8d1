#include "run/run_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/real_file_system.h"
#include "run/driver.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::LogLines;
using testing_support::TempDir;

// The lock call of a file system without locks: every flock() fails with
// this error (a network file system answers ENOLCK, some others EOPNOTSUPP).
int gLockError = 0;
int FailingLock(int, int) {
  errno = gLockError;
  return -1;
}

// A board on such a file system must still run every night: each path is
// named as unlocked on the console and in the log, and the run goes on; only
// a lock held by another process (EWOULDBLOCK) stops it.
TEST(RunLockTest, OnAFileSystemWithoutLocksEveryPathIsNamedAndTheRunGoesOn) {
  TempDir dir;
  dir.Write("Tessaron.Cfg", "");
  dir.MakeDir("pool");
  RunOptions options;
  options.configFile = dir.Path("Tessaron.Cfg");
  options.pool = true;
  SectionTable sections(1);
  sections[0].DescPool = std::make_shared<std::string>(dir.Path("pool/DESCPOOL.TXT"));
  const struct {
    int error;
    const char* reason;
  } cases[] = {{ENOLCK, "No locks available"},
               {EOPNOTSUPP, "Operation not supported"},
               {EBADF, "Bad file descriptor"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    RealFileSystem files;
    gLockError = c.error;
    files.SetLockCall(FailingLock);
    LogLines log(1);

    testing::internal::CaptureStdout();
    const std::unique_ptr<RunLock> lock = TakeRunLock(options, sections, files);
    const std::string console = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(lock);
    const std::vector<std::string> lines = {
        "Cannot lock " + options.configFile + " (" + c.reason +
            "); runs over it are not kept apart",
        "Cannot lock " + dir.Path("pool/") + " (" + c.reason + "); runs over it are not kept apart"};
    EXPECT_EQ(console, lines[0] + "\n" + lines[1] + "\n");
    EXPECT_EQ(log.Lines(), lines);
  }

  RealFileSystem held;
  gLockError = EWOULDBLOCK;
  held.SetLockCall(FailingLock);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(TakeRunLock(options, sections, held));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Another run is using " + options.configFile + ", nothing done\n");
}

// The whole run on such a board: the list is written and the exit code is
// the run's own, never the one for a board held by another run.
TEST(RunLockTest, AListRunOnAFileSystemWithoutLocksEndsNormally) {
  TempDir dir;
  dir.Write("Tessaron.Cfg", "AreaScan " + dir.Path("AREAS.LST") + "\r\nAreaLine ^N ^P\r\nList " +
                                dir.Path("ALL.TXT") + "\r\nFileLine ^n\r\n");
  dir.Write("AREAS.LST", "ONE " + dir.Path("one/") + "\r\n");
  dir.Write("one/A.ZIP", "a");
  RealFileSystem files;
  gLockError = ENOLCK;
  files.SetLockCall(FailingLock);
  FixedClock clock(1797416100);
  SystemCommandProcessor commands;
  const std::string config = dir.Path("Tessaron.Cfg");
  const char* argv[] = {"tessaron", "LIST", "-x0", "-c", config.c_str()};

  testing::internal::CaptureStdout();
  const int exitCode = RunTessaron(5, argv, Platform{files, clock, commands});
  const std::string console = testing::internal::GetCapturedStdout();

  EXPECT_EQ(exitCode, kExitOk) << console;
  EXPECT_NE(console.find("Cannot lock " + config + " (No locks available)"), std::string::npos)
      << console;
  EXPECT_EQ(dir.Read("ALL.TXT"), "A.ZIP\r\n");
}

// LIST with ArchiveDesc 2 writes catalogs, which a SCAN's D and M change too:
// it locks the folders through which both find them.
TEST(RunLockTest, AListThatWritesCatalogsLocksTheirWayAsScanDoes) {
  SectionTable sections(3);
  sections[0].AreaDat = std::make_shared<std::string>("BBS\\FAREA.DAT");
  sections[1].type = SectionType::kAreaScan;
  sections[1].name = std::make_shared<std::string>("LISTS/AREAS.LST");
  sections[2].type = SectionType::kList;
  sections[2].name = std::make_shared<std::string>("OUT\\ALL.TXT");
  RunOptions options;
  options.configFile = "Tessaron.Cfg";
  options.list = true;
  const std::vector<std::string> listOnly = {"Tessaron.Cfg", "OUT\\"};
  const std::vector<std::string> withCatalogs = {"Tessaron.Cfg", "BBS\\", "LISTS/", "OUT\\"};
  for (const int archiveDesc : {0, 1}) {
    sections[0].ArchiveDesc = static_cast<int16_t>(archiveDesc);
    EXPECT_EQ(RunLockPaths(options, sections), listOnly) << archiveDesc;
  }
  sections[0].ArchiveDesc = 2;
  EXPECT_EQ(RunLockPaths(options, sections), withCatalogs);
  options.list = false;
  options.scan = true;
  sections[0].ArchiveDesc = 0;
  EXPECT_EQ(RunLockPaths(options, sections),
            (std::vector<std::string>{"Tessaron.Cfg", "BBS\\", "LISTS/"}));
}

TEST(RunLockTest, EveryMessageAreaFolderIsLockedWhereDiskRedirPutsIt) {
  RunOptions options;
  options.configFile = "Tessaron.Cfg";
  options.scan = true;
  SectionTable sections(4);
  const char* names[] = {"NETMAIL", "$SQUISH\\NET", "!D:\\FIDO\\NET"};
  for (size_t i = 1; i < sections.size(); ++i) {
    sections[i].type = SectionType::kMailScan;
    sections[i].name = std::make_shared<std::string>(names[i - 1]);
    sections[i].DiskRedir = {"D:\\FIDO\\ /srv/fido/"};
  }
  EXPECT_EQ(RunLockPaths(options, sections),
            (std::vector<std::string>{"Tessaron.Cfg", "NETMAIL", "SQUISH\\", "/srv/fido/"}));
}

}  // namespace
}  // namespace tessaron
