// A file system that passes everything to another one and ends the process
// (_exit, no clean-up, as a kill or a power cut would) right before its N-th
// call that changes something on the disk: a create or open for writing, a
// write, a flush, a close of a written file, a remove, a rename, a hard link,
// a copy. Crash tests run the driver in a child process over it, once for
// every N, until a run completes without reaching N.
#ifndef TESSARON_TESTS_SUPPORT_STOPPING_FILE_SYSTEM_H_
#define TESSARON_TESTS_SUPPORT_STOPPING_FILE_SYSTEM_H_

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tessaron::testing_support {

// The exit code of a process stopped by a StoppingFileSystem.
constexpr int kStoppedExitCode = 86;

class StoppingFileSystem : public FileSystem {
 public:
  // `stopAt` 0 never stops.
  StoppingFileSystem(FileSystem& inner, unsigned stopAt) : inner_(inner), stopAt_(stopAt) {}

  // Counts one changing call; ends the process when it is the N-th.
  void Step();

  std::unique_ptr<ByteSource> OpenForReading(std::string_view path, bool denyWriters) override {
    return inner_.OpenForReading(path, denyWriters);
  }
  std::unique_ptr<ByteSink> OpenForWriting(std::string_view path, WriteMode mode) override;
  FileResult QueryFileStatus(std::string_view path, FileStatus* status) override {
    return inner_.QueryFileStatus(path, status);
  }
  bool ScanDirectory(std::string_view directory, std::vector<DirEntry>* entries) override {
    return inner_.ScanDirectory(directory, entries);
  }
  std::string ExistingName(std::string_view path) override { return inner_.ExistingName(path); }
  FileResult Remove(std::string_view path) override {
    Step();
    return inner_.Remove(path);
  }
  FileResult Rename(std::string_view from, std::string_view to) override {
    Step();
    return inner_.Rename(from, to);
  }
  FileResult RenameNew(std::string_view from, std::string_view to) override {
    Step();
    return inner_.RenameNew(from, to);
  }
  FileResult CopyFile(std::string_view from, std::string_view to) override {
    Step();
    return inner_.CopyFile(from, to);
  }
  FileResult LinkNew(std::string_view from, std::string_view to) override {
    Step();
    return inner_.LinkNew(from, to);
  }
  FileResult SyncDirectory(std::string_view directory) override {
    Step();
    return inner_.SyncDirectory(directory);
  }
  bool SameFileSystem(std::string_view from, std::string_view toDirectory) override {
    return inner_.SameFileSystem(from, toDirectory);
  }
  std::vector<std::string> ListHiddenFiles(std::string_view directory) override {
    return inner_.ListHiddenFiles(directory);
  }
  std::unique_ptr<RunLock> LockExclusive(const std::vector<std::string>& paths,
                                         LockConflict* conflict) override {
    return inner_.LockExclusive(paths, conflict);
  }

 private:
  FileSystem& inner_;
  unsigned stopAt_;
  unsigned steps_ = 0;
};

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_STOPPING_FILE_SYSTEM_H_
