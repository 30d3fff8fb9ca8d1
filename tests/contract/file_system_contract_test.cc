// One table of what every FileSystem must do, run against the real file
// system (in a temporary directory) and the fuzz targets' in-memory one, so
// that the fuzzers exercise the code under the rules it meets on a real board.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "memory_file_system.h"
#include "platform/real_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::TempDir;

// A board under test: a file system and a root folder on it.
class Board {
 public:
  virtual ~Board() = default;
  // Each case reaches the file system only through this reference and Path, so the same checks run
  // unchanged on both boards.
  virtual FileSystem& files() = 0;
  // Turns a board-relative name into the path given to the file system: the real board roots it in
  // its TempDir, and the memory board puts "board/" in front.
  virtual std::string Path(std::string_view relative) const = 0;
  // Makes a folder (the in-memory one has folders only while they hold files).
  virtual void MakeDir(std::string_view relative) = 0;
  // Puts a file under exactly this spelling, past any mapping.
  virtual void PutRaw(std::string_view relative, std::string_view bytes) = 0;

  // Unlike PutRaw, this writes through the file system under test, so name lookup and the write
  // mode are part of what a case checks. An ASSERT_TRUE failure here returns only from this
  // helper, so the calling case is marked failed but keeps running.
  void Put(std::string_view relative, std::string_view bytes, WriteMode mode = WriteMode::kTruncate) {
    auto sink = files().OpenForWriting(Path(relative), mode);
    ASSERT_TRUE(sink) << relative;
    ASSERT_TRUE(sink->Write(bytes.data(), bytes.size()));
    ASSERT_TRUE(sink->Close());
  }
  // The whole file, or "<missing>".
  std::string Get(std::string_view relative) {
    auto source = files().OpenForReading(Path(relative), false);
    if (!source) return "<missing>";
    std::string bytes;
    // With a 7-byte buffer, the 13-byte file in the first case takes at least two reads, so a
    // source that gets partial reads wrong shows up as different bytes.
    char buffer[7];  // small: reads are in several pieces
    long n;
    while ((n = source->Read(buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
    // A negative count means a read error; the bytes read before it are dropped, so the case sees
    // "<error>" in place of partial content.
    return n < 0 ? "<error>" : bytes;
  }
  bool Has(std::string_view relative) {
    FileStatus status;
    // Existence here is just whether the status query succeeds; the status itself is thrown away.
    return files().QueryFileStatus(Path(relative), &status);
  }
  std::vector<std::string> Scan(std::string_view relative) {
    std::vector<DirEntry> entries;
    // The scan's own result is ignored here; the scan case checks directly that a failed scan
    // leaves a fresh vector empty.
    files().ScanDirectory(Path(relative), &entries);
    std::vector<std::string> names;
    for (const DirEntry& entry : entries) names.push_back(entry.name);
    return names;
  }
};

class RealBoard : public Board {
 public:
  FileSystem& files() override { return files_; }
  std::string Path(std::string_view relative) const override { return dir_.Path(relative); }
  void MakeDir(std::string_view relative) override { dir_.MakeDir(relative); }
  void PutRaw(std::string_view relative, std::string_view bytes) override {
    dir_.Write(relative, bytes);
  }

 private:
  // dir_ is declared before files_, so it is built first and destroyed last.
  TempDir dir_;
  RealFileSystem files_;
};

class MemoryBoard : public Board {
 public:
  FileSystem& files() override { return files_; }
  std::string Path(std::string_view relative) const override {
    // The relative part is kept exactly as written, backslashes and letter case included, so
    // folding them is left to the in-memory file system.
    return "board/" + std::string(relative);
  }
  // Cases still call MakeDir so that the real board has the folder; this board needs nothing.
  void MakeDir(std::string_view) override {}
  void PutRaw(std::string_view relative, std::string_view bytes) override {
    // Stores under the exact key, past the file system's name lookup, so names that differ only in
    // case can stand side by side, as the spelling cases need.
    files_.files[Path(relative)] = std::string(bytes);
  }

 private:
  fuzzing::MemoryFileSystem files_;
};

// A text for SCOPED_TRACE and a check that is given a board to work on.
struct ContractCase {
  const char* what;
  std::function<void(Board&)> check;
};

// RunContract gives each case a board of its own, so no case sees another case's files.
const ContractCase kCases[] = {
    {"a file reads back byte for byte, in pieces, with its size",
     [](Board& b) {
       // The length is given explicitly because the bytes hold a NUL, which would otherwise end
       // the string after "line\r\n".
       const std::string bytes("line\r\n\0\xff tail", 13);
       b.Put("A.TXT", bytes);
       EXPECT_EQ(b.Get("A.TXT"), bytes);
       FileStatus status;
       ASSERT_TRUE(b.files().QueryFileStatus(b.Path("A.TXT"), &status));
       EXPECT_EQ(status.size, 13u);
     }},
    {"a file read for an archive seeks like lseek",
     [](Board& b) {
       b.Put("A.ZIP", "0123456789");
       auto source = b.files().OpenForReading(b.Path("A.ZIP"), false);
       ASSERT_TRUE(source);
       char buffer[4];
       EXPECT_EQ(source->Size(), 10);
       EXPECT_EQ(source->Seek(0, SEEK_CUR), 0);
       // Seek returns the new offset: -3 from the end of 10 bytes gives 7, so the read of 4 that
       // follows gets only the 3 bytes "789".
       EXPECT_EQ(source->Seek(-3, SEEK_END), 7);
       ASSERT_EQ(source->Read(buffer, sizeof buffer), 3);
       EXPECT_EQ(std::string(buffer, 3), "789");
       EXPECT_EQ(source->Seek(2, SEEK_SET), 2);
       EXPECT_EQ(source->Seek(1, SEEK_CUR), 3);
       ASSERT_EQ(source->Read(buffer, 2), 2);
       EXPECT_EQ(std::string(buffer, 2), "34");
       // A negative target is refused with -1, while a target past the end is accepted and the
       // read there returns 0, as with lseek.
       EXPECT_EQ(source->Seek(-1, SEEK_SET), -1);
       EXPECT_EQ(source->Seek(20, SEEK_SET), 20);  // past the end: nothing to read there
       EXPECT_EQ(source->Read(buffer, sizeof buffer), 0);
     }},
    {"a missing file is missing to every call",
     [](Board& b) {
       EXPECT_EQ(b.Get("NONE.TXT"), "<missing>");
       EXPECT_FALSE(b.Has("NONE.TXT"));
       EXPECT_FALSE(b.files().Remove(b.Path("NONE.TXT")));
       EXPECT_FALSE(b.files().Rename(b.Path("NONE.TXT"), b.Path("OTHER.TXT")));
       // CopyFile reports through its error field; a missing source must give ENOENT and create no
       // target.
       EXPECT_EQ(b.files().CopyFile(b.Path("NONE.TXT"), b.Path("OTHER.TXT")).error, ENOENT);
       EXPECT_FALSE(b.Has("OTHER.TXT"));
       // For a name that does not exist, ExistingName hands back the path unchanged.
       EXPECT_EQ(b.files().ExistingName(b.Path("NONE.TXT")), b.Path("NONE.TXT"));
     }},
    {"access is asked by kind, in any letter case, and a missing path is missing",
     [](Board& b) {
       b.MakeDir("Sub");
       b.Put("Sub/A.TXT", "x");
       // Lookups fold letter case and accept backslashes; the trailing separator in "sub\\" still
       // names the folder.
       EXPECT_TRUE(b.files().CheckAccess(b.Path("SUB\\a.txt"), Access::kReadFile));
       EXPECT_TRUE(b.files().CheckAccess(b.Path("sub/A.TXT"), Access::kWriteFile));
       EXPECT_TRUE(b.files().CheckAccess(b.Path("SUB"), Access::kReadFolder));
       EXPECT_TRUE(b.files().CheckAccess(b.Path("sub\\"), Access::kWriteFolder));
       // Asking for the wrong kind gives EISDIR or ENOTDIR, which differs from a missing path as
       // reported by missing().
       EXPECT_EQ(b.files().CheckAccess(b.Path("Sub"), Access::kReadFile).error, EISDIR);
       EXPECT_EQ(b.files().CheckAccess(b.Path("Sub/A.TXT"), Access::kWriteFolder).error, ENOTDIR);
       EXPECT_TRUE(b.files().CheckAccess(b.Path("Sub/NONE.TXT"), Access::kReadFile).missing());
       EXPECT_TRUE(b.files().CheckAccess(b.Path("NONE/"), Access::kReadFolder).missing());
       // An empty path is accepted as a readable folder.
       EXPECT_TRUE(b.files().CheckAccess("", Access::kReadFolder));
     }},
    {"the write modes",
     [](Board& b) {
       b.Put("M.TXT", "abcdef");
       // kExclusive refuses an existing file and kUpdate refuses a missing one, and the refusal
       // must not leave a file behind.
       EXPECT_FALSE(b.files().OpenForWriting(b.Path("M.TXT"), WriteMode::kExclusive));
       EXPECT_FALSE(b.files().OpenForWriting(b.Path("NEW.TXT"), WriteMode::kUpdate));
       EXPECT_FALSE(b.Has("NEW.TXT"));
       // kUpdate writes over the file from its start without truncating: "XY" over "abcdef" gives
       // "XYcdef". kAppend then adds at the end, and the default kTruncate replaces everything.
       b.Put("M.TXT", "XY", WriteMode::kUpdate);
       EXPECT_EQ(b.Get("M.TXT"), "XYcdef");
       b.Put("M.TXT", "gh", WriteMode::kAppend);
       EXPECT_EQ(b.Get("M.TXT"), "XYcdefgh");
       b.Put("M.TXT", "z");
       EXPECT_EQ(b.Get("M.TXT"), "z");
       b.Put("NEW.TXT", "new", WriteMode::kExclusive);
       EXPECT_EQ(b.Get("NEW.TXT"), "new");
     }},
    {"a new file is made only where no name in any letter case stands",
     [](Board& b) {
       b.MakeDir("Sub");
       b.PutRaw("Sub/Old.Txt", "old");
       b.PutRaw("Sub/b.txt", "lower");
       b.PutRaw("Sub/B.TXT", "upper");
       // Each spelling matches an existing file when case is ignored, so kExclusive must refuse
       // all five and leave all three contents as they were.
       for (const char* taken : {"sub/OLD.TXT", "Sub/Old.Txt", "SUB\\b.txt", "Sub/B.TXT", "Sub/b.Txt"}) {
         EXPECT_FALSE(b.files().OpenForWriting(b.Path(taken), WriteMode::kExclusive)) << taken;
       }
       EXPECT_EQ(b.Get("Sub/Old.Txt"), "old");
       EXPECT_EQ(b.Get("Sub/b.txt"), "lower");
       EXPECT_EQ(b.Get("Sub/B.TXT"), "upper");
       // A missing name is made as written, in the folder found in any case,
       // and is then found in any case.
       b.Put("SUB\\New.Txt", "new", WriteMode::kExclusive);
       // New.Txt keeps its written spelling. The order is case-folded, and among names equal when
       // folded, byte order puts "B.TXT" before "b.txt".
       EXPECT_EQ(b.Scan("Sub"), (std::vector<std::string>{"B.TXT", "b.txt", "New.Txt", "Old.Txt"}));
       EXPECT_EQ(b.Get("sub/NEW.TXT"), "new");
       EXPECT_FALSE(b.files().OpenForWriting(b.Path("Sub/NEW.TXT"), WriteMode::kExclusive));
     }},
    {"backslashes separate folders like slashes",
     [](Board& b) {
       b.MakeDir("SUB");
       b.Put("SUB\\A.TXT", "x");
       EXPECT_EQ(b.Get("SUB/A.TXT"), "x");
       EXPECT_EQ(b.Scan("SUB"), std::vector<std::string>{"A.TXT"});
       EXPECT_EQ(b.Scan("SUB\\"), std::vector<std::string>{"A.TXT"});
     }},
    {"any letter case names a file; writing it keeps its spelling",
     [](Board& b) {
       b.MakeDir("Sub");
       b.PutRaw("Sub/Files.Bbs", "old");
       EXPECT_EQ(b.Get("SUB\\FILES.BBS"), "old");
       EXPECT_TRUE(b.Has("sub/files.bbs"));
       // Only the spelling of the last component is replaced by the stored one; the folder part
       // comes back as it was asked, backslash included.
       EXPECT_EQ(b.files().ExistingName(b.Path("Sub\\FILES.BBS")), b.Path("Sub\\Files.Bbs"));
       // Writing under another case replaces the content of the existing file and does not add a
       // second entry.
       b.Put("SUB/files.bbs", "new");
       EXPECT_EQ(b.Scan("Sub"), std::vector<std::string>{"Files.Bbs"});
       EXPECT_EQ(b.Get("Sub/Files.Bbs"), "new");
     }},
    {"an exact spelling wins, then the first in byte order",
     [](Board& b) {
       // Three names that differ only in case exist at once. Each exact spelling finds its own
       // file; "a.TXT" matches none exactly and gets "A.TXT", the first of the three in byte order
       // because 'T' sorts below 't'.
       b.PutRaw("a.txt", "lower");
       b.PutRaw("A.txt", "mixed");
       b.PutRaw("A.TXT", "upper");
       EXPECT_EQ(b.Get("a.txt"), "lower");
       EXPECT_EQ(b.Get("A.txt"), "mixed");
       EXPECT_EQ(b.Get("a.TXT"), "upper");
     }},
    {"a scan lists files in the shared order, ties in byte order",
     [](Board& b) {
       // The expected scan leaves out ".hidden" and the folder DIR, so a scan lists neither of
       // them.
       for (const char* name : {"b.zip", "A.ZIP", "a.zip", "B.ZIP", ".hidden", "_X.ZIP"}) {
         b.PutRaw(name, name);
       }
       b.MakeDir("DIR");
       b.PutRaw("DIR/INNER.ZIP", "x");
       // The shared compare folds to lower case, so "_" sorts before the letters.
       EXPECT_EQ(b.Scan(""),
                 (std::vector<std::string>{"_X.ZIP", "A.ZIP", "a.zip", "B.ZIP", "b.zip"}));
       std::vector<DirEntry> entries;
       EXPECT_FALSE(b.files().ScanDirectory(b.Path("NODIR"), &entries));
       EXPECT_TRUE(entries.empty());
       ASSERT_TRUE(b.files().ScanDirectory(b.Path("dir"), &entries));
       ASSERT_EQ(entries.size(), 1u);
       EXPECT_EQ(entries[0].size, 1u);
       // 9 is the length of "INNER.ZIP", found through the lower-case folder name "dir".
       EXPECT_EQ(entries[0].nameLength, 9u);
     }},
    {"rename replaces its target, RenameNew never does",
     [](Board& b) {
       b.Put("A.TXT", "a");
       b.Put("B.TXT", "b");
       // "b.txt" names the existing B.TXT when case is ignored, so Rename replaces it and B.TXT
       // then holds "a".
       EXPECT_TRUE(b.files().Rename(b.Path("A.TXT"), b.Path("b.txt")));
       EXPECT_FALSE(b.Has("A.TXT"));
       EXPECT_EQ(b.Get("B.TXT"), "a");
       b.Put("C.TXT", "c");
       // RenameNew refuses a target that exists in any case, and leaves both files as they were.
       EXPECT_FALSE(b.files().RenameNew(b.Path("C.TXT"), b.Path("b.txt")));
       EXPECT_EQ(b.Get("B.TXT"), "a");
       EXPECT_TRUE(b.files().RenameNew(b.Path("C.TXT"), b.Path("D.TXT")));
       EXPECT_EQ(b.Get("D.TXT"), "c");
       EXPECT_FALSE(b.Has("C.TXT"));
     }},
    {"rename finds its source and its target in any letter case",
     [](Board& b) {
       b.MakeDir("Sub");
       b.PutRaw("Sub/Old.Txt", "old");
       b.PutRaw("Sub/KEPT.TXT", "kept");
       // Source in another case (and with backslashes), target in another case.
       EXPECT_TRUE(b.files().Rename(b.Path("SUB\\OLD.TXT"), b.Path("sub\\kept.txt")));
       EXPECT_EQ(b.Scan("Sub"), std::vector<std::string>{"KEPT.TXT"});
       EXPECT_EQ(b.Get("Sub/KEPT.TXT"), "old");
       // Source as written, target new: the target keeps the spelling asked for.
       EXPECT_TRUE(b.files().Rename(b.Path("Sub/KEPT.TXT"), b.Path("Sub/New.Txt")));
       EXPECT_EQ(b.Scan("Sub"), std::vector<std::string>{"New.Txt"});
       // A source missing in every case leaves the target as it is.
       b.PutRaw("Sub/Other.Txt", "other");
       // With ENOENT the target must still be intact, so a failed source lookup must not remove or
       // truncate the target.
       EXPECT_EQ(b.files().Rename(b.Path("Sub/gone.txt"), b.Path("Sub/Other.Txt")).error, ENOENT);
       EXPECT_EQ(b.Get("Sub/Other.Txt"), "other");
     }},
    {"a copy never overwrites",
     [](Board& b) {
       b.Put("A.TXT", "a");
       EXPECT_EQ(b.files().CopyFile(b.Path("A.TXT"), b.Path("B.TXT")).error, 0);
       EXPECT_EQ(b.Get("B.TXT"), "a");
       b.Put("A.TXT", "changed");
       // "b.txt" matches B.TXT when case is ignored, so the copy fails with EEXIST even though the
       // source has changed, and B.TXT keeps "a".
       EXPECT_EQ(b.files().CopyFile(b.Path("A.TXT"), b.Path("b.txt")).error, EEXIST);
       EXPECT_EQ(b.Get("B.TXT"), "a");
     }},
    {"one object has one identity, whatever spelling reaches it",
     [](Board& b) {
       b.MakeDir("SUB");
       b.Put("SUB/A.TXT", "a");
       b.Put("SUB/B.TXT", "b");
       ObjectIdentity a, again, other, folder;
       ASSERT_TRUE(b.files().IdentifyObject(b.Path("SUB/A.TXT"), &a));
       ASSERT_TRUE(b.files().IdentifyObject(b.Path("sub\\a.txt"), &again));
       ASSERT_TRUE(b.files().IdentifyObject(b.Path("SUB/B.TXT"), &other));
       ASSERT_TRUE(b.files().IdentifyObject(b.Path("SUB"), &folder));
       // Two spellings of one file give equal keys, while another file and the folder give
       // different ones.
       EXPECT_EQ(a.key, again.key);
       EXPECT_NE(a.key, other.key);
       EXPECT_NE(a.key, folder.key);
       EXPECT_TRUE(a.regularFile && !a.folder);
       EXPECT_TRUE(folder.folder && !folder.regularFile);
       // A missing object must give a nonzero error.
       EXPECT_FALSE(b.files().IdentifyObject(b.Path("SUB/C.TXT"), &a).error == 0);
     }},
    {"remove takes the file in any letter case",
     [](Board& b) {
       b.Put("A.TXT", "a");
       EXPECT_TRUE(b.files().Remove(b.Path("a.txt")));
       EXPECT_FALSE(b.Has("A.TXT"));
       // The file is already gone, so a second Remove fails.
       EXPECT_FALSE(b.files().Remove(b.Path("A.TXT")));
     }},
};

// Runs every case in table order on a new board of the given type; SCOPED_TRACE attaches the
// case's text to any failure raised inside its check.
template <typename SomeBoard>
void RunContract() {
  for (const ContractCase& c : kCases) {
    SCOPED_TRACE(c.what);
    SomeBoard board;
    c.check(board);
  }
}

TEST(FileSystemContract, RealFileSystem) { RunContract<RealBoard>(); }
// The in-memory board must pass the same table as the real one.
TEST(FileSystemContract, MemoryFileSystemOfTheFuzzers) { RunContract<MemoryBoard>(); }

}  // namespace
}  // namespace tessaron
