// Squish bases as message areas: opening, reading, and the message handles.
#include "msgbase/squish/squish_base.h"

#include <map>
#include <thread>

#include "msgbase/base_probe.h"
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
  if (!SquishMessageFrameFits(base, record.offset, frame) || !files.data->Size(&dataSize) ||
      end > dataSize) {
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
                                     &read.text, &read.control);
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

  // Numbers run from 1 to the count without gaps.
  uint32_t NextMessage(uint32_t after) override {
    return after < HighestMessage() ? after + 1 : 0;
  }

  uint32_t MessageLimit() override { return limit_; }

  MessageStatus ReadMessage(uint32_t number, NetmailMessage* message) override {
    SquishLoaded loaded;
    if (!Load(number, &loaded)) return MessageStatus::kNotOpened;
    if (!loaded.decoded) return MessageStatus::kNotRead;
    read_[number] = {loaded.uid, loaded.header};
    message->header = std::move(loaded.header);
    message->text = std::move(loaded.text);
    message->control = std::move(loaded.control);
    return MessageStatus::kDone;
  }

  // The message read as `number` is found again by its unique id, since
  // another program may have renumbered the base since it was read.
  MessageStatus MarkReceived(uint32_t number) override {
    auto known = read_.find(number);
    if (known == read_.end()) {
      SquishLoaded loaded;
      if (!Load(number, &loaded)) return MessageStatus::kNotOpened;
      if (!loaded.decoded) return MessageStatus::kNotRead;
      known = read_.emplace(number, ReadHeader{loaded.uid, loaded.header}).first;
    }
    MessageHeader after = known->second.header;
    after.attributes |= kAttributeReceived;
    // The mark is not flushed: see Sync.
    if (!RewriteSquishHeader(files_, known->second.uid, known->second.header, after)) {
      return MessageStatus::kNotWritten;
    }
    read_.erase(known);
    return MessageStatus::kDone;
  }

  uint32_t Append(const NetmailMessage& message) override {
    uint32_t number = 0;
    if (!AppendSquishMessage(files_, message.header, message.text, message.control, &number)) {
      return 0;
    }
    appended_ = true;
    return number;
  }

  // The base header that publishes the appended messages; their frames and
  // index records were flushed before it was written. Marks are not flushed
  // (message_base.h), though a mark made before lands with the header.
  bool Sync() override {
    if (!appended_) return true;
    appended_ = false;
    return files_.data->Sync();
  }

 private:
  // Reads message `number`; read without the lock, it may have been caught in
  // the middle of another program's change: then once more under the lock.
  bool Load(uint32_t number, SquishLoaded* loaded) {
    if (LoadSquishMessage(files_, number, startup_, loaded)) return true;
    if (!files_.Lock()) return false;
    const bool read = LoadSquishMessage(files_, number, startup_, loaded);
    files_.Unlock();
    return read;
  }

  bool Refresh() {
    SquishBaseHeader header;
    uint32_t count = 0;
    if (!files_.ReadHeader(&header) || !files_.ReadableCount(header, &count)) return false;
    count_ = count;
    limit_ = header.maxMessages;
    return true;
  }

  // What a later mark needs of a message read: its unique id and its header.
  struct ReadHeader {
    uint32_t uid = 0;
    MessageHeader header;
  };

  SquishFiles files_;
  LibraryStartup startup_;
  std::map<uint32_t, ReadHeader> read_;  // by the number it was read as
  uint32_t count_ = 0;
  uint32_t limit_ = 0;
  bool appended_ = false;  // a message was appended since the last Sync
};

}  // namespace

std::string ProbeSquishArea(FileSystem& files, std::string_view path) {
  if (path.empty()) return "no base named after the \"$\"";
  const std::string data = std::string(path) + ".sqd";
  for (const std::string& file : {data, std::string(path) + ".sqi"}) {
    if (std::string problem = ProbeBaseFile(files, "Squish", file); !problem.empty()) {
      return problem;
    }
  }
  SquishBaseHeader header;
  if (!DecodeSquishBaseHeader(FirstBytes(files, data, kSquishBaseHeaderSize), &header)) {
    return data + " is not a Squish base: its header does not check";
  }
  return {};
}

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
