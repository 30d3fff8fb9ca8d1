// A file system that passes everything to another one and ends the process
// (_exit, no clean-up, as a kill would) right before its N-th call that
// changes something on the disk: a create or open for writing, a write, a
// flush, a close of a written file, a remove, a rename, a hard link, a copy,
// a flush of a folder, and a write or flush of a file changed in place (a
// message base). Crash tests run the driver in a child process over it, once
// for every N, until a run completes without reaching N.
#ifndef TESSARON_TESTS_SUPPORT_STOPPING_FILE_SYSTEM_H_
#define TESSARON_TESTS_SUPPORT_STOPPING_FILE_SYSTEM_H_

#include <string>
#include <vector>

#include "support/forwarding_file_system.h"

namespace tessaron::testing_support {

// The exit code of a process stopped by a StoppingFileSystem.
constexpr int kStoppedExitCode = 86;

class StoppingFileSystem : public ForwardingFileSystem {
 public:
  // `stopAt` 0 never stops.
  StoppingFileSystem(FileSystem& inner, unsigned stopAt)
      : ForwardingFileSystem(inner), stopAt_(stopAt) {}

  // Counts one changing call; ends the process when it is the N-th.
  void Step();
  // The changing calls counted so far.
  unsigned steps() const { return steps_; }

  std::unique_ptr<ByteSink> OpenForWriting(std::string_view path, WriteMode mode) override;
  FileResult Remove(std::string_view path) override {
    Step();
    return inner().Remove(path);
  }
  FileResult Rename(std::string_view from, std::string_view to) override {
    Step();
    return inner().Rename(from, to);
  }
  FileResult RenameNew(std::string_view from, std::string_view to) override {
    Step();
    return inner().RenameNew(from, to);
  }
  FileResult CopyFile(std::string_view from, std::string_view to) override {
    Step();
    return inner().CopyFile(from, to);
  }
  FileResult LinkNew(std::string_view from, std::string_view to) override {
    Step();
    return inner().LinkNew(from, to);
  }
  FileResult SyncDirectory(std::string_view directory) override {
    Step();
    return inner().SyncDirectory(directory);
  }
  std::unique_ptr<UpdateFile> OpenForUpdate(std::string_view path) override;

 private:
  unsigned stopAt_;
  unsigned steps_ = 0;
};

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_STOPPING_FILE_SYSTEM_H_
