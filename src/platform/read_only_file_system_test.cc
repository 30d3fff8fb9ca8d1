#include "platform/read_only_file_system.h"

#include <gtest/gtest.h>

#include "platform/real_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::TempDir;

// Every call that would change the disk fails with EROFS and changes nothing;
// reading and asking go through.
TEST(ReadOnlyFileSystemTest, ReadsAndChangesNothing) {
  TempDir dir;
  dir.Write("A.TXT", "old");
  dir.MakeDir("SUB");
  RealFileSystem real;
  ReadOnlyFileSystem files(real);
  const std::string a = dir.Path("A.TXT");
  const std::string b = dir.Path("B.TXT");

  // An open that asks to deny writers takes no lock: the file can be locked
  // exclusively while it is open (flock locks of two opens conflict, even in
  // one process).
  const auto source = files.OpenForReading(a, /*denyWriters=*/true);
  ASSERT_TRUE(source);
  LockConflict conflict;
  EXPECT_TRUE(real.LockExclusive({a}, &conflict));

  FileStatus status;
  EXPECT_TRUE(files.QueryFileStatus(a, &status));
  EXPECT_TRUE(files.CheckAccess(a, Access::kWriteFile));  // asking is no change
  std::vector<DirEntry> entries;
  EXPECT_TRUE(files.ScanDirectory(dir.path(), &entries));
  EXPECT_EQ(files.ExistingName(dir.Path("a.txt")), a);

  for (const WriteMode mode :
       {WriteMode::kTruncate, WriteMode::kAppend, WriteMode::kExclusive, WriteMode::kUpdate}) {
    EXPECT_FALSE(files.OpenForWriting(a, mode));
    EXPECT_FALSE(files.OpenForWriting(b, mode));
  }
  EXPECT_FALSE(files.OpenForUpdate(a));
  EXPECT_EQ(files.Remove(a).error, EROFS);
  EXPECT_EQ(files.Rename(a, b).error, EROFS);
  EXPECT_EQ(files.RenameNew(a, b).error, EROFS);
  EXPECT_EQ(files.CopyFile(a, b).error, EROFS);
  EXPECT_EQ(files.LinkNew(a, b).error, EROFS);
  EXPECT_EQ(files.SyncDirectory(dir.path()).error, EROFS);
  EXPECT_FALSE(files.LockExclusive({a}, &conflict));

  EXPECT_EQ(dir.Read("A.TXT"), "old");
  EXPECT_FALSE(dir.Exists("B.TXT"));
}

}  // namespace
}  // namespace tessaron
