// A file system held in memory, so that fuzz targets can hand arbitrary bytes
// to the real readers and writers without touching the disk.
//
// It keeps the real file system's contract (checked by the same table of
// cases, tests/contract/file_system_contract_test.cc): backslashes separate
// components like "/", each component is found in any letter case (an exact
// spelling wins, then the first in byte order), a file written under another
// spelling of an existing name rewrites that file, and a scan lists names in
// the shared compare's order with byte order breaking ties. Files are kept
// under "/" separated names; a directory exists while it holds a file.
#ifndef TESSARON_FUZZ_MEMORY_FILE_SYSTEM_H_
#define TESSARON_FUZZ_MEMORY_FILE_SYSTEM_H_

#include <map>
#include <string>

#include "platform/file_system.h"

namespace tessaron::fuzzing {

class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  FileStatus status;  // what QueryFileStatus and ScanDirectory report for every file

  std::unique_ptr<ByteSource> OpenForReading(std::string_view path, bool denyWriters) override;
  std::unique_ptr<ByteSink> OpenForWriting(std::string_view path, WriteMode mode) override;
  FileResult QueryFileStatus(std::string_view path, FileStatus* result) override;
  bool ScanDirectory(std::string_view directory, std::vector<DirEntry>* entries) override;
  FileResult Remove(std::string_view path) override;
  FileResult Rename(std::string_view from, std::string_view to) override;
  FileResult CopyFile(std::string_view from, std::string_view to) override;
  std::string ExistingName(std::string_view path) override;
  // The file's bytes, read and written in place; the lock is always granted.
  std::unique_ptr<UpdateFile> OpenForUpdate(std::string_view path) override;
  // Checks the target and renames: one process, nothing can come between.
  FileResult RenameNew(std::string_view from, std::string_view to) override;
  // No hard links: callers copy instead.
  FileResult LinkNew(std::string_view, std::string_view) override {
    return FileResult::Failed(EPERM);
  }
  // Memory survives no power cut and needs no flush: nothing to do.
  FileResult SyncDirectory(std::string_view) override { return FileResult::Ok(); }
  bool SameFileSystem(std::string_view, std::string_view) override { return true; }
  // Names beginning with "." under the folder.
  std::vector<std::string> ListHiddenFiles(std::string_view directory) override;
  // One process works on it: a lock that locks nothing.
  std::unique_ptr<RunLock> LockExclusive(const std::vector<std::string>&,
                                         LockConflict*) override {
    return std::make_unique<RunLock>();
  }
  // No listings are kept: nothing to forget.
  void OtherProgramRan() override {}

 private:
  // The key `path` names: the mapping described above.
  std::string Map(std::string_view path) const;
  // The spelling of `component` among the names directly under `prefix`.
  std::string MatchComponent(const std::string& prefix, std::string_view component) const;
};

}  // namespace tessaron::fuzzing

#endif  // TESSARON_FUZZ_MEMORY_FILE_SYSTEM_H_
