#include "platform/safe_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/real_file_system.h"
#include "support/faulty_file_system.h"
#include "support/recording_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::FaultyFileSystem;
using testing_support::TempDir;

// A file system without hard links whose folders all lie on different file
// systems: the copying ways of ReplaceWithBackup and MoveFile.
class NoLinksFileSystem : public FaultyFileSystem {
 public:
  using FaultyFileSystem::FaultyFileSystem;
  FileResult LinkNew(std::string_view, std::string_view) override {
    return FileResult::Failed(EPERM);
  }
  bool SameFileSystem(std::string_view, std::string_view) override { return false; }
};

std::vector<std::string> Hidden(RealFileSystem& files, const TempDir& dir) {
  return files.ListHiddenFiles(dir.path());
}

TEST(SafeFilesTest, TemporaryNamesAreHiddenAndCarryTheProcessId) {
  const std::string pid = std::to_string(getpid());
  EXPECT_EQ(TemporaryName("POOL.TXT"), ".POOL.TXT.tessaron-" + pid + ".tmp");
  EXPECT_EQ(TemporaryName("D:\\BBS\\FILES.BBS"), "D:\\BBS\\.FILES.BBS.tessaron-" + pid + ".tmp");
  EXPECT_EQ(TemporaryName("up/files.bbs"), "up/.files.bbs.tessaron-" + pid + ".tmp");
}

// With and without hard links: the new content takes the name, the old one
// replaces the older backup, and no temporary file is left.
TEST(SafeFilesTest, ReplaceKeepsTheOldContentAsBackup) {
  for (const bool links : {true, false}) {
    TempDir dir;
    RealFileSystem real;
    NoLinksFileSystem noLinks(real);
    FileSystem& files = links ? static_cast<FileSystem&>(real) : noLinks;
    dir.Write("POOL.TXT", "old");
    dir.Write("POOL.BAK", "older");
    // Left by a killed run that had this process id: in nobody's way.
    dir.Write(".POOL.BAK.tessaron-" + std::to_string(getpid()) + ".tmp", "stale");
    const std::string temporary = TemporaryName(dir.Path("POOL.TXT"));
    dir.Write(std::string(temporary.substr(dir.path().size() + 1)), "new");
    EXPECT_EQ(ReplaceWithBackup(files, temporary, dir.Path("POOL.TXT"), dir.Path("POOL.BAK")),
              ReplaceFault::kNone);
    EXPECT_EQ(dir.Read("POOL.TXT"), "new") << links;
    EXPECT_EQ(dir.Read("POOL.BAK"), "old") << links;
    EXPECT_TRUE(Hidden(real, dir).empty()) << links;
  }
}

TEST(SafeFilesTest, AFailedBackupLeavesEverythingAsItWas) {
  TempDir dir;
  RealFileSystem real;
  FaultyFileSystem files(real);
  files.FailRename("POOL.BAK");
  dir.Write("POOL.TXT", "old");
  dir.Write("POOL.BAK", "older");
  const std::string temporary = TemporaryName(dir.Path("POOL.TXT"));
  dir.Write(std::string(temporary.substr(dir.path().size() + 1)), "new");
  EXPECT_EQ(ReplaceWithBackup(files, temporary, dir.Path("POOL.TXT"), dir.Path("POOL.BAK")),
            ReplaceFault::kBackup);
  EXPECT_EQ(dir.Read("POOL.TXT"), "old");
  EXPECT_EQ(dir.Read("POOL.BAK"), "older");
  EXPECT_TRUE(Hidden(real, dir).empty());
}

TEST(SafeFilesTest, RestorePutsTheBackupBackOnlyForAMissingFile) {
  TempDir dir;
  RealFileSystem files;
  dir.Write("POOL.BAK", "old");
  EXPECT_TRUE(RestoreFromBackup(files, dir.Path("POOL.TXT"), dir.Path("POOL.BAK")));
  EXPECT_EQ(dir.Read("POOL.TXT"), "old");
  dir.Write("POOL.BAK", "older");
  EXPECT_FALSE(RestoreFromBackup(files, dir.Path("POOL.TXT"), dir.Path("POOL.BAK")));
  EXPECT_EQ(dir.Read("POOL.TXT"), "old");
}

