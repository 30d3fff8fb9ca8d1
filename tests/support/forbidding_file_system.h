// A file system that reads through another one (the real disk by default) and
// fails the test on every call that would change something: open for writing
// or updating, remove, rename, copy, link, flush a folder, lock. Such a call
// changes nothing and fails (EROFS, or null). CHECK's tests run on it to show
// that the check itself never tries to write, not only that a read-only layer
// stops it.
#ifndef TESSARON_TESTS_SUPPORT_FORBIDDING_FILE_SYSTEM_H_
#define TESSARON_TESTS_SUPPORT_FORBIDDING_FILE_SYSTEM_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/real_file_system.h"
#include "support/forwarding_file_system.h"

namespace tessaron::testing_support {

class ForbiddingFileSystem : public ForwardingFileSystem {
 public:
  ForbiddingFileSystem() { set_inner(real_); }
  explicit ForbiddingFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

  // "call path" of every forbidden call made, in order.
  const std::vector<std::string>& attempts() const { return attempts_; }

  std::unique_ptr<ByteSink> OpenForWriting(std::string_view path, WriteMode mode) override;
  FileResult Remove(std::string_view path) override;
  FileResult Rename(std::string_view from, std::string_view to) override;
  FileResult RenameNew(std::string_view from, std::string_view to) override;
  FileResult CopyFile(std::string_view from, std::string_view to) override;
  std::unique_ptr<UpdateFile> OpenForUpdate(std::string_view path) override;
  FileResult LinkNew(std::string_view from, std::string_view to) override;
  FileResult SyncDirectory(std::string_view directory) override;
  std::unique_ptr<RunLock> LockExclusive(const std::vector<std::string>& paths,
                                         LockConflict* conflict) override;

 private:
  // Fails the test and remembers the call.
  void Forbidden(std::string_view call, std::string_view path);

  RealFileSystem real_;
  std::vector<std::string> attempts_;
};

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_FORBIDDING_FILE_SYSTEM_H_
