#include "platform/folded_directory_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/real_file_system.h"
#include "support/recording_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using std::chrono::hours;
using testing_support::Call;
using testing_support::RecordingFileSystem;
using testing_support::TempDir;
using Kind = DirectoryEvent::Kind;

// Events are handed in by the test; folders are watched unless refused.
class FakeWatcher : public DirectoryWatcher {
 public:
  int Watch(const char* directory) override {
    ++watchCalls;
    if (refuse) return -1;
    const auto known = watches.find(directory);
    if (known != watches.end()) return known->second;
    return watches[directory] = nextWatch++;
  }
  void Unwatch(int watch) override {
    for (auto it = watches.begin(); it != watches.end(); ++it) {
      if (it->second == watch) {
        watches.erase(it);
        return;
      }
    }
  }
  bool Drain(std::vector<DirectoryEvent>* events) override {
    if (failDrain) return false;
    events->insert(events->end(), waiting.begin(), waiting.end());
    waiting.clear();
    return true;
  }
  // An event of the only watched folder (or of none).
  void Push(Kind kind, std::string name = {}) {
    const int watch = kind == Kind::kOverflow || watches.empty() ? -1 : watches.begin()->second;
    waiting.push_back({kind, watch, std::move(name)});
  }

  std::map<std::string, int> watches;  // directory -> watch
  std::vector<DirectoryEvent> waiting;
  int nextWatch = 1;
  int watchCalls = 0;
  bool refuse = false;
  bool failDrain = false;
};

// A cache over a scratch folder `sub/` whose listings all fall in the clock
// tick of their folder's last change (ticks of a day), counting its readings.
struct WatchedCache {
  WatchedCache() {
    dir.Write("sub/One.txt", "1");
    auto owned = std::make_unique<FakeWatcher>();
    watcher = owned.get();
    cache = std::make_unique<FoldedDirectoryCache>(
        [this](const char* directory, std::vector<std::string>* names) {
          ++reads;
          return ReadDirectoryNames(directory, names);
        },
        std::move(owned));
    cache->SetGranularity(hours(24), hours(24));
    cache->SetNamesBeforeWatch(0);  // watched at the first reading in the tick
  }
  std::string Find(std::string_view name) { return cache->FindFolded(dir.Path("sub/"), name); }

  TempDir dir;
  FakeWatcher* watcher = nullptr;
  std::unique_ptr<FoldedDirectoryCache> cache;
  int reads = 0;
};

TEST(FoldedDirectoryCacheTest, EventsKeepAWatchedListingCurrentWithoutReadingIt) {
  WatchedCache fixture;
  EXPECT_EQ(fixture.Find("ONE.TXT"), "One.txt");
  EXPECT_EQ(fixture.reads, 1);
  ASSERT_EQ(fixture.watcher->watches.size(), 1u);

  fixture.dir.Write("sub/Two.txt", "2");
  fixture.watcher->Push(Kind::kAdded, "Two.txt");
  ASSERT_EQ(unlink(fixture.dir.Path("sub/One.txt").c_str()), 0);
  fixture.watcher->Push(Kind::kRemoved, "One.txt");
  EXPECT_EQ(fixture.Find("two.txt"), "Two.txt");
  EXPECT_EQ(fixture.Find("ONE.TXT"), "");

  // Our own change, reported and then arriving as events as well.
  const std::string sub = fixture.dir.Path("sub/");
  ASSERT_TRUE(fixture.cache->BeforeChange(sub));
  fixture.dir.Write("sub/one.txt", "1");
  fixture.cache->AfterChange(sub, true, "one.txt", {});
  fixture.watcher->Push(Kind::kAdded, "one.txt");
  fixture.watcher->Push(Kind::kAdded, "one.txt");
  fixture.dir.Write("sub/ONE.txt", "1");
  fixture.watcher->Push(Kind::kAdded, "ONE.txt");
  EXPECT_EQ(fixture.Find("One.Txt"), "ONE.txt");  // the first in byte order
  ASSERT_EQ(unlink(fixture.dir.Path("sub/ONE.txt").c_str()), 0);
  fixture.watcher->Push(Kind::kRemoved, "ONE.txt");
  EXPECT_EQ(fixture.Find("One.Txt"), "one.txt");
  EXPECT_EQ(fixture.reads, 1);
}

// Whenever events may be missing, the folder is read anew; a queue that cannot
// be read at all ends the watching, and the clock rule reads it every time.
TEST(FoldedDirectoryCacheTest, LostEventsMakeTheNextLookupReadTheFolder) {
  struct Case {
    const char* what;
    Kind kind;
    bool failDrain;
    int readsAfterThreeLookups;
  };
  for (const Case& c : {Case{"overflow", Kind::kOverflow, false, 2},
                        Case{"folder gone", Kind::kGone, false, 2},
                        Case{"unreadable queue", Kind::kOverflow, true, 3}}) {
    SCOPED_TRACE(c.what);
    WatchedCache fixture;
    EXPECT_EQ(fixture.Find("ONE.TXT"), "One.txt");
    fixture.dir.Write("sub/New.txt", "created while events were lost");
    if (c.failDrain) {
      fixture.watcher->failDrain = true;
    } else {
      fixture.watcher->Push(c.kind);
    }
    EXPECT_EQ(fixture.Find("NEW.TXT"), "New.txt");
    EXPECT_EQ(fixture.Find("ONE.TXT"), "One.txt");
    EXPECT_EQ(fixture.reads, c.readsAfterThreeLookups);
  }
}

