/*
 * Wraps another file system so that sinks opened for writing and files opened for update report
 * every flush as done without flushing. Writes, reads, sizes, locks and closes still go straight
 * to the inner objects.
 */
#include "support/flushless_file_system.h"

namespace tessaron::testing_support {

namespace {

class FlushlessSink : public ByteSink {
 public:
  explicit FlushlessSink(std::unique_ptr<ByteSink> inner) : inner_(std::move(inner)) {}
  FileResult Write(const char* data, size_t size) override { return inner_->Write(data, size); }
  // Sync never reaches the inner sink, so the data stay wherever the inner file system's buffering
  // leaves them.
  FileResult Sync() override { return FileResult::Ok(); }
  FileResult Close() override { return inner_->Close(); }

 private:
  std::unique_ptr<ByteSink> inner_;
};

class FlushlessUpdate : public UpdateFile {
 public:
  explicit FlushlessUpdate(std::unique_ptr<UpdateFile> inner) : inner_(std::move(inner)) {}
  long ReadAt(uint64_t offset, char* buffer, size_t size) override {
    return inner_->ReadAt(offset, buffer, size);
  }
  bool WriteAt(uint64_t offset, const char* data, size_t size) override {
    return inner_->WriteAt(offset, data, size);
  }
  bool Size(uint64_t* size) override { return inner_->Size(size); }
  // Always reports success without calling the inner file's Sync.
  bool Sync() override { return true; }
  bool TryLockFirstByte() override { return inner_->TryLockFirstByte(); }
  void UnlockFirstByte() override { inner_->UnlockFirstByte(); }

 private:
  std::unique_ptr<UpdateFile> inner_;
};

}  // namespace

std::unique_ptr<ByteSink> FlushlessFileSystem::OpenForWriting(std::string_view path,
                                                              WriteMode mode) {
  auto sink = inner().OpenForWriting(path, mode);
  // A failed inner open stays null rather than being wrapped.
  if (!sink) return nullptr;
  return std::make_unique<FlushlessSink>(std::move(sink));
}

std::unique_ptr<UpdateFile> FlushlessFileSystem::OpenForUpdate(std::string_view path) {
  auto file = inner().OpenForUpdate(path);
  if (!file) return nullptr;
  return std::make_unique<FlushlessUpdate>(std::move(file));
}

}  // namespace tessaron::testing_support
