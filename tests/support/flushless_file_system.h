// A file system that passes everything to another one but flushes nothing:
// every flush of a file or a folder reports success without reaching the
// disk. The crash and power-cut tables run their jobs through it: a kill
// keeps what the page cache holds anyway, and what a power cut keeps is
// worked out from the record of the flushes the job asked for
// (power_cut_file_system.h), not from the disk; skipping the real flushes
// makes the tables several times faster. Never for anything that must last.
#ifndef TESSARON_TESTS_SUPPORT_FLUSHLESS_FILE_SYSTEM_H_
#define TESSARON_TESTS_SUPPORT_FLUSHLESS_FILE_SYSTEM_H_

#include <memory>
#include <string_view>

#include "support/forwarding_file_system.h"

namespace tessaron::testing_support {

class FlushlessFileSystem : public ForwardingFileSystem {
 public:
  explicit FlushlessFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}
  std::unique_ptr<ByteSink> OpenForWriting(std::string_view path, WriteMode mode) override;
  std::unique_ptr<UpdateFile> OpenForUpdate(std::string_view path) override;
  FileResult SyncDirectory(std::string_view) override { return FileResult::Ok(); }
};

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_FLUSHLESS_FILE_SYSTEM_H_
