/*
 * Wraps the streams opened for writing or updating so that each write, each sync and the first
 * close call Step on the owning file system. Step counts the call and ends the process with
 * kStoppedExitCode when the count reaches the stop number. Opening for writing counts a step
 * before the file is opened. Opening for update, reads, size queries and locks pass through
 * uncounted.
 */
#include "support/stopping_file_system.h"

#include <unistd.h>

namespace tessaron::testing_support {

namespace {

class StoppingSink : public ByteSink {
 public:
  StoppingSink(std::unique_ptr<ByteSink> inner, StoppingFileSystem& owner)
      : inner_(std::move(inner)), owner_(owner) {}
  // Because the destructor goes through Close, a sink dropped without an explicit close still
  // counts its close as a step.
  ~StoppingSink() override { (void)Close(); }  // an unchecked close, as the real sink's
  FileResult Write(const char* data, size_t size) override {
    owner_.Step();
    return inner_->Write(data, size);
  }
  FileResult Sync() override {
    owner_.Step();
    return inner_->Sync();
  }
  FileResult Close() override {
    // closed_ keeps a close that follows an explicit Close from counting a second step or closing
    // the inner sink twice.
    if (closed_) return FileResult::Ok();
    closed_ = true;
    owner_.Step();
    return inner_->Close();
  }

 private:
  std::unique_ptr<ByteSink> inner_;
  StoppingFileSystem& owner_;
  bool closed_ = false;
};

class StoppingUpdate : public UpdateFile {
 public:
  StoppingUpdate(std::unique_ptr<UpdateFile> inner, StoppingFileSystem& owner)
      : inner_(std::move(inner)), owner_(owner) {}
  long ReadAt(uint64_t offset, char* buffer, size_t size) override {
    return inner_->ReadAt(offset, buffer, size);
  }
  bool WriteAt(uint64_t offset, const char* data, size_t size) override {
    owner_.Step();
    return inner_->WriteAt(offset, data, size);
  }
  bool Size(uint64_t* size) override { return inner_->Size(size); }
  bool Sync() override {
    owner_.Step();
    return inner_->Sync();
  }
  bool TryLockFirstByte() override { return inner_->TryLockFirstByte(); }
  void UnlockFirstByte() override { inner_->UnlockFirstByte(); }

 private:
  std::unique_ptr<UpdateFile> inner_;
  StoppingFileSystem& owner_;
};

}  // namespace

std::unique_ptr<UpdateFile> StoppingFileSystem::OpenForUpdate(std::string_view path) {
  auto file = inner().OpenForUpdate(path);
  if (!file) return nullptr;
  return std::make_unique<StoppingUpdate>(std::move(file), *this);
}

void StoppingFileSystem::Step() {
  // Pre-increment makes the first counted call step 1; with stopAt_ 2, an open followed by a write
  // exits before the write reaches the inner sink.
  if (++steps_ == stopAt_) _exit(kStoppedExitCode);
}

std::unique_ptr<ByteSink> StoppingFileSystem::OpenForWriting(std::string_view path,
                                                             WriteMode mode) {
  // Stepping before the inner open means that a stop here leaves the file uncreated.
  Step();
  auto sink = inner().OpenForWriting(path, mode);
  if (!sink) return nullptr;
  return std::make_unique<StoppingSink>(std::move(sink), *this);
}

}  // namespace tessaron::testing_support
