// Squish bases as message areas: opening, reading, and the message handles.
#include "msgbase/squish/squish_base.h"

#include <cstring>
#include <thread>

#include "msgbase/squish/squish_files.h"

namespace tessaron {

// Deviation: the robot locks a Squish base while it changes it (the definition
// takes no lock); other FidoNet programs change the same base at any time.
bool SquishFiles::Lock() {
  for (int attempt = 0; attempt < std::max(wait.attempts, 1); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(wait.pause);
    if (data->TryLockFirstByte()) return true;
  }
  return false;
}

bool SquishFiles::ReadHeader(SquishBaseHeader* header, std::string* raw) {
  std::string bytes(kSquishBaseHeaderSize, '\0');
  if (data->ReadAt(0, bytes.data(), bytes.size()) != static_cast<long>(bytes.size())) return false;
  if (!DecodeSquishBaseHeader(bytes, header)) return false;
  if (raw) *raw = std::move(bytes);
  return true;
}

bool SquishFiles::ReadableCount(const SquishBaseHeader& header, uint32_t* count) {
  uint64_t size = 0;
  if (!index->Size(&size)) return false;
  *count = static_cast<uint32_t>(
      std::min<uint64_t>(header.messageCount, size / kSquishIndexRecordSize));
  return true;
}

bool SquishFiles::ReadIndexRecord(uint32_t position, SquishIndexRecord* record) {
  char bytes[kSquishIndexRecordSize];
  const uint64_t at = static_cast<uint64_t>(position) * kSquishIndexRecordSize;
  if (index->ReadAt(at, bytes, sizeof bytes) != static_cast<long>(sizeof bytes)) return false;
  *record = DecodeSquishIndexRecord(std::string_view(bytes, sizeof bytes));
  return true;
}

bool LoadSquishMessage(SquishFiles& files, uint32_t number, const LibraryStartup& startup,
                       SquishLoaded* loaded) {
  SquishBaseHeader base;
  uint32_t count = 0;
  if (number == 0 || !files.ReadHeader(&base) || !files.ReadableCount(base, &count) ||
      number > count) {
    return false;
  }
  SquishIndexRecord record;
  if (!files.ReadIndexRecord(number - 1, &record)) return false;
  if (record.offset < base.length || record.offset >= base.endFrame || record.uid == 0 ||
      record.uid == 0xFFFFFFFF) {
    return false;
  }
  std::string frameBytes(kSquishFrameHeaderSize, '\0');
  SquishFrameHeader frame;
  if (files.data->ReadAt(record.offset, frameBytes.data(), frameBytes.size()) !=
          static_cast<long>(frameBytes.size()) ||
      !DecodeSquishFrameHeader(frameBytes, &frame)) {
    return false;
  }
  // Only a normal frame is a message: a free frame holds old bytes, and a busy
  // one is being rewritten by another program.
  // Deviation (safety): a frame must end within the file as well as within the
  // header's logical end, so damaged lengths never make the reader allocate
  // more than the file holds.
  const uint64_t end = uint64_t{record.offset} + kSquishFrameHeaderSize + frame.messageLength;
  uint64_t dataSize = 0;
  if (frame.type != kSquishFrameNormal || frame.messageLength < kSquishMessageHeaderSize ||
      frame.controlLength > frame.messageLength - kSquishMessageHeaderSize ||
      frame.messageLength > frame.frameLength || end > base.endFrame ||
      !files.data->Size(&dataSize) || end > dataSize) {
    return false;
  }
  std::string bytes(frame.messageLength, '\0');
  if (files.data->ReadAt(record.offset + kSquishFrameHeaderSize, bytes.data(), bytes.size()) !=
      static_cast<long>(bytes.size())) {
    return false;
  }
  SquishLoaded read;
  uint32_t headerUid = 0;
  read.decoded = DecodeSquishMessage(bytes, frame.controlLength, startup, &read.header, &headerUid,
                                     &read.text);
  // A header that names another message than its index record: the index was
  // read at another moment than the frame, or the base is damaged.
  if (read.decoded && (read.header.attributes & kSquishAttributeUid) && headerUid != record.uid) {
    return false;
  }
  read.uid = record.uid;
  *loaded = std::move(read);
  return true;
}

namespace {

class SquishArea;

class SquishMessage : public Message {
 public:
  SquishMessage(SquishFiles& files, MessageOpenMode mode, SquishLoaded loaded)
      : files_(files), mode_(mode), loaded_(std::move(loaded)) {}

