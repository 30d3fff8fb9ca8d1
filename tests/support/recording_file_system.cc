/*
 * Wraps another file system so that each call made through it is appended as a (kind, path)
 * record, and each opened stream counts the bytes that pass through it. Opens, status queries,
 * scans, removes, renames, copies, links and folder flushes note their record before forwarding,
 * so failed calls are recorded too. Each successful open wraps its stream in a counting class tied
 * to a new Traffic entry, and Sync on a counting stream notes a kFlush record. Queries match
 * records and Traffic entries by substring of the path. Clear zeroes both but keeps the Traffic
 * entries, which open streams still point to.
 */
#include "support/recording_file_system.h"

namespace tessaron::testing_support {

class RecordingFileSystem::CountingSource : public ByteSource {
 public:
  CountingSource(std::unique_ptr<ByteSource> inner, Traffic* traffic)
      : inner_(std::move(inner)), traffic_(traffic) {}
  long Read(char* buffer, size_t size) override {
    const long n = inner_->Read(buffer, size);
    // Only positive results are bytes: 0 at end of input and negative errors add nothing, and Seek
    // and Size pass through uncounted.
    if (n > 0) traffic_->read += static_cast<uint64_t>(n);
    return n;
  }
  int64_t Seek(int64_t offset, int whence) override { return inner_->Seek(offset, whence); }
  int64_t Size() const override { return inner_->Size(); }
  // A mapped file counts as read whole.
  bool MapWhole(std::string_view* bytes) override {
    if (!inner_->MapWhole(bytes)) return false;
    // The whole mapped size is added even if the caller uses only part of it; a failed map adds
    // nothing.
    traffic_->read += bytes->size();
    return true;
  }

 private:
  std::unique_ptr<ByteSource> inner_;
  Traffic* traffic_;
};

class RecordingFileSystem::CountingSink : public ByteSink {
 public:
  CountingSink(std::unique_ptr<ByteSink> inner, Traffic* traffic, RecordingFileSystem& owner)
      : inner_(std::move(inner)), traffic_(traffic), owner_(owner) {}
  FileResult Write(const char* data, size_t size) override {
    const FileResult written = inner_->Write(data, size);
    // A successful write is counted as the full requested size; a failed one adds nothing.
    if (written) traffic_->written += size;
    return written;
  }
  FileResult Sync() override {
    // The flush is noted before the inner Sync runs, so it is recorded even when the sync fails.
    owner_.Note(Call::kFlush, traffic_->path);
    return inner_->Sync();
  }
  // Closing is neither noted nor counted.
  FileResult Close() override { return inner_->Close(); }

 private:
  std::unique_ptr<ByteSink> inner_;
  Traffic* traffic_;
  RecordingFileSystem& owner_;
};

class RecordingFileSystem::CountingUpdate : public UpdateFile {
 public:
  CountingUpdate(std::unique_ptr<UpdateFile> inner, Traffic* traffic, RecordingFileSystem& owner)
      : inner_(std::move(inner)), traffic_(traffic), owner_(owner) {}
  long ReadAt(uint64_t offset, char* buffer, size_t size) override {
    const long n = inner_->ReadAt(offset, buffer, size);
    if (n > 0) traffic_->read += static_cast<uint64_t>(n);
    return n;
  }
  bool WriteAt(uint64_t offset, const char* data, size_t size) override {
    const bool written = inner_->WriteAt(offset, data, size);
    if (written) traffic_->written += size;
    return written;
  }
  bool Size(uint64_t* size) override { return inner_->Size(size); }
  bool Sync() override {
    owner_.Note(Call::kFlush, traffic_->path);
    return inner_->Sync();
  }
  // Size and the first-byte lock pass through without a record or a count.
  bool TryLockFirstByte() override { return inner_->TryLockFirstByte(); }
  void UnlockFirstByte() override { inner_->UnlockFirstByte(); }

