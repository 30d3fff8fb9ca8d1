#include "run/run_lock.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/forwarding_file_system.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::ForwardingFileSystem;
using testing_support::LogLines;
using testing_support::TempDir;

// A board whose configuration lives on a file system that takes no locks (a
// network file system answering ENOLCK): the locks it can take are taken.
class NoLocksForTheConfiguration : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::unique_ptr<RunLock> LockExclusive(const std::vector<std::string>& paths,
                                         LockConflict* conflict) override {
    std::vector<std::string> lockable(paths.begin() + 1, paths.end());
    conflict->unlockable.emplace_back(paths.front(), ENOLCK);
    return inner().LockExclusive(lockable, conflict);
  }
};

// Such a board must still run every night: the path is named as unlocked on
// the console and in the log, never reported as held by another run.
TEST(RunLockTest, APathWithoutLocksIsNamedAndTheRunGoesOn) {
  TempDir dir;
  dir.Write("Tessaron.Cfg", "");
  RealFileSystem real;
  NoLocksForTheConfiguration files(real);
  RunOptions options;
  options.configFile = dir.Path("Tessaron.Cfg");
  const SectionTable sections(1);
  LogLines log(1);

  testing::internal::CaptureStdout();
  const std::unique_ptr<RunLock> lock = TakeRunLock(options, sections, files);
  const std::string console = testing::internal::GetCapturedStdout();

  EXPECT_TRUE(lock);
  const std::string line = "Cannot lock " + options.configFile +
                           " (No locks available); runs over it are not kept apart";
  EXPECT_EQ(console, line + "\n");
  EXPECT_EQ(log.Lines(), std::vector<std::string>{line});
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
