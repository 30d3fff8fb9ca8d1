#include "memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/compare.h"

namespace tessaron::fuzzing {

namespace {

class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string data) : data_(std::move(data)) {}
  long Read(char* buffer, size_t size) override {
    const size_t n = std::min(size, data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }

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
    if (position_ + size > target_->size()) target_->resize(position_ + size);
    target_->replace(position_, size, data, size);
    position_ += size;
    return FileResult::Ok();
  }
  FileResult Sync() override { return FileResult::Ok(); }
  FileResult Close() override { return FileResult::Ok(); }

 private:
  std::string* target_;
  size_t position_;
};

std::string_view DirectoryOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

}  // namespace

std::unique_ptr<ByteSource> MemoryFileSystem::OpenForReading(std::string_view path, bool) {
  const auto found = files.find(std::string(path));
  if (found == files.end()) return nullptr;
  return std::make_unique<StringSource>(found->second);
}

std::unique_ptr<ByteSink> MemoryFileSystem::OpenForWriting(std::string_view path, WriteMode mode) {
  const std::string key(path);
  const bool exists = files.count(key) != 0;
  if (mode == WriteMode::kExclusive && exists) return nullptr;
  if (mode == WriteMode::kUpdate && !exists) return nullptr;
  std::string& target = files[key];
  if (mode == WriteMode::kTruncate) target.clear();
  const size_t position = mode == WriteMode::kUpdate ? 0 : target.size();
  return std::make_unique<StringSink>(&target, position);
}

FileResult MemoryFileSystem::QueryFileStatus(std::string_view path, FileStatus* result) {
  const auto found = files.find(std::string(path));
  if (found != files.end()) {
    *result = status;
    result->size = found->second.size();
    return FileResult::Ok();
  }
  // A directory exists while it holds a file.
  std::string_view dir = path;
  while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.remove_suffix(1);
  for (const auto& entry : files) {
    if (DirectoryOf(entry.first) == dir) {
      *result = status;
      result->attributes = 0x10;
      return FileResult::Ok();
    }
  }
  return FileResult::Failed(ENOENT);
}

bool MemoryFileSystem::ScanDirectory(std::string_view directory, std::vector<DirEntry>* entries) {
  entries->clear();
  std::string_view dir = directory;
  while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.remove_suffix(1);
  for (const auto& [path, data] : files) {
    if (DirectoryOf(path) != dir) continue;
    DirEntry entry;
    static_cast<FileStatus&>(entry) = status;
    entry.size = data.size();
    entry.name = path.substr(dir.empty() ? 0 : dir.size() + 1);
    entry.nameLength = static_cast<uint8_t>(std::min<size_t>(entry.name.size(), 255));
    entries->push_back(std::move(entry));
  }
  std::sort(entries->begin(), entries->end(),
            [](const DirEntry& a, const DirEntry& b) { return CompareText(a.name, b.name) < 0; });
  return !entries->empty();
}

FileResult MemoryFileSystem::Remove(std::string_view path) {
  return files.erase(std::string(path)) != 0 ? FileResult::Ok() : FileResult::Failed(ENOENT);
}

FileResult MemoryFileSystem::Rename(std::string_view from, std::string_view to) {
  const auto found = files.find(std::string(from));
  if (found == files.end()) return FileResult::Failed(ENOENT);
  std::string data = std::move(found->second);
  files.erase(found);
  files[std::string(to)] = std::move(data);
  return FileResult::Ok();
}

FileResult MemoryFileSystem::CopyFile(std::string_view from, std::string_view to) {
  const auto found = files.find(std::string(from));
  if (found == files.end()) return FileResult::Failed(ENOENT);
  if (files.count(std::string(to))) return FileResult::Failed(EEXIST);
  files[std::string(to)] = found->second;
  return FileResult::Ok();
}

}  // namespace tessaron::fuzzing
