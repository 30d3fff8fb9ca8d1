/*
 * Keeps a whole file system in the map files, from path with forward slashes to contents, for the
 * fuzz targets. Map turns a caller's path into a stored key, first as written, otherwise component
 * by component through MatchComponent, and every operation looks files up through it. Directories
 * are never stored: one exists while some key lies under it. Readers get a copy of the contents,
 * while writers and update files work on the stored string itself.
 */
#include "memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/compare.h"

namespace tessaron::fuzzing {

namespace {

// Reads from its own copy of the contents, so writes made after opening are not seen.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string data) : data_(std::move(data)) {}
  long Read(char* buffer, size_t size) override {
    if (pos_ >= data_.size()) return 0;  // at or past the end (after a Seek)
    const size_t n = std::min(size, data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }
  int64_t Seek(int64_t offset, int whence) override {
    const int64_t base = whence == SEEK_SET ? 0
                         : whence == SEEK_CUR ? static_cast<int64_t>(pos_)
                                              : static_cast<int64_t>(data_.size());
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    // Rejects any target position before the start; e.g. with SEEK_END on 10 bytes, offset -11
    // fails and -10 gives 0.
    if (offset < -base) return -1;
    // Past the end is allowed, as lseek allows it; reading there gives nothing.
    pos_ = static_cast<size_t>(base + offset);
    return static_cast<int64_t>(pos_);
  }
  int64_t Size() const override { return static_cast<int64_t>(data_.size()); }

 private:
  std::string data_;
  size_t pos_ = 0;
};

// Writes at a position: from the end when appending, from the start when
// updating an existing file in place.
class StringSink : public ByteSink {
 public:
  StringSink(std::string* target, size_t position) : target_(target), position_(position) {}
  FileResult Write(const char* data, size_t size) override {
    // Grows the target when the write runs past its end, so an update write can extend a file.
    if (position_ + size > target_->size()) target_->resize(position_ + size);
    target_->replace(position_, size, data, size);
    position_ += size;
    return FileResult::Ok();
  }
  FileResult Sync() override { return FileResult::Ok(); }
  FileResult Close() override { return FileResult::Ok(); }

