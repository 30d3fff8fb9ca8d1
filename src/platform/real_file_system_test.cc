#include "platform/real_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "support/recording_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::Call;
using testing_support::RecordingFileSystem;
using testing_support::TempDir;

std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::vector<std::string> Names(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const DirEntry& entry : entries) names.push_back(entry.name);
  return names;
}

// 2024-03-05 07:04:10 UTC.
constexpr std::time_t kMarch5 = 1709622250;

TEST(MapPathTest, TurnsBackslashesIntoSlashes) {
  TempDir dir;
  dir.Write("sub/files.bbs", "x");
  EXPECT_EQ(MapPath(Backslashed(dir.Path("sub/files.bbs"))), dir.Path("sub/files.bbs"));
}

TEST(MapPathTest, FindsDirectoriesAndFilesIgnoringCase) {
  TempDir dir;
  dir.Write("Areas/Utils/files.bbs", "x");
  EXPECT_EQ(MapPath(dir.Path("AREAS\\utils\\FILES.BBS")), dir.Path("Areas/Utils/files.bbs"));
  EXPECT_EQ(MapPath(dir.Path("areas/UTILS/")), dir.Path("Areas/Utils/"));
}

TEST(MapPathTest, ExactSpellingWinsOverAFoldedMatch) {
  TempDir dir;
  dir.Write("a/files.bbs", "lower");
  dir.Write("a/FILES.BBS", "upper");
  dir.Write("a/Files.Bbs", "mixed");
  EXPECT_EQ(MapPath(dir.Path("a/files.bbs")), dir.Path("a/files.bbs"));
  EXPECT_EQ(MapPath(dir.Path("a/Files.Bbs")), dir.Path("a/Files.Bbs"));
  // No exact spelling: of the folded matches the first in byte order.
  EXPECT_EQ(MapPath(dir.Path("a/fILES.bbs")), dir.Path("a/FILES.BBS"));
}

TEST(MapPathTest, MissingPathStaysAsWritten) {
  TempDir dir;
  dir.MakeDir("sub");
  // The directory is found; the new file keeps its spelling.
  EXPECT_EQ(MapPath(dir.Path("SUB\\New.Txt")), dir.Path("sub/New.Txt"));
  // Nothing below a missing directory is looked up.
  EXPECT_EQ(MapPath(dir.Path("NoDir\\Sub\\X.TXT")), dir.Path("NoDir/Sub/X.TXT"));
}

TEST(RealFileSystemTest, CreatingAFileWhoseFoldedNameExistsWritesTheExistingOne) {
  TempDir dir;
  dir.Write("area/files.bbs", "old\r\n");
  RealFileSystem files;
  auto sink = files.OpenForWriting(dir.Path("AREA\\FILES.BBS"), WriteMode::kTruncate);
  ASSERT_TRUE(sink);
  ASSERT_TRUE(sink->Write("new\r\n", 5));
  ASSERT_TRUE(sink->Close());
  EXPECT_EQ(dir.Read("area/files.bbs"), "new\r\n");
  EXPECT_FALSE(dir.Exists("area/FILES.BBS"));
  EXPECT_FALSE(dir.Exists("AREA"));
}

TEST(RealFileSystemTest, ExistingNameTakesTheSpellingOnDisk) {
  TempDir dir;
  dir.Write("Area/Files.Bbs", "x");
  RealFileSystem files;
  EXPECT_EQ(files.ExistingName(dir.Path("AREA\\FILES.BBS")), dir.Path("AREA\\Files.Bbs"));
  EXPECT_EQ(files.ExistingName(dir.Path("area/new.bbs")), dir.Path("area/new.bbs"));
}

