// The file system as the rest of Tessaron sees it.
//
// Paths are texts as the sysop configured them or as board files hold them:
// DOS style with backslashes, in any letter case. Every open, create, rename,
// delete, status query and directory scan goes through a FileSystem, which maps
// such a text to a native path (see RealFileSystem). Tests use a real
// temporary folder wrapped in one that injects faults or stops the run at a
// chosen step; the fuzzers use an in-memory one.
//
// Calls that change files or report on them answer with a FileResult: success,
// or the errno value that says why they failed, with "missing" told apart from
// every other reason. Such results must be looked at ([[nodiscard]]): an
// unchecked failed write, flush, close, rename or remove is how a run loses data.
//
// Tests run on the real disk, in a temporary directory, through
// FaultyFileSystem (tests/support: fails writes after N bytes, closes, opens,
// renames or removes), StoppingFileSystem (tests/support: ends the process
// before its N-th changing call, for the crash tests) and RecordingFileSystem
// (tests/support: records the calls, for counts). Only the fuzz targets use an
// in-memory file system (fuzz/memory_file_system.h); a table of contract cases
// (tests/contract/file_system_contract_test.cc) holds it to the real one.
//
// The calls that make replacing and moving files crash-safe (hard links,
// flushes of folders, renames that never replace, locks) are here too, so that
// tests can count, fail or stop them; the safe orders built from them are in
// safe_files.h. Every call is pure: a new file system says what each does
// (a lock that locks nothing, a flush that has nothing to flush) where it is
// written, never by a default that claims success.
#ifndef TESSARON_PLATFORM_FILE_SYSTEM_H_
#define TESSARON_PLATFORM_FILE_SYSTEM_H_

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/compare.h"
#include "base/packed_date.h"
#include "platform/update_file.h"

namespace tessaron {

// The outcome of a file-system call: success, or why it failed. It converts to
// true on success, so `if (!files.Remove(path))` reads as a plain flag.
struct [[nodiscard]] FileResult {
  int error = 0;  // 0 on success, otherwise an errno value

  static FileResult Ok() { return {}; }
  // A failure for the errno value `code`; a failure without a reason counts as EIO.
  static FileResult Failed(int code) { return {code != 0 ? code : EIO}; }

  operator bool() const { return error == 0; }  // NOLINT(google-explicit-constructor)
  // True when the path, or a folder on the way to it, does not exist.
  bool missing() const { return error == ENOENT || error == ENOTDIR; }
  // The system's words for the reason ("No space left on device"); "" on success.
  const char* reason() const;
};

// The nine directory fields of a file, in the order of the old find record.
// Dates are local time; a time that cannot be packed is 0. Sizes are 64-bit:
// Deviation: the old record held 32 bits, which turned every file over 4 GB
// (a DVD image) into 4,294,967,295 bytes.
struct FileStatus {
  PackedDate creationDate = 0;  // 0 where the file system keeps no birth time
  PackedTime creationTime = 0;
  PackedDate accessDate = 0;
  PackedTime accessTime = 0;
  PackedDate writeDate = 0;
  PackedTime writeTime = 0;
  uint64_t size = 0;
  uint64_t allocSize = 0;
  uint16_t attributes = 0;  // 0x01 read-only (owner cannot write), 0x20 archive
};

// One regular file found by a directory scan.
struct DirEntry : FileStatus {
  // Length of `name`; the catalog collector sets it to 0 to mark the file as
  // claimed by a catalog line.
  uint8_t nameLength = 0;
  // The name as the file system spells it, kept whole even beyond 12 characters:
  // a shortened name would list a file that does not exist.
  std::string name;
};

// A file open for reading; closed when destroyed.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes; returns the count, 0 at the end, -1 on an error.
  virtual long Read(char* buffer, size_t size) = 0;
  // Moves the read position as lseek does (`whence` SEEK_SET, SEEK_CUR or
  // SEEK_END) and returns the new position; -1 when the move fails or the
  // source cannot seek. A reader that needs to seek (an archive whose index
  // lies at its end) asks with Seek(0, SEEK_CUR) first. This default cannot.
  virtual int64_t Seek(int64_t /*offset*/, int /*whence*/) { return -1; }
  // The file's size as it was when opened, where that is known without asking
  // the system again; -1 otherwise (this default).
  virtual int64_t Size() const { return -1; }
  // The whole file as one view of its bytes, mapped into memory without a
  // copy and valid as long as this source lives; false where it cannot be
  // mapped (the caller reads it then). Not mixed with Read. A mapped file must
  // not be cut short by another program while it is read (the system would
  // end the run): Tessaron replaces the files it maps by renaming, never in
  // place.
  virtual bool MapWhole(std::string_view* /*bytes*/) { return false; }
};

// A file open for writing; closed when destroyed (errors then go unnoticed, so
// callers that must not lose data call Close and check it).
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual FileResult Write(const char* data, size_t size) = 0;
  // Flushes the file's data to the disk (fsync).
  virtual FileResult Sync() = 0;
  // Closes the file; a failure when the close reports an error. Idempotent.
  virtual FileResult Close() = 0;
};

// Exclusive locks held by one run; released when destroyed (and by the
// system when the process ends, however it ends).
class RunLock {
 public:
  virtual ~RunLock() = default;
};

// What taking a run's locks met.
struct LockConflict {
  std::string path;  // the path that another process holds locked
  long holder = 0;   // that process's id, 0 where the system cannot tell it
  // Paths whose file system takes no locks (some network file systems), each
  // with the errno it gave: they stay unlocked, and the lock is still taken.
  std::vector<std::pair<std::string, int>> unlockable;
};

