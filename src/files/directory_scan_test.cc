/*
 * Tests scanning a directory into a name-ordered list of its regular files, finding names in that
 * list whatever their letter case, and the failures of scanning and of querying one file's status.
 * Each test builds its files in a TempDir and reads them through the real file system.
 */
#include "files/directory_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/real_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::DaysAgo;
using testing_support::TempDir;

std::vector<std::string> Names(const DirectoryScan& scan) {
  std::vector<std::string> names;
  for (const DirEntry& entry : scan.entries) names.push_back(entry.name);
  return names;
}

TEST(DirectoryScanTest, KeepsEveryFileInNameOrder) {
  TempDir dir;
  for (const char* name : {"d.zip", "B.ZIP", "_first", "c.ZIP", "a.zip"}) {
    // Each file gets a write time two days back, so the writeDate checked below has a real value
    // and is not 0.
    dir.WriteWithTime(std::string("area/") + name, name, DaysAgo(2));
  }
  RealFileSystem files;
  DirectoryScan scan;
  ASSERT_TRUE(ScanDirectory(files, dir.Path("area"), &scan));
  // The expected order ignores letter case, so "B.ZIP" sits between "a.zip" and "c.ZIP", and it
  // puts "_first" before every letter.
  EXPECT_EQ(Names(scan), (std::vector<std::string>{"_first", "a.zip", "B.ZIP", "c.ZIP", "d.zip"}));
  EXPECT_NE(scan.entries[0].writeDate, 0);
  // 6 is the length of "_first", the first entry after sorting.
  EXPECT_EQ(scan.entries[0].nameLength, 6);
  ReleaseScan(&scan);
  EXPECT_TRUE(scan.entries.empty());
}

TEST(DirectoryScanTest, FindsNamesWhateverTheirLetterCase) {
  TempDir dir;
  for (const char* name : {"a.zip", "A.ZIP", "LONG_FILE_NAME.TXT", "z.zip"}) {
    dir.Write(std::string("area/") + name, name);
  }
  RealFileSystem files;
  DirectoryScan scan;
  ASSERT_TRUE(ScanDirectory(files, dir.Path("area") + "/", &scan));
  ASSERT_NE(FindDirEntry(scan, "a.zip"), nullptr);
  EXPECT_EQ(FindDirEntry(scan, "a.zip")->name, "a.zip");  // the exact spelling wins
  EXPECT_EQ(FindDirEntry(scan, "A.ZIP")->name, "A.ZIP");
  // "a.Zip" spells neither name exactly, so the first match in order wins; the byte tie-break puts
  // "A.ZIP" before "a.zip" because 'A' sorts below 'a'.
  EXPECT_EQ(FindDirEntry(scan, "a.Zip")->name, "A.ZIP");  // else the first in order
  EXPECT_EQ(FindDirEntry(scan, "long_file_name.txt")->name, "LONG_FILE_NAME.TXT");
  EXPECT_EQ(FindDirEntry(scan, "Z.ZIP")->name, "z.zip");
  // A prefix of a name does not count as a match.
  EXPECT_EQ(FindDirEntry(scan, "a.zi"), nullptr);
  EXPECT_EQ(FindDirEntry(scan, "b.zip"), nullptr);
}

TEST(DirectoryScanTest, DirectoriesWithoutNormalFilesFail) {
  TempDir dir;
  dir.MakeDir("empty");
  dir.MakeDir("subonly/sub");
  dir.Write("hidden/.profile", "x");
  RealFileSystem files;
  DirectoryScan scan;
  // "missing" does not exist at all; each case also checks that a failed scan leaves no records
  // behind.
  for (const char* path : {"empty", "subonly", "hidden", "missing"}) {
    EXPECT_FALSE(ScanDirectory(files, dir.Path(path), &scan)) << path;
    EXPECT_TRUE(scan.entries.empty()) << path;
  }
  FileStatus status;
  EXPECT_FALSE(QueryFileStatus(files, dir.Path("missing/file"), &status));
  dir.Write("present", "12345");
  ASSERT_TRUE(QueryFileStatus(files, dir.Path("present"), &status));
  EXPECT_EQ(status.size, 5u);
}

}  // namespace
}  // namespace tessaron