// Within one file system and across: a move never replaces a file, and a
// failed one leaves the source and no temporary file.
TEST(SafeFilesTest, MoveNeverReplacesAndLeavesNoCutCopy) {
  for (const bool same : {true, false}) {
    TempDir dir;
    RealFileSystem real;
    NoLinksFileSystem across(real);
    FileSystem& files = same ? static_cast<FileSystem&>(real) : across;
    dir.Write("a/X.ZIP", "payload");
    dir.Write("b/X.ZIP", "other");
    EXPECT_FALSE(MoveFile(files, dir.Path("a/X.ZIP"), dir.Path("b/X.ZIP"))) << same;
    EXPECT_EQ(dir.Read("a/X.ZIP"), "payload") << same;
    EXPECT_EQ(dir.Read("b/X.ZIP"), "other") << same;
    EXPECT_TRUE(real.ListHiddenFiles(dir.Path("b")).empty()) << same;
    EXPECT_TRUE(MoveFile(files, dir.Path("a/X.ZIP"), dir.Path("c/X.ZIP")) == false) << same;
    dir.MakeDir("c");
    EXPECT_TRUE(MoveFile(files, dir.Path("a/X.ZIP"), dir.Path("c/X.ZIP"))) << same;
    EXPECT_FALSE(dir.Exists("a/X.ZIP")) << same;
    EXPECT_EQ(dir.Read("c/X.ZIP"), "payload") << same;
    EXPECT_TRUE(real.ListHiddenFiles(dir.Path("c")).empty()) << same;
  }
}

// The order that a power cut cannot undo: a replaced file's backup is flushed
// in its folder before the new content takes the name (and the folder once
// more after, unless the caller flushes it); a file moved across file systems
// is copied and flushed, put in place, its folder flushed, and only then is
// the source removed.
TEST(SafeFilesTest, FlushesComeBeforeWhatDependsOnThem) {
  const auto changes = [](const testing_support::RecordingFileSystem& files) {
    std::vector<std::string> seen;
    for (const auto& record : files.calls()) {
      switch (record.call) {
        case testing_support::Call::kLink: seen.push_back("link"); break;
        case testing_support::Call::kRename: seen.push_back("rename"); break;
        case testing_support::Call::kCopy: seen.push_back("copy"); break;
        case testing_support::Call::kFlush: seen.push_back("flush"); break;
        case testing_support::Call::kFlushFolder: seen.push_back("flush folder"); break;
        case testing_support::Call::kRemove: seen.push_back("remove"); break;
        default: break;
      }
    }
    return seen;
  };
  for (const FinalFlush last : {FinalFlush::kNow, FinalFlush::kByCaller}) {
    TempDir dir;
    RealFileSystem real;
    testing_support::RecordingFileSystem files(real);
    dir.Write("POOL.TXT", "old");
    const std::string temporary = TemporaryName(dir.Path("POOL.TXT"));
    dir.Write(std::string(temporary.substr(dir.path().size() + 1)), "new");
    ASSERT_EQ(ReplaceWithBackup(files, temporary, dir.Path("POOL.TXT"), dir.Path("POOL.BAK"), last),
              ReplaceFault::kNone);
    std::vector<std::string> expected = {"link", "rename", "remove", "flush folder", "rename"};
    if (last == FinalFlush::kNow) expected.push_back("flush folder");
    EXPECT_EQ(changes(files), expected);
  }
  TempDir dir;
  RealFileSystem real;
  NoLinksFileSystem across(real);
  testing_support::RecordingFileSystem files(across);
  dir.Write("a/X.ZIP", "payload");
  dir.MakeDir("c");
  ASSERT_TRUE(MoveFile(files, dir.Path("a/X.ZIP"), dir.Path("c/X.ZIP")));
  EXPECT_EQ(changes(files), (std::vector<std::string>{"remove", "copy", "flush", "rename",
                                                      "flush folder", "remove"}));
  EXPECT_EQ(files.Count(testing_support::Call::kFlushFolder, "/c"), 1u);
  EXPECT_EQ(files.calls().back().path, dir.Path("a/X.ZIP"));
}

