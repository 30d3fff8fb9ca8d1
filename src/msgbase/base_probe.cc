/*
 * Checks a base file's access and reads its leading bytes without opening it for writing, so a
 * format's probe can say why a base is unusable.
 */
#include "msgbase/base_probe.h"

namespace tessaron {

std::string ProbeBaseFile(FileSystem& files, std::string_view format, const std::string& file,
                          bool written) {
  const std::string what = "the " + std::string(format) + " file " + file;
  if (const FileResult read = files.CheckAccess(file, Access::kReadFile); !read) {
    return what + " cannot be read: " + read.reason();
  }
  if (!written) return {};
  if (const FileResult write = files.CheckAccess(file, Access::kWriteFile); !write) {
    return what + " cannot be written: " + write.reason();
  }
  return {};
}

std::string FirstBytes(FileSystem& files, std::string_view file, size_t size) {
  std::string bytes(size, '\0');
  const std::unique_ptr<ByteSource> source = files.OpenForReading(file, /*denyWriters=*/false);
  size_t got = 0;
  // Reads loop because one Read may return less; a null source or a result of zero or less stops
  // it, leaving only the bytes got.
  while (source && got < bytes.size()) {
    const long n = source->Read(bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace tessaron
