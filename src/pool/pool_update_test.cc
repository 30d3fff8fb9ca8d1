#include "pool/pool_update.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/real_file_system.h"
#include "support/faulty_file_system.h"
#include "support/recording_file_system.h"
#include "support/temp_dir.h"
#include "textio/text_file.h"

namespace tessaron {
namespace {

using testing_support::Call;
using testing_support::CrLf;
using testing_support::FaultyFileSystem;
using testing_support::RecordingFileSystem;
using testing_support::TempDir;

const PackedDate kListDate = MakePackedDate(2, 1, 2026);

class MergePoolTest : public ::testing::Test {
 protected:
  MergePoolTest() : files_(real_) { section_.DescNode = std::make_shared<std::string>("2:240/5"); }

  bool Merge(const std::string& poolName = "POOL.TXT") {
    return MergePool(section_, dir_.Path(poolName), entries_, kListDate, files_);
  }

  TempDir dir_;
  RealFileSystem real_;
  FaultyFileSystem files_;
  SectionRecord section_;
  std::vector<std::string> entries_ = {"BAR.ZIP\tA game", "FOO.ZIP\tA better tool"};
  const std::string oldPool_ = CrLf({"FOO.ZIP A tool", "\t01.12.25 2:240/5", "ZAP.ZIP Zapper"});
  const std::string oldBackup_ = CrLf({"OLD.ZIP Generation before"});
};

TEST_F(MergePoolTest, KeepsThePreviousPoolAsBackup) {
  dir_.Write("POOL.TXT", oldPool_);
  dir_.Write("POOL.BAK", oldBackup_);
  ASSERT_TRUE(Merge());
  EXPECT_EQ(dir_.Read("POOL.TXT"),
            CrLf({"BAR.ZIP\tA game", "\t02.01.26 2:240/5", "FOO.ZIP\tA better tool",
                  "\t02.01.26 2:240/5", "ZAP.ZIP Zapper"}));
  EXPECT_EQ(dir_.Read("POOL.BAK"), oldPool_);
}

TEST_F(MergePoolTest, KeepsThePoolsSpellingOnDisk) {
  dir_.Write("DescPool.Txt", oldPool_);
  ASSERT_TRUE(Merge("descpool.txt"));
  EXPECT_EQ(dir_.Read("DescPool.BAK"), oldPool_);
  EXPECT_TRUE(dir_.Exists("DescPool.Txt"));
  EXPECT_FALSE(dir_.Exists("descpool.txt"));
}

// Whatever goes wrong, the pool the run started with is found under the
// pool's own name afterwards, and nothing half-written is.
TEST_F(MergePoolTest, FailureLeavesTheOldPoolInPlace) {
  struct Case {
    const char* what;
    std::function<void(FaultyFileSystem&)> fault;
  } cases[] = {
      {"disk full", [](FaultyFileSystem& f) { f.FailWritesAfter("POOL.TXT", 20); }},
      {"close fails", [](FaultyFileSystem& f) { f.FailClose("POOL.TXT"); }},
      // Every write went well, but the disk reports an error on the flush.
      {"flush fails", [](FaultyFileSystem& f) { f.FailFlush(".POOL.TXT."); }},
      {"pool cannot be created", [](FaultyFileSystem& f) { f.FailOpen("POOL.TXT"); }},
      // The new pool is written under ".POOL.TXT.tessaron-<pid>.tmp".
      {"new pool cannot be created", [](FaultyFileSystem& f) { f.FailOpen(".POOL.TXT."); }},
      {"backup cannot be made", [](FaultyFileSystem& f) { f.FailRename("POOL.BAK"); }},
      {"new pool cannot be put in place", [](FaultyFileSystem& f) { f.FailRename(".POOL.TXT."); }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    RealFileSystem real;
    FaultyFileSystem files(real);
    c.fault(files);
    dir.Write("POOL.TXT", oldPool_);
    EXPECT_FALSE(MergePool(section_, dir.Path("POOL.TXT"), entries_, kListDate, files)) << c.what;
    EXPECT_EQ(dir.Read("POOL.TXT"), oldPool_) << c.what;
    EXPECT_TRUE(real.ListHiddenFiles(dir.path()).empty()) << c.what;
  }
}

// A name that is only the beginning of another names a different file.
TEST_F(MergePoolTest, ComparesWholeNames) {
  dir_.Write("POOL.TXT", CrLf({"FOO.Z A compressed tool of old", "FOO.ZIP\tFoo"}));
  entries_ = {"FOO.ZIP\tA tool"};
  section_.DescNode.reset();
  ASSERT_TRUE(Merge());
  EXPECT_EQ(dir_.Read("POOL.TXT"), CrLf({"FOO.Z A compressed tool of old", "FOO.ZIP\tA tool"}));
}

// A name with blanks (a long name from another board's list) ends at its tab,
// which the merge keeps; other names get the blank as always.
TEST_F(MergePoolTest, NamesWithBlanksEndAtTheirTab) {
  dir_.Write("POOL.TXT", CrLf({"A B.ZIP\tKept with its tab", "B.ZIP\tGets a blank",
                               "MY FILE.ZIP\tOld", "MY.ZIP Short"}));
  entries_ = {"MY FILE.ZIP\tA longer one", "MY FILE.ZIPX\tOther"};
  section_.DescNode.reset();
  ASSERT_TRUE(Merge());
  EXPECT_EQ(dir_.Read("POOL.TXT"),
            CrLf({"A B.ZIP\tKept with its tab", "B.ZIP Gets a blank", "MY FILE.ZIP\tA longer one",
                  "MY FILE.ZIPX\tOther", "MY.ZIP Short"}));
}

// The old pool is copied in runs of its own bytes where a line stays as it
// is; every other line comes out as reading and writing it line by line
// gives: CR LF after a bare LF and after a last line without a line end, the
// text of a line cut at a NUL, the Ctrl-Z at the end dropped, a lone CR kept.
TEST_F(MergePoolTest, OldLinesComeOutAsReadingAndWritingThemGives) {
  using std::string_literals::operator""s;
  dir_.Write("POOL.TXT", "AAA.ZIP\tLF only\n"
                         "\t01.01.25 2:240/9\n"
                         "BBB.ZIP\tcut\0hidden\r\n"
                         "CCC.ZIP\r\n"
                         "\r\n"
                         "DDD.ZIP\tone\rtwo\r\n"
                         "MMM.ZIP\tmerged old\r\n"
                         "\t01.01.25 2:240/5\r\n"
                         "\t01.01.25 2:240/9\r\n"
                         "ZZZ.ZIP\tafter all new\r\n"
                         "\t01.01.25 2:240/5\r\n"
                         "ZZZ2.ZIP no end\x1A"s);
  entries_ = {"BBC.ZIP\tinserted", "MMM.ZIP\tmerged newer"};
  ASSERT_TRUE(Merge());
  EXPECT_EQ(dir_.Read("POOL.TXT"), "AAA.ZIP LF only\r\n"
                                   "\t01.01.25 2:240/9\r\n"
                                   "BBB.ZIP cut\r\n"
                                   "BBC.ZIP\tinserted\r\n"
                                   "\t02.01.26 2:240/5\r\n"
                                   "DDD.ZIP one\rtwo\r\n"
                                   "MMM.ZIP\tmerged newer\r\n"
                                   "\t02.01.26 2:240/5\r\n"
                                   "\t01.01.25 2:240/9\r\n"
                                   "ZZZ.ZIP\tafter all new\r\n"
                                   "\t01.01.25 2:240/5\r\n"
                                   "ZZZ2.ZIP no end\r\n");
}

TEST_F(MergePoolTest, FailureWithoutAPoolLeavesNoPool) {
  files_.FailWritesAfter("POOL.TXT", 10);
  EXPECT_FALSE(Merge());
  EXPECT_FALSE(dir_.Exists("POOL.TXT"));
  EXPECT_FALSE(dir_.Exists("POOL.BAK"));
}

TEST_F(MergePoolTest, RefusesAPoolThatWouldBeItsOwnBackup) {
  dir_.Write("DESC.BAK", oldPool_);
  EXPECT_FALSE(Merge("DESC.BAK"));
  EXPECT_EQ(dir_.Read("DESC.BAK"), oldPool_);
}

// Merging 16,000 new entries into a pool of 200,000 lines reads the foreign
// list and the old pool once each and writes the new pool once: nothing is
// read again per entry. Its time against reading the inputs and writing a file
// of the new pool's size is measured in bench/ (BM_MergePool beside
// BM_MergePool_CopyFloor, and the POOL job against its floor).
// The new pool is on the disk before it takes the pool's name: a crash right
// after the rename never leaves a pool whose lines were still in memory.
TEST(PoolMergeFlushTest, TheNewPoolIsFlushedBeforeItTakesThePoolsName) {
  TempDir dir;
  dir.Write("POOL.TXT", CrLf({"FOO.ZIP A tool"}));
  SectionRecord section;
  section.DescNode = std::make_shared<std::string>("2:240/5");
  RecordingFileSystem files;
  ASSERT_TRUE(MergePool(section, dir.Path("POOL.TXT"), {"BAR.ZIP\tA game"}, kListDate, files));
  size_t flushed = SIZE_MAX, renamed = SIZE_MAX;
  for (size_t i = 0; i < files.calls().size(); ++i) {
    const auto& record = files.calls()[i];
    if (record.path.find("POOL.TXT.tessaron-") == std::string::npos) continue;
    if (record.call == Call::kFlush && flushed == SIZE_MAX) flushed = i;
    if (record.call == Call::kRename) renamed = i;
  }
  ASSERT_NE(renamed, SIZE_MAX);
  EXPECT_LT(flushed, renamed);
  EXPECT_EQ(dir.Read("POOL.TXT"), CrLf({"BAR.ZIP\tA game", "\t02.01.26 2:240/5", "FOO.ZIP A tool"}));
}

TEST(PoolMergeCountTest, ReadsEachInputOnceAndWritesThePoolOnce) {
  TempDir dir;
  std::string pool;
  for (unsigned i = 0; i < 100000; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "F%06u.ZIP Description of file number %u, a fine tool\r\n",
                  i * 2, i);
    pool += line;
    pool += "\t01.12.25 2:240/5\r\n";
  }
  std::string list;
  for (unsigned i = 0; i < 16000; ++i) {
    char line[96];
    // Half of them new names between the old ones, half of them old names.
    std::snprintf(line, sizeof line, "F%06u.ZIP  123K  01-02-26  Better description of file %u\r\n",
                  i * 12 + (i % 2), i);
    list += line;
  }
  dir.Write("POOL.TXT", pool);
  dir.Write("LIST.TXT", list);

  SectionRecord section;
  section.name = std::make_shared<std::string>(dir.Path("LIST.TXT"));
  section.lineTemplates = {"^n ^s ^d ^w"};
  section.DescPool = std::make_shared<std::string>(dir.Path("POOL.TXT"));
  section.DescNode = std::make_shared<std::string>("2:240/5");
  RecordingFileSystem files;
  ScanForeignList(section, files);

  const std::string merged = dir.Read("POOL.TXT");
  ASSERT_GT(merged.size(), pool.size());
  EXPECT_EQ(dir.Read("POOL.BAK"), pool);
  EXPECT_EQ(files.Count(Call::kRead), 2u);
  EXPECT_EQ(files.BytesRead("LIST.TXT"), list.size());
  EXPECT_EQ(files.BytesRead("POOL."), pool.size());
  EXPECT_EQ(files.Count(Call::kWrite), 1u);
  EXPECT_EQ(files.BytesWritten("POOL.TXT"), merged.size());
}

}  // namespace
}  // namespace tessaron
