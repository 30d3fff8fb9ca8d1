// A file system that reads through another one and changes nothing.
//
// Every call that would create, write, rename, remove, link, lock or flush
// fails with EROFS (an open for writing or updating gives null), and reading
// never takes a lock: an open that asks to deny writers opens without. CHECK
// runs the real readers over it, so that it reads what a run reads, and
// nothing it does can change the board, not even by mistake.
#ifndef TESSARON_PLATFORM_READ_ONLY_FILE_SYSTEM_H_
#define TESSARON_PLATFORM_READ_ONLY_FILE_SYSTEM_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace tessaron {

class ReadOnlyFileSystem : public FileSystem {
 public:
  explicit ReadOnlyFileSystem(FileSystem& inner) : inner_(inner) {}

  std::unique_ptr<ByteSource> OpenForReading(std::string_view path, bool denyWriters) override;
  std::unique_ptr<ByteSink> OpenForWriting(std::string_view path, WriteMode mode) override;
  FileResult QueryFileStatus(std::string_view path, FileStatus* status) override;
  FileResult CheckAccess(std::string_view path, Access access) override;
  bool ScanDirectory(std::string_view directory, std::vector<DirEntry>* entries) override;
  std::string ExistingName(std::string_view path) override;
  FileResult Remove(std::string_view path) override;
  FileResult Rename(std::string_view from, std::string_view to) override;
  FileResult RenameNew(std::string_view from, std::string_view to) override;
  FileResult CopyFile(std::string_view from, std::string_view to) override;
  std::unique_ptr<UpdateFile> OpenForUpdate(std::string_view path) override;
  FileResult LinkNew(std::string_view from, std::string_view to) override;
  FileResult SyncDirectory(std::string_view directory) override;
  bool SameFileSystem(std::string_view from, std::string_view toDirectory) override;
  std::vector<std::string> ListHiddenFiles(std::string_view directory) override;
  std::unique_ptr<RunLock> LockExclusive(const std::vector<std::string>& paths,
                                         LockConflict* conflict) override;
  void OtherProgramRan() override { inner_.OtherProgramRan(); }

 private:
  FileSystem& inner_;
};

}  // namespace tessaron

#endif  // TESSARON_PLATFORM_READ_ONLY_FILE_SYSTEM_H_