// What CheckAccess asks of a path.
enum class Access {
  kReadFile,     // an existing file that can be opened for reading
  kWriteFile,    // an existing file that can be opened for writing
  kReadFolder,   // an existing folder whose files can be listed and read
  kWriteFolder,  // an existing folder in which files can be made, renamed and removed
};

// What an existing file or folder is, and a key that names it whatever
// spelling reached it: two paths give one key when they name one object (on
// the real file system its device and inode, so letter case, links, "." and
// ".." cannot hide a file).
struct ObjectIdentity {
  std::string key;
  bool regularFile = false;
  bool folder = false;
};

enum class WriteMode {
  kTruncate,   // create, or empty an existing file
  kAppend,     // create, or append to an existing file
  kExclusive,  // create; fail when the file exists
  kUpdate,     // open an existing file and write from its start, keeping the rest
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file for reading. With `denyWriters` the open takes a
  // shared lock and fails when another process holds the file locked for writing.
  virtual std::unique_ptr<ByteSource> OpenForReading(std::string_view path,
                                                     bool denyWriters = false) = 0;
  virtual std::unique_ptr<ByteSink> OpenForWriting(std::string_view path, WriteMode mode) = 0;

  // Fills `status` for an existing path; fails when it does not exist
  // (missing()) or cannot be examined.
  virtual FileResult QueryFileStatus(std::string_view path, FileStatus* status) = 0;

  // Whether `path` exists and this process may use it as `access` says,
  // asked of the system without opening or changing anything: success, or
  // the errno that says why not (missing() when it is not there, EISDIR or
  // ENOTDIR when it is a folder where a file is wanted or the other way
  // round, EACCES, EROFS). An empty path is the current folder. CHECK asks
  // before a run; a run asks after an open failed, to say why.
  virtual FileResult CheckAccess(std::string_view path, Access access) = 0;

  // Lists the regular files of a directory (symbolic links count as what they
  // point to; directories, special files and names beginning with "." are left
  // out) in the order of the shared compare, every one of them: the old scan
  // capacity does not apply. False when the directory cannot be read or holds
  // no such file.
  virtual bool ScanDirectory(std::string_view directory, std::vector<DirEntry>* entries) = 0;

  // Deviation: files replaced by renaming keep their spelling on disk (FILES.BBS stays
  // FILES.BBS with FILES.BAK beside it when the area names it files.bbs).
  // The path text with its last component spelled as the existing file it
  // names (whatever its letter case), or unchanged when there is none. Code
  // that replaces a file by renaming derives its temporary and backup names
  // from this, so that the file keeps its spelling on disk.
  virtual std::string ExistingName(std::string_view path) = 0;

  // Tells what `path` is (see ObjectIdentity); fails when it does not exist.
  // This default keys an object by its existing name, folded as the shared
  // compare folds it, backslashes as "/" (a file system without links).
  virtual FileResult IdentifyObject(std::string_view path, ObjectIdentity* identity) {
    FileStatus status;
    if (const FileResult found = QueryFileStatus(path, &status); !found) return found;
    identity->key = FoldedText(ExistingName(path));
    for (char& c : identity->key) c = c == '\\' ? '/' : c;
    identity->folder = (status.attributes & 0x10) != 0;
    identity->regularFile = !identity->folder;
    return FileResult::Ok();
  }

  virtual FileResult Remove(std::string_view path) = 0;
  // Renames, replacing an existing target.
  virtual FileResult Rename(std::string_view from, std::string_view to) = 0;
  // Renames only when nothing exists under the target name (EEXIST otherwise).
  virtual FileResult RenameNew(std::string_view from, std::string_view to) = 0;
  // Copies a file without ever overwriting: the target is created exclusively,
  // contents, modification time and permission bits are copied and the target
  // is flushed to disk. A copy that fails halfway removes its partial target.
  virtual FileResult CopyFile(std::string_view from, std::string_view to) = 0;
  // Opens an existing regular file for reading and writing at any offset (a
  // message base); null when it cannot.
  virtual std::unique_ptr<UpdateFile> OpenForUpdate(std::string_view path) = 0;

  // Gives the existing file `from` the second name `to` (a hard link); fails
  // when `to` exists or the file system has no hard links (callers copy then).
  virtual FileResult LinkNew(std::string_view from, std::string_view to) = 0;
  // Flushes a folder's names (files made, renamed or removed in it) to the
  // disk, so that they survive a power cut. Each file system says whether it
  // really does (one that keeps nothing on a disk has nothing to flush).
  virtual FileResult SyncDirectory(std::string_view directory) = 0;
  // True when a rename can take the existing file or folder `from` into the
  // existing folder `toDirectory` without copying (one file system).
  virtual bool SameFileSystem(std::string_view from, std::string_view toDirectory) = 0;
  // The names of the hidden files (beginning with ".") of a folder, which
  // ScanDirectory leaves out: the temporary files of killed runs are found so.
  virtual std::vector<std::string> ListHiddenFiles(std::string_view directory) = 0;
  // Takes an exclusive advisory lock on every existing file or folder of
  // `paths` (missing ones are skipped; one object named twice is locked once;
  // one this process holds already through another lock counts as taken),
  // without waiting. Null when another process holds one of them; `conflict`
  // then says which. An object whose file system refuses locks altogether is
  // left unlocked and named in `conflict->unlockable`. No lock file is made.
  virtual std::unique_ptr<RunLock> LockExclusive(const std::vector<std::string>& paths,
                                                 LockConflict* conflict) = 0;

  // Another program has run (a list command) and may have changed any folder:
  // whatever the file system remembers of directories is read anew.
  virtual void OtherProgramRan() = 0;
};

}  // namespace tessaron

#endif  // TESSARON_PLATFORM_FILE_SYSTEM_H_
