/*
 * Wraps another file system and fails the operations whose path contains a chosen fragment. Opens
 * fail by returning null. Removes, renames, RenameNew and LinkNew fail with EIO and never reach
 * the inner system. Writes, flushes and closes fail through a FaultySink wrapped around the inner
 * sink, which is added only when one of those faults applies.
 */
#include "support/faulty_file_system.h"

namespace tessaron::testing_support {

namespace {

class FaultySink : public ByteSink {
 public:
  FaultySink(std::unique_ptr<ByteSink> inner, size_t room, bool failClose, bool failFlush)
      : inner_(std::move(inner)), room_(room), failClose_(failClose), failFlush_(failFlush) {}
  FileResult Write(const char* data, size_t size) override {
    // With room 10 and a 25-byte write, 10 bytes pass, room drops to 0 and ENOSPC is returned;
    // every later non-empty write then passes nothing and fails.
    if (size > room_) {
      // The part that still fits reaches the disk; the write as a whole fails.
      (void)inner_->Write(data, room_);
      room_ = 0;
      return FileResult::Failed(ENOSPC);
    }
    room_ -= size;
    return inner_->Write(data, size);
  }
  FileResult Sync() override { return failFlush_ ? FileResult::Failed(EIO) : inner_->Sync(); }
  FileResult Close() override {
    // The inner close always runs first. Only a successful close is turned into EIO; a failing
    // inner close is returned as it is.
    const FileResult closed = inner_->Close();
    return closed && failClose_ ? FileResult::Failed(EIO) : closed;
  }

 private:
  std::unique_ptr<ByteSink> inner_;
  size_t room_;
  bool failClose_;
  bool failFlush_;
};

}  // namespace

bool FaultyFileSystem::Matches(const std::vector<std::string>& fragments, std::string_view path) {
  for (const std::string& fragment : fragments) {
    if (path.find(fragment) != std::string_view::npos) return true;
  }
  return false;
}

std::unique_ptr<ByteSource> FaultyFileSystem::OpenForReading(std::string_view path,
                                                             bool denyWriters) {
  if (Matches(opens_, path)) return nullptr;
  return inner().OpenForReading(path, denyWriters);
}

std::unique_ptr<ByteSink> FaultyFileSystem::OpenForWriting(std::string_view path, WriteMode mode) {
  if (Matches(opens_, path)) return nullptr;
  auto sink = inner().OpenForWriting(path, mode);
  if (!sink) return nullptr;
  // SIZE_MAX stands for no write limit; when several write faults match, the one added last wins.
  size_t room = static_cast<size_t>(-1);
  for (const WriteFault& fault : writes_) {
    if (path.find(fault.fragment) != std::string_view::npos) room = fault.bytes;
  }
  const bool failClose = Matches(closes_, path);
  const bool failFlush = Matches(flushes_, path);
  // With no matching fault, the inner sink is returned unwrapped.
  if (room == static_cast<size_t>(-1) && !failClose && !failFlush) return sink;
  return std::make_unique<FaultySink>(std::move(sink), room, failClose, failFlush);
}

FileResult FaultyFileSystem::Remove(std::string_view path) {
  if (Matches(removes_, path)) return FileResult::Failed(EIO);
  return inner().Remove(path);
}

FileResult FaultyFileSystem::Rename(std::string_view from, std::string_view to) {
  // A match on either path is enough, and the inner rename is then never attempted.
  if (Matches(renames_, from) || Matches(renames_, to)) return FileResult::Failed(EIO);
  return inner().Rename(from, to);
}

FileResult FaultyFileSystem::RenameNew(std::string_view from, std::string_view to) {
  if (Matches(renames_, from) || Matches(renames_, to)) return FileResult::Failed(EIO);
  return inner().RenameNew(from, to);
}

FileResult FaultyFileSystem::LinkNew(std::string_view from, std::string_view to) {
  if (Matches(renames_, from) || Matches(renames_, to)) return FileResult::Failed(EIO);
  return inner().LinkNew(from, to);
}

FileResult FaultyFileSystem::SyncDirectory(std::string_view directory) {
  // FailFlush fragments also match folder paths here, so a matching folder sync fails too.
  if (Matches(flushes_, directory)) return FileResult::Failed(EIO);
  return inner().SyncDirectory(directory);
}

}  // namespace tessaron::testing_support
