#include "support/stopping_file_system.h"

#include <unistd.h>

namespace tessaron::testing_support {

namespace {

class StoppingSink : public ByteSink {
 public:
  StoppingSink(std::unique_ptr<ByteSink> inner, StoppingFileSystem& owner)
      : inner_(std::move(inner)), owner_(owner) {}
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

}  // namespace

void StoppingFileSystem::Step() {
  if (stopAt_ != 0 && ++steps_ == stopAt_) _exit(kStoppedExitCode);
}

std::unique_ptr<ByteSink> StoppingFileSystem::OpenForWriting(std::string_view path,
                                                             WriteMode mode) {
  Step();
  auto sink = inner().OpenForWriting(path, mode);
  if (!sink) return nullptr;
  return std::make_unique<StoppingSink>(std::move(sink), *this);
}

}  // namespace tessaron::testing_support