TEST(RealFileSystemTest, KeptListingsSeeWhatOtherProcessesChange) {
  TempDir dir;
  dir.MakeDir("sub");
  RealFileSystem files;
  FileStatus status;
  EXPECT_FALSE(files.QueryFileStatus(dir.Path("SUB\\NEW.TXT"), &status));  // lists sub

  // Another process creates the file in other letter case.
  const int fd = open(dir.Path("sub/new.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(files.ExistingName(dir.Path("SUB\\New.Txt")), dir.Path("SUB\\new.txt"));
  auto sink = files.OpenForWriting(dir.Path("sub/NEW.TXT"), WriteMode::kTruncate);
  ASSERT_TRUE(sink);
  ASSERT_TRUE(sink->Close());
  EXPECT_FALSE(dir.Exists("sub/NEW.TXT"));

  // ...and then renames it.
  ASSERT_EQ(rename(dir.Path("sub/new.txt").c_str(), dir.Path("sub/Other.txt").c_str()), 0);
  EXPECT_FALSE(files.QueryFileStatus(dir.Path("sub/NEW.TXT"), &status));
  EXPECT_EQ(files.ExistingName(dir.Path("sub/OTHER.TXT")), dir.Path("sub/Other.txt"));
}

TEST(RealFileSystemTest, CreatingManyFilesInOneFolderReadsItOnce) {
  TempDir dir;
  dir.MakeDir("LISTS");
  RecordingFileSystem files;  // records the folder readings as kFold
  // Folder stamps to the nanosecond, trusted at once (kernels from 6.13 give
  // such stamps); with stamps per clock tick see the test below.
  files.real()->SetClockGranularity(std::chrono::nanoseconds(0), std::chrono::nanoseconds(0));
  char name[32];
  for (int i = 0; i < 300; ++i) {
    std::snprintf(name, sizeof name, "lists\\AREA%04d.LST", i);
    auto sink = files.OpenForWriting(dir.Path(name), WriteMode::kTruncate);
    ASSERT_TRUE(sink);
    ASSERT_TRUE(sink->Close());
  }
  // One read of the board folder (for "lists") and one of LISTS.
  EXPECT_LE(files.Count(Call::kFold), 2u);
  ASSERT_TRUE(dir.Exists("LISTS/AREA0299.LST"));
  EXPECT_FALSE(dir.Exists("lists"));

  // Our own changes keep the listing right without reading it again.
  EXPECT_EQ(files.ExistingName(dir.Path("LISTS\\area0007.lst")), dir.Path("LISTS\\AREA0007.LST"));
  ASSERT_TRUE(files.Rename(dir.Path("LISTS/AREA0007.LST"), dir.Path("LISTS/Seven.Lst")));
  ASSERT_TRUE(files.Remove(dir.Path("LISTS/area0008.lst")));
  ASSERT_EQ(files.CopyFile(dir.Path("LISTS/AREA0009.LST"), dir.Path("LISTS/Nine.Lst")).error, 0);
  FileStatus status;
  EXPECT_FALSE(files.QueryFileStatus(dir.Path("LISTS/area0007.lst"), &status));
  EXPECT_FALSE(files.QueryFileStatus(dir.Path("LISTS/area0008.lst"), &status));
  EXPECT_EQ(files.ExistingName(dir.Path("LISTS/SEVEN.LST")), dir.Path("LISTS/Seven.Lst"));
  EXPECT_EQ(files.ExistingName(dir.Path("LISTS/NINE.LST")), dir.Path("LISTS/Nine.Lst"));
  EXPECT_LE(files.Count(Call::kFold), 2u);
}

// A kernel that stamps folders per clock tick: a file another program creates
// in the tick of our own last change leaves the folder's stamp as it was.
TEST(RealFileSystemTest, AFolderChangedWithinTheClockTickIsReadAgain) {
  using std::chrono::hours;
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  for (const bool rule : {false, true}) {
    SCOPED_TRACE(rule ? "with the rule" : "trusting the stamp");
    TempDir dir;
    dir.MakeDir("sub");
    RealFileSystem files;
    // Ticks of a day: everything the test does falls in one tick.
    files.SetClockGranularity(hours(24), rule ? hours(24) : nanoseconds(0));
    ASSERT_TRUE(files.OpenForWriting(dir.Path("SUB/Mine.txt"), WriteMode::kTruncate));
    dir.Write("sub/Other.txt", "written by another program");
    const std::string found = files.ExistingName(dir.Path("sub/OTHER.TXT"));
    EXPECT_EQ(found, dir.Path(rule ? "sub/Other.txt" : "sub/OTHER.TXT"));
  }

  // Once the tick has passed, a listing read is trusted: read once, then kept.
  TempDir dir;
  dir.Write("sub/One.txt", "1");
  dir.Write("sub/Two.txt", "2");
  RecordingFileSystem files;
  files.real()->SetClockGranularity(milliseconds(20), milliseconds(20));
  std::this_thread::sleep_for(milliseconds(60));
  EXPECT_EQ(files.ExistingName(dir.Path("sub/ONE.TXT")), dir.Path("sub/One.txt"));
  EXPECT_EQ(files.ExistingName(dir.Path("sub/TWO.TXT")), dir.Path("sub/Two.txt"));
  EXPECT_EQ(files.Count(Call::kFold), 1u);
  // Another program ran: the folder is read anew.
  files.OtherProgramRan();
  EXPECT_EQ(files.ExistingName(dir.Path("sub/ONE.TXT")), dir.Path("sub/One.txt"));
  EXPECT_EQ(files.Count(Call::kFold), 2u);
}

TEST(RealFileSystemTest, OpenDenyingWritersFailsWhileAnotherHoldsAnExclusiveLock) {
  TempDir dir;
  dir.Write("AREA.DAT", "data");
  RealFileSystem files;
  const int holder = open(dir.Path("AREA.DAT").c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  EXPECT_FALSE(files.OpenForReading(dir.Path("AREA.DAT"), true));
  EXPECT_TRUE(files.OpenForReading(dir.Path("AREA.DAT"), false));  // plain reading is not locked
  ASSERT_EQ(flock(holder, LOCK_UN), 0);
  auto source = files.OpenForReading(dir.Path("area.dat"), true);
  ASSERT_TRUE(source);
  char buffer[8];
  EXPECT_EQ(source->Read(buffer, sizeof buffer), 4);
  close(holder);
}

TEST(RealFileSystemTest, OpenForReadingRefusesMissingFilesAndDirectories) {
  TempDir dir;
  dir.MakeDir("sub");
  RealFileSystem files;
  EXPECT_FALSE(files.OpenForReading(dir.Path("missing.txt"), false));
  EXPECT_FALSE(files.OpenForReading(dir.Path("sub"), false));
}

TEST(ScanDirectoryTest, ListsRegularFilesInSharedCompareOrder) {
  TempDir dir;
  dir.Write("area/b.zip", "bb");
  dir.Write("area/A.ZIP", "a");
  dir.Write("area/_readme", "r");
  dir.Write("area/.hidden", "h");
  dir.Write("area/sub/inner.zip", "i");
  dir.Write("target.zip", "12345");
  ASSERT_EQ(symlink(dir.Path("target.zip").c_str(), dir.Path("area/link.zip").c_str()), 0);
  ASSERT_EQ(symlink(dir.Path("gone.zip").c_str(), dir.Path("area/dead.zip").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.Path("area/pipe").c_str(), 0644), 0);

  RealFileSystem files;
  std::vector<DirEntry> entries;
  ASSERT_TRUE(files.ScanDirectory(Backslashed(dir.Path("AREA\\")), &entries));
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"_readme", "A.ZIP", "b.zip", "link.zip"}));
  // A symbolic link counts as the file it points to.
  EXPECT_EQ(entries[3].size, 5u);
  EXPECT_EQ(entries[3].nameLength, 8u);
}

