/*
 * Creates a uniquely named scratch directory under the system temp path and removes it, with
 * everything inside, when the TempDir is destroyed. Every file helper resolves its name through
 * Path, so all writes and reads stay under that one root. DaysAgo and CrLf build file times and CR
 * LF text for board files.
 */
#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tessaron::testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "tessaron-test-XXXXXX").string();
  // mkdtemp overwrites the XXXXXX in place, so it needs the string's own writable buffer.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Restore write permission that a test may have taken away, then remove.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Adding owner permissions lets remove_all enter and delete anything a test made read-only;
    // errors are ignored so the destructor never throws.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::string TempDir::Path(std::string_view relative) const {
  // The name is joined as given, with no normalization of "..".
  return path_ + "/" + std::string(relative);
}

void TempDir::Write(std::string_view relative, std::string_view bytes) const {
  const fs::path target = Path(relative);
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + target.string());
}

void TempDir::WriteWithTime(std::string_view relative, std::string_view bytes,
                            std::time_t mtime) const {
  Write(relative, bytes);
  // Index 0 is the access time and index 1 the modification time, both set to the same whole
  // second.
  const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
  utimensat(AT_FDCWD, Path(relative).c_str(), times, 0);
}

void TempDir::MakeDir(std::string_view relative) const { fs::create_directories(Path(relative)); }

std::string TempDir::Read(std::string_view relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  std::ostringstream text;
  // For a missing file the stream has no open buffer, nothing is copied, and the result is empty.
  text << in.rdbuf();
  return text.str();
}

bool TempDir::Exists(std::string_view relative) const { return fs::exists(Path(relative)); }

std::time_t DaysAgo(int days, int seconds) {
  // For example, DaysAgo(2, 30) is now minus 172830 seconds.
  return std::time(nullptr) - static_cast<std::time_t>(days) * 86400 - seconds;
}

std::string CrLf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    // The last line is ended too: {"a", "b"} gives "a\r\nb\r\n", and an empty list gives "".
    text.append("\r\n");
  }
  return text;
}

}  // namespace tessaron::testing_support
