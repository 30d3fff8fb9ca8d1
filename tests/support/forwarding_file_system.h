// A file system that passes every call to another one: the base of the test
// doubles (faulty, stopping, recording), which override only the calls they
// change. A call added to FileSystem is added here once, so no double falls
// back to the interface's defaults (a lock that locks nothing, a hard link
// that always fails) without anybody noticing.
#ifndef TESSARON_TESTS_SUPPORT_FORWARDING_FILE_SYSTEM_H_
#define TESSARON_TESTS_SUPPORT_FORWARDING_FILE_SYSTEM_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace tessaron::testing_support {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(&inner) {}

  std::unique_ptr<ByteSource> OpenForReading(std::string_view path, bool denyWriters) override {
    return inner_->OpenForReading(path, denyWriters);
  }
  std::unique_ptr<ByteSink> OpenForWriting(std::string_view path, WriteMode mode) override {
    return inner_->OpenForWriting(path, mode);
  }
  FileResult QueryFileStatus(std::string_view path, FileStatus* status) override {
    return inner_->QueryFileStatus(path, status);
  }
  FileResult CheckAccess(std::string_view path, Access access) override {
    return inner_->CheckAccess(path, access);
  }
  bool ScanDirectory(std::string_view directory, std::vector<DirEntry>* entries) override {
    return inner_->ScanDirectory(directory, entries);
  }
  std::string ExistingName(std::string_view path) override { return inner_->ExistingName(path); }
  FileResult IdentifyObject(std::string_view path, ObjectIdentity* identity) override {
    return inner_->IdentifyObject(path, identity);
  }
  FileResult Remove(std::string_view path) override { return inner_->Remove(path); }
  FileResult Rename(std::string_view from, std::string_view to) override {
    return inner_->Rename(from, to);
  }
  FileResult RenameNew(std::string_view from, std::string_view to) override {
    return inner_->RenameNew(from, to);
  }
  FileResult CopyFile(std::string_view from, std::string_view to) override {
    return inner_->CopyFile(from, to);
  }
  std::unique_ptr<UpdateFile> OpenForUpdate(std::string_view path) override {
    return inner_->OpenForUpdate(path);
  }
  FileResult LinkNew(std::string_view from, std::string_view to) override {
    return inner_->LinkNew(from, to);
  }
  FileResult SyncDirectory(std::string_view directory) override {
    return inner_->SyncDirectory(directory);
  }
  bool SameFileSystem(std::string_view from, std::string_view toDirectory) override {
    return inner_->SameFileSystem(from, toDirectory);
  }
  std::vector<std::string> ListHiddenFiles(std::string_view directory) override {
    return inner_->ListHiddenFiles(directory);
  }
  std::unique_ptr<RunLock> LockExclusive(const std::vector<std::string>& paths,
                                         LockConflict* conflict) override {
    return inner_->LockExclusive(paths, conflict);
  }
  void OtherProgramRan() override { inner_->OtherProgramRan(); }

 protected:
  // For a double that makes its inner file system itself (set_inner before use).
  ForwardingFileSystem() : inner_(nullptr) {}
  FileSystem& inner() { return *inner_; }
  void set_inner(FileSystem& inner) { inner_ = &inner; }

 private:
  FileSystem* inner_;
};

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_FORWARDING_FILE_SYSTEM_H_
