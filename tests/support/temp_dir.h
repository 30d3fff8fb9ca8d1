// A scratch directory for one test, removed with everything in it afterwards,
// with helpers to write board files whose times are set relative to now.
#ifndef TESSARON_TESTS_SUPPORT_TEMP_DIR_H_
#define TESSARON_TESTS_SUPPORT_TEMP_DIR_H_

#include <ctime>
#include <string>
#include <string_view>

namespace tessaron::testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The absolute path of a name inside the directory ("/" separated).
  std::string Path(std::string_view relative) const;

  // Writes a file (creating missing directories) with exactly these bytes.
  void Write(std::string_view relative, std::string_view bytes) const;
  // Same, then sets its access and modification time.
  void WriteWithTime(std::string_view relative, std::string_view bytes, std::time_t mtime) const;
  void MakeDir(std::string_view relative) const;
  // Reads a whole file; empty when missing.
  std::string Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;

 private:
  std::string path_;
};

// Now minus the given number of days (and seconds), for file times.
std::time_t DaysAgo(int days, int seconds = 0);

// Text lines joined with CR LF, each line ended: the way board files look.
std::string CrLf(std::initializer_list<std::string_view> lines);

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_TEMP_DIR_H_
