// A file system that records every call made through it, so that tests can
// check which files a job read, wrote, listed or changed and how often: counts
// that stand in for time budgets ("the pool is read once", "the folder is
// listed once"). By default it works on the real disk and also records the
// directory readings the real file system makes on its own to find a name in
// another letter case (Call::kFold); it can wrap any other file system too
// (a FaultyFileSystem, say), then without kFold.
#ifndef TESSARON_TESTS_SUPPORT_RECORDING_FILE_SYSTEM_H_
#define TESSARON_TESTS_SUPPORT_RECORDING_FILE_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/real_file_system.h"
#include "support/forwarding_file_system.h"

namespace tessaron::testing_support {

enum class Call {
  kRead,      // OpenForReading
  kWrite,     // OpenForWriting
  kStatus,    // QueryFileStatus
  kScan,      // ScanDirectory
  kRemove,
  kRename,    // Rename and RenameNew (path: the source)
  kCopy,      // path: the source (the copy's flush is counted as a kFlush too)
  kFold,      // a directory read for a lookup in other letter case (native path)
  kFlush,        // a file's data flushed to the disk: ByteSink or UpdateFile Sync
  kFlushFolder,  // SyncDirectory
  kLink,         // LinkNew (path: the source)
  kUpdate,       // OpenForUpdate
};

class RecordingFileSystem : public ForwardingFileSystem {
 public:
  RecordingFileSystem();
  explicit RecordingFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

  struct Record {
    Call call;
    std::string path;
  };
  const std::vector<Record>& calls() const { return calls_; }
  // How many calls of this kind were made on a path containing `fragment`.
  size_t Count(Call call, std::string_view fragment = {}) const;
  // Bytes read from and written to files whose path contains `fragment`.
  uint64_t BytesRead(std::string_view fragment = {}) const;
  uint64_t BytesWritten(std::string_view fragment = {}) const;
  // Flushes to the disk of files and folders (a copy flushes its target).
  size_t Flushes() const { return Count(Call::kFlush) + Count(Call::kFlushFolder); }
  // Forgets what was recorded so far.
  void Clear();

  std::unique_ptr<ByteSource> OpenForReading(std::string_view path, bool denyWriters) override;
  std::unique_ptr<ByteSink> OpenForWriting(std::string_view path, WriteMode mode) override;
  FileResult QueryFileStatus(std::string_view path, FileStatus* status) override;
  bool ScanDirectory(std::string_view directory, std::vector<DirEntry>* entries) override;
  // The default inner file system; null when another one is wrapped.
  RealFileSystem* real() { return own_.get(); }
  FileResult Remove(std::string_view path) override;
  FileResult Rename(std::string_view from, std::string_view to) override;
  FileResult RenameNew(std::string_view from, std::string_view to) override;
  FileResult CopyFile(std::string_view from, std::string_view to) override;
  FileResult LinkNew(std::string_view from, std::string_view to) override;
  FileResult SyncDirectory(std::string_view directory) override;
  std::unique_ptr<UpdateFile> OpenForUpdate(std::string_view path) override;

 private:
  struct Traffic {
    std::string path;
    uint64_t read = 0;
    uint64_t written = 0;
  };
  class CountingSource;
  class CountingSink;
  class CountingUpdate;

  void Note(Call call, std::string_view path) { calls_.push_back({call, std::string(path)}); }
  Traffic* Open(std::string_view path);

  std::unique_ptr<RealFileSystem> own_;  // the default inner file system
  std::vector<Record> calls_;
  // One per opened file; never shrinks while streams may point into it.
  std::vector<std::unique_ptr<Traffic>> traffic_;
};

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_RECORDING_FILE_SYSTEM_H_