 private:
  std::unique_ptr<UpdateFile> inner_;
  Traffic* traffic_;
  RecordingFileSystem& owner_;
};

// The owned default file system gets a directory-name callback that notes a kFold record for each
// directory read it makes on its own; a file system passed to the other constructor produces no
// such records.
RecordingFileSystem::RecordingFileSystem()
    : own_(std::make_unique<RealFileSystem>(
          [this](const char* directory, std::vector<std::string>* names) {
            Note(Call::kFold, directory);
            return ReadDirectoryNames(directory, names);
          })) {
  // Points the forwarding base at the owned file system; own_ is built in the member initializer
  // first, so the reference is valid here.
  set_inner(*own_);
}

size_t RecordingFileSystem::Count(Call call, std::string_view fragment) const {
  size_t count = 0;
  for (const Record& record : calls_) {
    // The bool adds 0 or 1. An empty fragment is found at position 0 of every path, so Count(call)
    // counts all calls of that kind, while Count(Call::kRead, ".sqi") counts only read opens whose
    // path contains .sqi.
    count += record.call == call && record.path.find(fragment) != std::string::npos;
  }
  return count;
}

uint64_t RecordingFileSystem::BytesRead(std::string_view fragment) const {
  uint64_t bytes = 0;
  // Sums over every Traffic entry, so a file opened three times contributes the counts of all
  // three streams.
  for (const auto& t : traffic_) {
    if (t->path.find(fragment) != std::string::npos) bytes += t->read;
  }
  return bytes;
}

uint64_t RecordingFileSystem::BytesWritten(std::string_view fragment) const {
  uint64_t bytes = 0;
  for (const auto& t : traffic_) {
    if (t->path.find(fragment) != std::string::npos) bytes += t->written;
  }
  return bytes;
}

void RecordingFileSystem::Clear() {
  calls_.clear();
  // Entries are zeroed, not erased, because streams still open hold raw pointers to them.
  for (const auto& t : traffic_) t->read = t->written = 0;
}

RecordingFileSystem::Traffic* RecordingFileSystem::Open(std::string_view path) {
  // A new entry is made per open, even for a path seen before; the unique_ptr keeps its address
  // fixed as the vector grows.
  traffic_.push_back(std::make_unique<Traffic>());
  traffic_.back()->path = std::string(path);
  return traffic_.back().get();
}

std::unique_ptr<ByteSource> RecordingFileSystem::OpenForReading(std::string_view path,
                                                                bool denyWriters) {
  // Noted before forwarding, so an open that fails still counts in Count(Call::kRead) but gets no
  // Traffic entry.
  Note(Call::kRead, path);
  auto source = inner().OpenForReading(path, denyWriters);
  if (!source) return nullptr;
  return std::make_unique<CountingSource>(std::move(source), Open(path));
}

std::unique_ptr<ByteSink> RecordingFileSystem::OpenForWriting(std::string_view path,
                                                              WriteMode mode) {
  Note(Call::kWrite, path);
  auto sink = inner().OpenForWriting(path, mode);
  if (!sink) return nullptr;
  return std::make_unique<CountingSink>(std::move(sink), Open(path), *this);
}

FileResult RecordingFileSystem::QueryFileStatus(std::string_view path, FileStatus* status) {
  Note(Call::kStatus, path);
  return inner().QueryFileStatus(path, status);
}

bool RecordingFileSystem::ScanDirectory(std::string_view directory,
                                        std::vector<DirEntry>* entries) {
  Note(Call::kScan, directory);
  return inner().ScanDirectory(directory, entries);
}

FileResult RecordingFileSystem::Remove(std::string_view path) {
  Note(Call::kRemove, path);
  return inner().Remove(path);
}

FileResult RecordingFileSystem::Rename(std::string_view from, std::string_view to) {
  // Only the source path is recorded, so Count cannot find the rename by its destination.
  Note(Call::kRename, from);
  return inner().Rename(from, to);
}

FileResult RecordingFileSystem::RenameNew(std::string_view from, std::string_view to) {
  Note(Call::kRename, from);
  return inner().RenameNew(from, to);
}

FileResult RecordingFileSystem::CopyFile(std::string_view from, std::string_view to) {
  // Both records are made before the copy runs, so a failed copy still adds a kCopy and a kFlush.
  Note(Call::kCopy, from);
  Note(Call::kFlush, to);  // a copy is flushed before it counts as made
  return inner().CopyFile(from, to);
}

FileResult RecordingFileSystem::LinkNew(std::string_view from, std::string_view to) {
  Note(Call::kLink, from);
  return inner().LinkNew(from, to);
}

FileResult RecordingFileSystem::SyncDirectory(std::string_view directory) {
  Note(Call::kFlushFolder, directory);
  return inner().SyncDirectory(directory);
}

std::unique_ptr<UpdateFile> RecordingFileSystem::OpenForUpdate(std::string_view path) {
  Note(Call::kUpdate, path);
  auto file = inner().OpenForUpdate(path);
  if (!file) return nullptr;
  return std::make_unique<CountingUpdate>(std::move(file), Open(path), *this);
}

}  // namespace tessaron::testing_support