 private:
  // Points into the map's value; valid only while that entry is not erased.
  std::string* target_;
  size_t position_;
};

// Returns an empty view for a path without a slash, so top-level files belong to the directory "".
std::string_view DirectoryOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string WithoutTrailingSlashes(std::string dir) {
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

// Finds how one path component is stored under prefix: an exact match wins at once, otherwise the
// byte-wise smallest stored name that EqualText counts as equal, otherwise the component as given.
// With an empty prefix every key is scanned.
std::string MemoryFileSystem::MatchComponent(const std::string& prefix,
                                             std::string_view component) const {
  std::string best;
  for (auto it = files.lower_bound(prefix);
       it != files.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    std::string_view rest = std::string_view(it->first).substr(prefix.size());
    const std::string_view name = rest.substr(0, rest.find('/'));
    if (name == component) return std::string(component);
    if (EqualText(name, component) && (best.empty() || name < best)) best = name;
  }
  return best.empty() ? std::string(component) : best;
}

// Backslashes become slashes first; an exact key is returned as is. Otherwise each component is
// resolved under the prefix built so far, e.g. "A\\F.ZIP" resolves "A" among top-level names, then
// "F.ZIP" under the result plus a slash; empty components keep their slashes.
std::string MemoryFileSystem::Map(std::string_view path) const {
  std::string text(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  if (files.count(text) != 0) return text;
  std::string mapped;
  size_t from = 0;
  while (true) {
    const size_t slash = text.find('/', from);
    const std::string_view component = std::string_view(text).substr(
        from, slash == std::string::npos ? std::string::npos : slash - from);
    if (!component.empty()) mapped += MatchComponent(mapped, component);
    if (slash == std::string::npos) break;
    mapped += '/';
    from = slash + 1;
  }
  return mapped;
}

// The read-mode flag is ignored; a missing path gives nullptr.
std::unique_ptr<ByteSource> MemoryFileSystem::OpenForReading(std::string_view path, bool) {
  const auto found = files.find(Map(path));
  if (found == files.end()) return nullptr;
  return std::make_unique<StringSource>(found->second);
}

// kExclusive fails on an existing file and kUpdate on a missing one; any other mode creates an
// empty entry if needed. Update writes start at 0 over the old bytes, others at the end, which is
// 0 after kTruncate clears.
std::unique_ptr<ByteSink> MemoryFileSystem::OpenForWriting(std::string_view path, WriteMode mode) {
  const std::string key = Map(path);
  const bool exists = files.count(key) != 0;
  if (mode == WriteMode::kExclusive && exists) return nullptr;
  if (mode == WriteMode::kUpdate && !exists) return nullptr;
  std::string& target = files[key];
  if (mode == WriteMode::kTruncate) target.clear();
  const size_t position = mode == WriteMode::kUpdate ? 0 : target.size();
  return std::make_unique<StringSink>(&target, position);
}

// Files report the shared status with their own size; a path that is no key succeeds only as a
// directory holding at least one direct child.
FileResult MemoryFileSystem::QueryFileStatus(std::string_view path, FileStatus* result) {
  const std::string key = Map(path);
  const auto found = files.find(key);
  if (found != files.end()) {
    *result = status;
    result->size = found->second.size();
    return FileResult::Ok();
  }
  // A directory exists while it holds a file.
  const std::string dir = WithoutTrailingSlashes(key);
  for (const auto& entry : files) {
    if (DirectoryOf(entry.first) == dir) {
      *result = status;
      result->attributes = 0x10;
      return FileResult::Ok();
    }
  }
  return FileResult::Failed(ENOENT);
}

// Lists direct children only, skipping names starting with '.', and returns false both for an
// empty and for a missing directory.
bool MemoryFileSystem::ScanDirectory(std::string_view directory, std::vector<DirEntry>* entries) {
  entries->clear();
  const std::string dir = WithoutTrailingSlashes(Map(directory));
  for (const auto& [path, data] : files) {
    if (DirectoryOf(path) != dir) continue;
    DirEntry entry;
    static_cast<FileStatus&>(entry) = status;
    entry.size = data.size();
    entry.name = path.substr(dir.empty() ? 0 : dir.size() + 1);
    if (entry.name.empty() || entry.name[0] == '.') continue;  // hidden, like the real one
    // Clamped so the length fits its uint8_t field.
    entry.nameLength = static_cast<uint8_t>(std::min<size_t>(entry.name.size(), 255));
    entries->push_back(std::move(entry));
  }
  // Names that CompareText finds equal are ordered byte-wise, so the listing order is the same for
  // every run.
  std::sort(entries->begin(), entries->end(), [](const DirEntry& a, const DirEntry& b) {
    const int order = CompareText(a.name, b.name);
    return order != 0 ? order < 0 : a.name < b.name;
  });
  return !entries->empty();
}

FileResult MemoryFileSystem::Remove(std::string_view path) {
  return files.erase(Map(path)) != 0 ? FileResult::Ok() : FileResult::Failed(ENOENT);
}

// An existing target is overwritten. The target is mapped before the source is erased, so when
// both map to the same key the data is written back under it.
FileResult MemoryFileSystem::Rename(std::string_view from, std::string_view to) {
  const auto found = files.find(Map(from));
  if (found == files.end()) return FileResult::Failed(ENOENT);
  const std::string target = Map(to);
  std::string data = std::move(found->second);
  files.erase(found);
  files[target] = std::move(data);
  return FileResult::Ok();
}

// Unlike Rename, refuses an existing target with EEXIST.
FileResult MemoryFileSystem::CopyFile(std::string_view from, std::string_view to) {
  const auto found = files.find(Map(from));
  if (found == files.end()) return FileResult::Failed(ENOENT);
  const std::string target = Map(to);
  if (files.count(target)) return FileResult::Failed(EEXIST);
  files[target] = found->second;
  return FileResult::Ok();
}

// Keeps the caller's directory part as written and takes the final name from the stored key; if
// "A\\f.zip" maps to "A/F.ZIP", the result is "A\\F.ZIP". A missing file returns the path
// unchanged.
std::string MemoryFileSystem::ExistingName(std::string_view path) {
  const std::string key = Map(path);
  if (files.count(key) == 0) return std::string(path);
  const size_t textCut = path.find_last_of("\\/");
  const size_t keyCut = key.rfind('/');
  std::string result(path.substr(0, textCut == std::string_view::npos ? 0 : textCut + 1));
  result += key.substr(keyCut == std::string::npos ? 0 : keyCut + 1);
  return result;
}

namespace {

// Works directly on the map's string, so writes are visible to every later open; locking always
// succeeds.
class MemoryUpdateFile : public UpdateFile {
 public:
  explicit MemoryUpdateFile(std::string& bytes) : bytes_(bytes) {}
  long ReadAt(uint64_t offset, char* buffer, size_t size) override {
    if (offset >= bytes_.size()) return 0;
    const size_t count = std::min<uint64_t>(size, bytes_.size() - offset);
    bytes_.copy(buffer, count, offset);
    return static_cast<long>(count);
  }
  bool WriteAt(uint64_t offset, const char* data, size_t size) override {
    // Writes reaching past 64 MiB fail, which keeps a fuzzed offset from growing the string
    // without bound.
    if (offset + size > (64u << 20)) return false;  // a full disk, for the fuzzer
    // A write past the end zero-fills the gap first.
    if (bytes_.size() < offset + size) bytes_.resize(offset + size, '\0');
    bytes_.replace(offset, size, data, size);
    return true;
  }
  bool Size(uint64_t* size) override {
    *size = bytes_.size();
    return true;
  }
  bool Sync() override { return true; }
  bool TryLockFirstByte() override { return true; }
  void UnlockFirstByte() override {}

 private:
  std::string& bytes_;
};

}  // namespace

FileResult MemoryFileSystem::RenameNew(std::string_view from, std::string_view to) {
  FileStatus existing;
  // Fails with EEXIST when the target is a file, or a directory holding files.
  if (QueryFileStatus(to, &existing)) return FileResult::Failed(EEXIST);
  return Rename(from, to);
}

// Only direct children whose names start with '.' and are longer than one character count; the
// names come in map key order.
std::vector<std::string> MemoryFileSystem::ListHiddenFiles(std::string_view directory) {
  std::string prefix = Map(directory);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  std::vector<std::string> names;
  for (const auto& [path, bytes] : files) {
    if (!path.starts_with(prefix)) continue;
    const std::string_view name = std::string_view(path).substr(prefix.size());
    if (name.size() > 1 && name[0] == '.' && name.find('/') == std::string_view::npos) {
      names.emplace_back(name);
    }
  }
  return names;
}

// Never creates a file: a missing path gives nullptr.
std::unique_ptr<UpdateFile> MemoryFileSystem::OpenForUpdate(std::string_view path) {
  const auto found = files.find(Map(path));
  if (found == files.end()) return nullptr;
  return std::make_unique<MemoryUpdateFile>(found->second);
}

}  // namespace tessaron::fuzzing