TEST(FoldedDirectoryCacheTest, AFolderThatIsNotWatchedKeepsTheClockRule) {
  WatchedCache fixture;
  fixture.watcher->refuse = true;
  EXPECT_EQ(fixture.Find("ONE.TXT"), "One.txt");
  fixture.dir.Write("sub/New.txt", "no event tells of this");
  EXPECT_EQ(fixture.Find("NEW.TXT"), "New.txt");
  EXPECT_EQ(fixture.reads, 2);
}

// With every watch taken, a folder that needs one takes the watch of the
// folder looked up least recently; that folder keeps the clock rule, so a
// change no event tells of is still found there.
TEST(FoldedDirectoryCacheTest, TheFolderLookedUpLeastRecentlyGivesUpItsWatch) {
  WatchedCache fixture;
  const auto other = [&](size_t i) { return fixture.dir.Path("other" + std::to_string(i) + "/"); };
  for (size_t i = 0; i < FoldedDirectoryCache::kMostWatches; ++i) {
    fixture.dir.MakeDir("other" + std::to_string(i));
    fixture.cache->FindFolded(other(i), "X");
  }
  ASSERT_EQ(fixture.watcher->watches.size(), FoldedDirectoryCache::kMostWatches);
  fixture.cache->FindFolded(other(0), "X");  // other1 is now the least recent

  EXPECT_EQ(fixture.Find("ONE.TXT"), "One.txt");
  EXPECT_EQ(fixture.watcher->watches.size(), FoldedDirectoryCache::kMostWatches);
  EXPECT_EQ(fixture.watcher->watches.count(fixture.dir.Path("sub/")), 1u);
  EXPECT_EQ(fixture.watcher->watches.count(other(1)), 0u);
  EXPECT_EQ(fixture.watcher->watches.count(other(0)), 1u);

  // The new watch keeps sub's listing without reading it again...
  fixture.reads = 0;
  fixture.dir.Write("sub/Two.txt", "2");
  fixture.watcher->waiting.push_back(
      {Kind::kAdded, fixture.watcher->watches[fixture.dir.Path("sub/")], "Two.txt"});
  EXPECT_EQ(fixture.Find("TWO.TXT"), "Two.txt");
  EXPECT_EQ(fixture.reads, 0);
  // ...and other1, unwatched now, is read anew and shows what no event told.
  fixture.dir.Write("other1/Late.txt", "no event tells of this");
  EXPECT_EQ(fixture.cache->FindFolded(other(1), "LATE.TXT"), "Late.txt");
  EXPECT_EQ(fixture.reads, 1);
}

// A watch costs the process a few milliseconds when it ends, so a folder is
// read again while that is cheaper, and watched once its readings within the
// tick have cost as much.
TEST(FoldedDirectoryCacheTest, AFolderIsWatchedOnceItsReadingsCostAsMuchAsAWatch) {
  WatchedCache fixture;
  // Each reading gives ".", ".." and One.txt: two readings stay below.
  fixture.cache->SetNamesBeforeWatch(2 * (FoldedDirectoryCache::kReadingCost + 3));
  EXPECT_EQ(fixture.Find("ONE.TXT"), "One.txt");
  EXPECT_EQ(fixture.Find("ONE.TXT"), "One.txt");
  EXPECT_TRUE(fixture.watcher->watches.empty());
  EXPECT_EQ(fixture.reads, 2);
  EXPECT_EQ(fixture.Find("ONE.TXT"), "One.txt");  // two readings' worth: now watched
  EXPECT_EQ(fixture.watcher->watches.size(), 1u);
  EXPECT_EQ(fixture.Find("ONE.TXT"), "One.txt");
  EXPECT_EQ(fixture.reads, 3);
}

// A reading of a large folder can outlast the clock tick: it counts toward
// the watch all the same, or a folder changed between every two lookups would
// be read again for ever.
TEST(FoldedDirectoryCacheTest, AReadingThatOutlastsTheTickCountsTowardTheWatch) {
  WatchedCache fixture;  // for its folder
  int reads = 0;
  auto owned = std::make_unique<FakeWatcher>();
  FakeWatcher* watcher = owned.get();
  FoldedDirectoryCache cache(
      [&reads](const char* directory, std::vector<std::string>* names) {
        ++reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        return ReadDirectoryNames(directory, names);
      },
      std::move(owned));
  cache.SetGranularity(std::chrono::nanoseconds(0), std::chrono::milliseconds(40));
  cache.SetNamesBeforeWatch(2 * (FoldedDirectoryCache::kReadingCost + 3));
  const std::string sub = fixture.dir.Path("sub/");
  for (int i = 0; i < 3; ++i) {
    fixture.dir.Write("sub/Changed" + std::to_string(i) + ".txt", "a change just now");
    EXPECT_EQ(cache.FindFolded(sub, "ONE.TXT"), "One.txt");
  }
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(watcher->watches.size(), 1u);
}