  size_t TextLength() override { return loaded_.decoded ? loaded_.text.size() : 0; }

  long Read(MessageHeader* header, size_t count, std::string* text) override {
    if (!loaded_.decoded || mode_ == MessageOpenMode::kCreate) return -1;
    *header = loaded_.header;
    if (!text) return 0;
    text->assign(loaded_.text, 0, std::min(count, loaded_.text.size()));
    return static_cast<long>(text->size());
  }

  long Write(const MessageHeader& header, const char* text, size_t textLength, size_t totalLength,
             size_t controlLength, const char* control) override {
    const bool headerAlone =
        !text && textLength == 0 && totalLength == 0 && controlLength == 0 && !control;
    if (mode_ == MessageOpenMode::kCreate) {
      if (headerAlone || written_) return -1;
      const std::string_view body = text ? std::string_view(text, strnlen(text, textLength)) : "";
      const std::string_view items =
          control ? std::string_view(control, strnlen(control, controlLength)) : "";
      written_ = AppendSquishMessage(files_, header, body, items);
      return written_ ? 0 : -1;
    }
    // An existing message: its header alone is rewritten in place.
    if (mode_ != MessageOpenMode::kReadWrite || !headerAlone || !loaded_.decoded) return -1;
    if (!RewriteSquishHeader(files_, loaded_.uid, loaded_.header, header)) return -1;
    loaded_.header = header;
    return 0;
  }

 private:
  SquishFiles& files_;
  MessageOpenMode mode_;
  SquishLoaded loaded_;
  bool written_ = false;
};

class SquishArea : public MessageArea {
 public:
  SquishArea(SquishFiles files, const LibraryStartup& startup)
      : files_(std::move(files)), startup_(startup) {}

  // Reads the header under the lock once, so that a base another program
  // keeps locked, or a damaged one, is not opened.
  bool Check() {
    if (!files_.Lock()) return false;
    const bool sound = Refresh();
    files_.Unlock();
    return sound;
  }

  uint32_t HighestMessage() override {
    Refresh();  // a header read in the middle of a change keeps the last count
    return count_;
  }

  uint32_t MessageLimit() override { return limit_; }

  std::unique_ptr<Message> OpenMessage(MessageOpenMode mode, uint32_t number) override {
    if (mode == MessageOpenMode::kCreate) {
      if (number != 0) return nullptr;  // only new messages are created
      return std::make_unique<SquishMessage>(files_, mode, SquishLoaded());
    }
    SquishLoaded loaded;
    if (!LoadSquishMessage(files_, number, startup_, &loaded)) {
      // Read without the lock, the message may have been caught in the middle
      // of another program's change: once more under the lock.
      if (!files_.Lock()) return nullptr;
      const bool read = LoadSquishMessage(files_, number, startup_, &loaded);
      files_.Unlock();
      if (!read) return nullptr;
    }
    return std::make_unique<SquishMessage>(files_, mode, std::move(loaded));
  }

 private:
  bool Refresh() {
    SquishBaseHeader header;
    uint32_t count = 0;
    if (!files_.ReadHeader(&header) || !files_.ReadableCount(header, &count)) return false;
    count_ = count;
    limit_ = header.maxMessages;
    return true;
  }

  SquishFiles files_;
  LibraryStartup startup_;
  uint32_t count_ = 0;
  uint32_t limit_ = 0;
};

}  // namespace

std::unique_ptr<MessageArea> OpenSquishArea(FileSystem& files, std::string_view path,
                                            const LibraryStartup& startup,
                                            const BaseLockWait& wait) {
  if (path.empty()) return nullptr;
  SquishFiles base;
  base.data = files.OpenForUpdate(std::string(path) + ".sqd");
  base.index = files.OpenForUpdate(std::string(path) + ".sqi");
  if (!base.data || !base.index) return nullptr;
  base.wait = wait;
  auto area = std::make_unique<SquishArea>(std::move(base), startup);
  if (!area->Check()) return nullptr;
  return area;
}

}  // namespace tessaron