// No capacity: a folder of more files than the old scan held (512) yields
// every one of them, in name order.
TEST(ScanDirectoryTest, ReturnsEveryFileInNameOrder) {
  TempDir dir;
  std::vector<std::string> expected;
  for (int i = 600; i >= 1; --i) dir.Write("area/F" + std::to_string(1000 + i), "x");
  for (int i = 1; i <= 600; ++i) expected.push_back("F" + std::to_string(1000 + i));
  RealFileSystem files;
  std::vector<DirEntry> entries;
  ASSERT_TRUE(files.ScanDirectory(dir.Path("area"), &entries));
  EXPECT_EQ(Names(entries), expected);
}

// A file over 4 GB (a DVD image) keeps its size; the old 32-bit field held it
// at 4,294,967,295. The file is sparse, so it takes no room on the disk.
TEST(ScanDirectoryTest, SizesBeyondFourGigabytesAreKept) {
  TempDir dir;
  dir.Write("area/dvd.iso", "");
  constexpr uint64_t kSize = 5'000'000'000ULL;
  ASSERT_EQ(truncate(dir.Path("area/dvd.iso").c_str(), static_cast<off_t>(kSize)), 0);
  RealFileSystem files;
  std::vector<DirEntry> entries;
  ASSERT_TRUE(files.ScanDirectory(dir.Path("area"), &entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].size, kSize);
  FileStatus status;
  ASSERT_TRUE(files.QueryFileStatus(dir.Path("area/dvd.iso"), &status));
  EXPECT_EQ(status.size, kSize);
}