TEST(FoldedDirectoryCacheTest, AWatchedPathThatNamesAnotherFolderIsReadAgain) {
  WatchedCache fixture;
  EXPECT_EQ(fixture.Find("ONE.TXT"), "One.txt");
  ASSERT_EQ(rename(fixture.dir.Path("sub").c_str(), fixture.dir.Path("old").c_str()), 0);
  fixture.dir.Write("sub/Fresh.txt", "in a new folder of the same name");
  EXPECT_EQ(fixture.Find("FRESH.TXT"), "Fresh.txt");
  EXPECT_EQ(fixture.Find("ONE.TXT"), "");
  EXPECT_EQ(fixture.reads, 2);
  EXPECT_EQ(fixture.watcher->watchCalls, 2);  // the old watch ended, a new one began
}

TEST(FoldedDirectoryCacheTest, ForgetAllReadsAWatchedFolderOnceMore) {
  WatchedCache fixture;
  EXPECT_EQ(fixture.Find("ONE.TXT"), "One.txt");
  fixture.cache->ForgetAll();
  fixture.dir.Write("sub/Two.txt", "2");  // no event: only the reading shows it
  EXPECT_EQ(fixture.Find("TWO.TXT"), "Two.txt");
  EXPECT_EQ(fixture.Find("ONE.TXT"), "One.txt");
  EXPECT_EQ(fixture.reads, 2);
  EXPECT_EQ(fixture.watcher->watchCalls, 1);
}

TEST(LocalFileSystemTypeTest, OnlyFileSystemsWhoseChangesThisKernelSeesAreLocal) {
  struct Case {
    long type;
    bool local;
  };
  for (const Case& c : {Case{0xEF53, true}, Case{0x01021994, true}, Case{0x58465342, true},
                        Case{0x9123683E, true}, Case{0x794C7630, true},
                        Case{0x6969, false} /* nfs */, Case{0xFF534D42, false} /* cifs */,
                        Case{0xFE534D42, false} /* smb2 */, Case{0x65735546, false} /* fuse */,
                        Case{0x01021997, false} /* 9p */}) {
    EXPECT_EQ(LocalFileSystemType(c.type), c.local) << std::hex << c.type;
  }
}

// The kernel's own watch, through the real file system, with every folder
// stamped in one clock tick (ticks of a day): only the events can tell.
class InotifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MakeDirectoryWatcher() || !OnLocalFileSystem(dir.path().c_str())) {
      GTEST_SKIP() << "no directory watch for " << dir.path();
    }
    files.real()->SetClockGranularity(hours(24), hours(24));
    files.real()->SetNamesBeforeWatch(0);
  }
  TempDir dir;
  RecordingFileSystem files;
};

TEST_F(InotifyTest, FilesCreatedOneAfterAnotherReadTheirFolderAFewTimes) {
  dir.MakeDir("LISTS");
  char temporary[40];
  char name[40];
  for (int i = 0; i < 1000; ++i) {
    std::snprintf(temporary, sizeof temporary, "lists\\AREA%04d.$$$", i);
    std::snprintf(name, sizeof name, "lists\\AREA%04d.LST", i);
    auto sink = files.OpenForWriting(dir.Path(temporary), WriteMode::kTruncate);
    ASSERT_TRUE(sink);
    ASSERT_TRUE(sink->Close());
    ASSERT_TRUE(files.Rename(dir.Path(temporary), dir.Path(name)));
  }
  ASSERT_TRUE(dir.Exists("LISTS/AREA0999.LST"));
  EXPECT_FALSE(dir.Exists("LISTS/AREA0999.$$$"));
  EXPECT_LE(files.Count(Call::kFold, "LISTS"), 3u);
  EXPECT_EQ(files.ExistingName(dir.Path("LISTS/area0500.lst")), dir.Path("LISTS/AREA0500.LST"));
}

TEST_F(InotifyTest, ANameAnotherProcessCreatesRightAfterOurChangeIsFound) {
  dir.MakeDir("sub");
  auto sink = files.OpenForWriting(dir.Path("SUB/Mine.txt"), WriteMode::kTruncate);
  ASSERT_TRUE(sink);
  ASSERT_TRUE(sink->Close());
  const size_t reads = files.Count(Call::kFold, "sub");
  for (const char* other : {"sub/MINE.TXT", "sub/Other.txt"}) {
    const int fd = ::open(dir.Path(other).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  EXPECT_EQ(files.ExistingName(dir.Path("SUB/mine.txt")), dir.Path("SUB/MINE.TXT"));
  EXPECT_EQ(files.ExistingName(dir.Path("SUB/OTHER.TXT")), dir.Path("SUB/Other.txt"));
  EXPECT_EQ(files.Count(Call::kFold, "sub"), reads);  // told by the events, not read
}

}  // namespace
}  // namespace tessaron
