// The file system of the machine Tessaron runs on.
//
// Path texts are mapped to native paths like this:
//  1. every backslash becomes "/";
//  2. a path that exists as written is used as it is;
//  3. otherwise each component is looked up in its directory ignoring the case
//     of A to Z (the shared compare's folding): board data comes from file
//     systems that ignore case, so FILES.BBS, files.bbs and Files.Bbs name one
//     file. An exact spelling wins over a folded match; among several folded
//     matches the first in byte order wins;
//  4. a component that matches nothing keeps its spelling, so a new file gets
//     the name as written, and creating a file whose folded name exists uses the
//     existing file (rewriting FILES.BBS never leaves a second files.bbs).
// Drive letters mean nothing here; sysops map them with DiskRedir.
#ifndef TESSARON_PLATFORM_REAL_FILE_SYSTEM_H_
#define TESSARON_PLATFORM_REAL_FILE_SYSTEM_H_

#include <sys/types.h>

#include <memory>
#include <set>
#include <utility>

#include "platform/file_system.h"
#include "platform/folded_directory_cache.h"

namespace tessaron {

// The objects (device, inode) held by locks of this process.
using HeldLocks = std::set<std::pair<dev_t, ino_t>>;

class RealFileSystem : public FileSystem {
 public:
  RealFileSystem() = default;
  // Reads directories for the lookups in other letter case through `readNames`.
  explicit RealFileSystem(DirectoryReader readNames) : folded_(std::move(readNames)) {}

  std::unique_ptr<ByteSource> OpenForReading(std::string_view path, bool denyWriters) override;
  std::unique_ptr<ByteSink> OpenForWriting(std::string_view path, WriteMode mode) override;
  FileResult QueryFileStatus(std::string_view path, FileStatus* status) override;
  bool ScanDirectory(std::string_view directory, std::vector<DirEntry>* entries) override;
  std::string ExistingName(std::string_view path) override;
  FileResult IdentifyObject(std::string_view path, ObjectIdentity* identity) override;
  FileResult Remove(std::string_view path) override;
  FileResult Rename(std::string_view from, std::string_view to) override;
  FileResult RenameNew(std::string_view from, std::string_view to) override;
  FileResult CopyFile(std::string_view from, std::string_view to) override;
  std::unique_ptr<UpdateFile> OpenForUpdate(std::string_view path) override {
    return OpenNativeUpdateFile(Map(path));
  }
  FileResult LinkNew(std::string_view from, std::string_view to) override;
  // real_file_lock.cc:
  FileResult CheckAccess(std::string_view path, Access access) override;
  FileResult SyncDirectory(std::string_view directory) override;
  bool SameFileSystem(std::string_view from, std::string_view toDirectory) override;
  std::vector<std::string> ListHiddenFiles(std::string_view directory) override;
  // flock() on each file or folder: released by the system when the process
  // ends however it ends, so a killed run never blocks the next; the holder's
  // process id comes from /proc/locks where that exists. An object a lock
  // taken through this file system still holds is not locked again.
  std::unique_ptr<RunLock> LockExclusive(const std::vector<std::string>& paths,
                                         LockConflict* conflict) override;

  // Listings of folders are read anew after every command the run starts: a
  // command's files (an include file it wrote, a list it renamed) could fall
  // in the clock tick of our own last change to that folder, where the
  // folder's stamp cannot show them.
  void OtherProgramRan() override { folded_.ForgetAll(); }

  // The call that locks one open file or folder for LockExclusive, flock()
  // unless set: tests hand in one that fails as a file system without locks
  // does (ENOLCK, EOPNOTSUPP), so that the branch for such a board runs.
  using LockCall = int (*)(int fd, int operation);
  void SetLockCall(LockCall call) { lockCall_ = call; }

  // A fake granularity of the clock that stamps folders, for tests (see
  // FoldedDirectoryCache::SetGranularity).
  void SetClockGranularity(std::chrono::nanoseconds stampTick, std::chrono::nanoseconds ruleTick) {
    folded_.SetGranularity(stampTick, ruleTick);
  }
  // For tests: watch a folder after this many names were read from it within
  // the tick (see FoldedDirectoryCache::SetNamesBeforeWatch).
  void SetNamesBeforeWatch(size_t names) { folded_.SetNamesBeforeWatch(names); }

 private:
  std::string Map(std::string_view path);
  // The same for a file about to be made that must not exist yet: its
  // folder's listing is asked before the name as written (the same result).
  std::string MapNew(std::string_view path);
  // Runs `attempt` (true on success) on the path as written, backslashes
  // turned to slashes, and only after it failed because the path is missing
  // on the mapped path: a path that exists as written is what Map would give,
  // and the open or scan itself tells whether it does, without a status query
  // of its own before every open and scan. The native path tried last is left
  // in `native`.
  template <typename Attempt>
  bool WrittenThenMapped(std::string_view path, std::string* native, Attempt attempt);
  // Runs `change`, which adds the native path `added` and/or removes the
  // native path `removed` (either may be empty), keeping the kept listings of
  // their directories current.
  template <typename Change>
  FileResult Tracked(const std::string& added, const std::string& removed, Change change);

  // Listings of the directories where names were looked up in other letter
  // case, kept while they are current (see folded_directory_cache.h).
  FoldedDirectoryCache folded_;
  // The files and folders locks taken through this file system hold.
  std::shared_ptr<HeldLocks> held_ = std::make_shared<HeldLocks>();
  LockCall lockCall_ = nullptr;  // null: flock()
};

// Maps a path text to a native path as described above; folded lookups go
// through `cache`.
std::string MapPath(std::string_view text, FoldedDirectoryCache& cache);
// The same with a listing of its own, read for this one path.
std::string MapPath(std::string_view text);

}  // namespace tessaron

#endif  // TESSARON_PLATFORM_REAL_FILE_SYSTEM_H_