// A copy whose folder cannot be flushed could vanish in a power cut: the move
// is given up and the source stays, with no copy left beside it.
TEST(SafeFilesTest, AMoveWhoseCopyCannotBeFlushedKeepsTheSource) {
  TempDir dir;
  RealFileSystem real;
  NoLinksFileSystem files(real);
  files.FailFlush(dir.Path("c/"));
  dir.Write("a/X.ZIP", "payload");
  dir.MakeDir("c");
  EXPECT_FALSE(MoveFile(files, dir.Path("a/X.ZIP"), dir.Path("c/X.ZIP")));
  EXPECT_EQ(dir.Read("a/X.ZIP"), "payload");
  EXPECT_FALSE(dir.Exists("c/X.ZIP"));
  EXPECT_TRUE(real.ListHiddenFiles(dir.Path("c")).empty());
}

TEST(SafeFilesTest, LeftoversOfEndedProcessesGoOthersStay) {
  TempDir dir;
  RealFileSystem files;
  const std::string own = ".POOL.TXT.tessaron-" + std::to_string(getpid()) + ".tmp";
  dir.Write(own, "in use");
  dir.Write(".POOL.TXT.tessaron-999999999.tmp", "left by a killed run");
  dir.Write(".profile", "not ours");
  RemoveLeftovers(files, dir.path());
  EXPECT_TRUE(dir.Exists(own));
  EXPECT_FALSE(dir.Exists(".POOL.TXT.tessaron-999999999.tmp"));
  EXPECT_TRUE(dir.Exists(".profile"));
}

TEST(RunLockTest, ASecondLockerIsRefusedAndToldTheHolder) {
  TempDir dir;
  dir.Write("Tessaron.Cfg", "");
  dir.MakeDir("netmail");
  RealFileSystem first, second;
  LockConflict conflict;
  // One folder named twice (in two spellings) is locked once, not against itself.
  auto held = first.LockExclusive(
      {dir.Path("Tessaron.Cfg"), dir.Path("netmail"), dir.Path("netmail/"), dir.Path("missing")},
      &conflict);
  ASSERT_TRUE(held);
  EXPECT_FALSE(second.LockExclusive({dir.Path("netmail")}, &conflict));
  EXPECT_EQ(conflict.path, dir.Path("netmail"));
  EXPECT_EQ(conflict.holder, static_cast<long>(getpid()));
  held.reset();
  EXPECT_TRUE(second.LockExclusive({dir.Path("netmail")}, &conflict));
}

// A command locks the folders it changes while the run's own lock holds some
// of them already: those count as taken, and releasing the command's lock
// leaves the run's lock in force.
TEST(RunLockTest, ALockOfTheSameProcessCountsAsTakenAndOutlivesTheSecond) {
  TempDir dir;
  dir.MakeDir("netmail");
  dir.MakeDir("up");
  RealFileSystem files, other;
  LockConflict conflict;
  auto run = files.LockExclusive({dir.Path("netmail")}, &conflict);
  ASSERT_TRUE(run);
  auto command = files.LockExclusive({dir.Path("netmail"), dir.Path("up")}, &conflict);
  ASSERT_TRUE(command);
  EXPECT_FALSE(other.LockExclusive({dir.Path("up")}, &conflict));
  command.reset();
  EXPECT_TRUE(other.LockExclusive({dir.Path("up")}, &conflict));
  EXPECT_FALSE(other.LockExclusive({dir.Path("netmail")}, &conflict));
}

}  // namespace
}  // namespace tessaron
