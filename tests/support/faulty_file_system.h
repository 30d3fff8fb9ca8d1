// A file system that passes everything to another one but fails chosen
// operations, to show what happens on a full disk or a failing rename. A failed
// write reports ENOSPC, any other injected failure EIO.
// A fault applies to every path that contains its fragment (after the
// caller's spelling, before any mapping).
#ifndef TESSARON_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
#define TESSARON_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_

#include <string>
#include <vector>

#include "support/forwarding_file_system.h"

namespace tessaron::testing_support {

class FaultyFileSystem : public ForwardingFileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

  // Writes to a matching file fail once it holds `bytes` bytes (a full disk).
  void FailWritesAfter(std::string fragment, size_t bytes) { writes_.push_back({fragment, bytes}); }
  // Closing a matching file reports an error (its data were written).
  void FailClose(std::string fragment) { closes_.push_back(std::move(fragment)); }
  // Opening a matching file, for reading or writing, fails.
  void FailOpen(std::string fragment) { opens_.push_back(std::move(fragment)); }
  // A rename (also one that never replaces, and a hard link) whose source or
  // target matches fails and changes nothing.
  void FailRename(std::string fragment) { renames_.push_back(std::move(fragment)); }
  // Removing a matching file fails.
  void FailRemove(std::string fragment) { removes_.push_back(std::move(fragment)); }
  // Flushing a matching file or folder fails (its data may stay unflushed).
  void FailFlush(std::string fragment) { flushes_.push_back(std::move(fragment)); }

  std::unique_ptr<ByteSource> OpenForReading(std::string_view path, bool denyWriters) override;
  std::unique_ptr<ByteSink> OpenForWriting(std::string_view path, WriteMode mode) override;
  FileResult Remove(std::string_view path) override;
  FileResult Rename(std::string_view from, std::string_view to) override;
  FileResult RenameNew(std::string_view from, std::string_view to) override;
  FileResult LinkNew(std::string_view from, std::string_view to) override;
  FileResult SyncDirectory(std::string_view directory) override;

 private:
  struct WriteFault {
    std::string fragment;
    size_t bytes;
  };
  static bool Matches(const std::vector<std::string>& fragments, std::string_view path);

  std::vector<WriteFault> writes_;
  std::vector<std::string> closes_, opens_, renames_, removes_, flushes_;
};

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
