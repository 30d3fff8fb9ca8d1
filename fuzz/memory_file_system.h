// A file system held in memory, so that fuzz targets can hand arbitrary bytes
// to the real readers and writers without touching the disk. Paths are used as
// given (no mapping); directories are the text before the last "/" or "\".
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
};

}  // namespace tessaron::fuzzing

#endif  // TESSARON_FUZZ_MEMORY_FILE_SYSTEM_H_