TEST(ScanDirectoryTest, FailsWithoutARegularFile) {
  TempDir dir;
  dir.MakeDir("empty");
  dir.Write("only-hidden/.x", "x");
  dir.MakeDir("only-dirs/sub");
  RealFileSystem files;
  std::vector<DirEntry> entries;
  for (const char* name : {"empty", "only-hidden", "only-dirs", "missing"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(files.ScanDirectory(dir.Path(name), &entries));
    EXPECT_TRUE(entries.empty());
  }
}

TEST(QueryFileStatusTest, GivesLocalPackedDatesSizeAndAttributes) {
  TempDir dir;
  dir.WriteWithTime("UTILS.ZIP", "0123456789", kMarch5);
  RealFileSystem files;
  FileStatus status;
  ASSERT_TRUE(files.QueryFileStatus(dir.Path("utils.zip"), &status));
  EXPECT_EQ(status.writeDate, MakePackedDate(5, 3, 2024));
  EXPECT_EQ(status.writeTime, MakePackedTime(7, 4, 10));
  EXPECT_EQ(status.accessDate, MakePackedDate(5, 3, 2024));
  EXPECT_EQ(status.size, 10u);
  EXPECT_EQ(status.attributes, 0x20);

  // Dates are local time: five hours west of UTC the file was written at 02:04.
  const char* zone = std::getenv("TZ");
  const std::string saved = zone ? zone : "";
  setenv("TZ", "EST5", 1);
  tzset();
  const bool found = files.QueryFileStatus(dir.Path("UTILS.ZIP"), &status);
  setenv("TZ", saved.c_str(), 1);
  tzset();
  ASSERT_TRUE(found);
  EXPECT_EQ(status.writeDate, MakePackedDate(5, 3, 2024));
  EXPECT_EQ(status.writeTime, MakePackedTime(2, 4, 10));

  // The owner cannot write: read-only.
  ASSERT_EQ(chmod(dir.Path("UTILS.ZIP").c_str(), 0444), 0);
  ASSERT_TRUE(files.QueryFileStatus(dir.Path("UTILS.ZIP"), &status));
  EXPECT_EQ(status.attributes & 0x01, 0x01);
}

TEST(QueryFileStatusTest, TimesThatCannotBePackedAreZeroAndMissingPathsFail) {
  TempDir dir;
  dir.WriteWithTime("OLD.ZIP", "x", 86400 * 365);  // 1971
  RealFileSystem files;
  FileStatus status;
  ASSERT_TRUE(files.QueryFileStatus(dir.Path("OLD.ZIP"), &status));
  EXPECT_EQ(status.writeDate, 0);
  EXPECT_EQ(status.writeTime, 0);
  EXPECT_FALSE(files.QueryFileStatus(dir.Path("NONE.ZIP"), &status));
  EXPECT_FALSE(files.QueryFileStatus("", &status));
}

// Failures say why: a missing path apart from one that exists but cannot be
// used, with the system's words for the reason.
TEST(FileResultTest, FailuresTellMissingFromOtherReasons) {
  TempDir dir;
  dir.Write("A.ZIP", "a");
  dir.Write("B.ZIP", "b");
  RealFileSystem files;
  FileStatus status;
  struct Case {
    const char* what;
    FileResult result;
    bool missing;
    const char* reason;
  };
  const Case cases[] = {
      {"a missing file", files.QueryFileStatus(dir.Path("NONE.ZIP"), &status), true,
       "No such file or directory"},
      {"a file taken for a folder", files.QueryFileStatus(dir.Path("A.ZIP/X"), &status), true,
       "Not a directory"},
      {"a name too long for the system",
       files.QueryFileStatus(dir.Path(std::string(300, 'n')), &status), false,
       "File name too long"},
      {"a rename onto an existing file", files.RenameNew(dir.Path("A.ZIP"), dir.Path("B.ZIP")),
       false, "File exists"},
      {"removing a missing file", files.Remove(dir.Path("NONE.ZIP")), true,
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.result);
    EXPECT_EQ(c.result.missing(), c.missing);
    EXPECT_STREQ(c.result.reason(), c.reason);
  }
  const FileResult fine = files.QueryFileStatus(dir.Path("A.ZIP"), &status);
  EXPECT_TRUE(fine);
  EXPECT_STREQ(fine.reason(), "");
}

TEST(CopyFileTest, CopiesContentsModificationTimeAndPermissionBits) {
  TempDir dir;
  dir.WriteWithTime("from/UTILS.ZIP", std::string(200000, 'u'), kMarch5);
  dir.MakeDir("to");
  ASSERT_EQ(chmod(dir.Path("from/UTILS.ZIP").c_str(), 04750), 0);
  RealFileSystem files;
  ASSERT_EQ(files.CopyFile(dir.Path("FROM\\utils.zip"), dir.Path("TO\\UTILS.ZIP")).error, 0);
  EXPECT_EQ(dir.Read("to/UTILS.ZIP"), dir.Read("from/UTILS.ZIP"));
  struct stat st;
  ASSERT_EQ(stat(dir.Path("to/UTILS.ZIP").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, kMarch5);
  // The permission bits travel; a set-user-ID bit does not.
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_TRUE(dir.Exists("from/UTILS.ZIP"));
}

TEST(CopyFileTest, NeverOverwrites) {
  TempDir dir;
  dir.Write("a/UTILS.ZIP", "new");
  dir.Write("b/UTILS.ZIP", "old");
  dir.Write("c/utils.zip", "old");
  RealFileSystem files;
  EXPECT_EQ(files.CopyFile(dir.Path("a/UTILS.ZIP"), dir.Path("b/UTILS.ZIP")).error, EEXIST);
  EXPECT_EQ(dir.Read("b/UTILS.ZIP"), "old");
  // A target that exists in another letter case is the same file.
  EXPECT_EQ(files.CopyFile(dir.Path("a/UTILS.ZIP"), dir.Path("c/UTILS.ZIP")).error, EEXIST);
  EXPECT_EQ(dir.Read("c/utils.zip"), "old");
  EXPECT_FALSE(dir.Exists("c/UTILS.ZIP"));
}

TEST(CopyFileTest, MissingSourceFailsWithoutATarget) {
  TempDir dir;
  dir.MakeDir("sub");
  RealFileSystem files;
  EXPECT_EQ(files.CopyFile(dir.Path("NONE.ZIP"), dir.Path("COPY.ZIP")).error, ENOENT);
  EXPECT_EQ(files.CopyFile(dir.Path("sub"), dir.Path("COPY.ZIP")).error, EISDIR);
  EXPECT_FALSE(dir.Exists("COPY.ZIP"));
}

TEST(CopyFileTest, CopyThatFailsHalfwayLeavesNoPartialTarget) {
  TempDir dir;
  dir.Write("BIG.ZIP", std::string(100000, 'b'));
  // A child process whose files cannot grow past 1000 bytes: a full disk.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    RealFileSystem files;
    _exit(files.CopyFile(dir.Path("BIG.ZIP"), dir.Path("COPY.ZIP")).error);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), EFBIG);
  EXPECT_FALSE(dir.Exists("COPY.ZIP"));
  EXPECT_TRUE(dir.Exists("BIG.ZIP"));
}

}  // namespace
}  // namespace tessaron
