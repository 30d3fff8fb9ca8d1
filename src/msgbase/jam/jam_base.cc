// JAM bases as message areas: opening, walking the numbers, and the message
// handles.
#include "msgbase/jam/jam_base.h"

#include <utility>

#include "msgbase/jam/jam_files.h"

namespace tessaron {

namespace {

class JamArea : public MessageArea {
 public:
  JamArea(JamFiles files, const LibraryStartup& startup, Clock& clock)
      : files_(std::move(files)), startup_(startup), clock_(clock) {}

  // Checks the base under the lock once, so that a damaged base, or one that
  // another program keeps locked, is not opened.
  bool Check() {
    if (!files_.Lock()) return false;
    bool whole = false;
    const bool sound = Refresh(&whole) &&
                       (whole || files_.Fail(files_.Name(".jdx") + ": not whole 8-byte records")) &&
                       files_.EndIsWhole(records_);
    files_.Unlock();
    return sound;
  }

  std::string TakeFailure() override { return std::exchange(files_.failure, {}); }

  uint32_t HighestMessage() override {
    Refresh();  // a header read in the middle of a change keeps the last count
    if (records_ == 0) return 0;
    const uint32_t last = JamNumberAt(base_, records_ - 1);
    return last == 0 ? 0xFFFFFFFF : last;
  }

  uint32_t NextMessage(uint32_t after) override {
    Refresh();
    const uint32_t first = JamFirstNumber(base_);
    uint64_t position = after < first ? 0 : uint64_t{after} - first + 1;
    // The index is read ahead in pieces, anew for every call: other programs
    // may delete messages meanwhile.
    std::vector<JamIndexRecord> records;
    uint64_t start = position;
    for (; position < records_; ++position) {
      const uint32_t number = JamNumberAt(base_, position);
      if (number == 0) return 0;
      if (position >= start + records.size()) {
        start = position;
        ReadIndexPiece(start, &records);
        // A record that cannot be read is left to ReadMessage, which reports it.
        if (records.empty()) return number;
      }
      if (IsMessage(records[position - start])) return number;
    }
    return 0;
  }

  uint32_t MessageLimit() override { return 0; }

  MessageStatus ReadMessage(uint32_t number, NetmailMessage* message) override {
    files_.failure.clear();
    JamLoaded loaded;
    if (!Load(number, &loaded)) return MessageStatus::kNotOpened;
    if (!loaded.decoded) {
      files_.Fail("message " + std::to_string(number) + ": text longer than " +
                  std::to_string(kMaxTextLength) + " bytes");
      return MessageStatus::kNotRead;
    }
    message->header = std::move(loaded.header);
    message->text = std::move(loaded.text);
    message->control = std::move(loaded.control);
    return MessageStatus::kDone;
  }

  // JAM numbers never shift: the number read is the message marked.
  // A message that does not read whole is never written to.
  MessageStatus MarkReceived(uint32_t number) override {
    files_.failure.clear();
    JamLoaded loaded;
    if (!Load(number, &loaded)) return MessageStatus::kNotOpened;
    if (!loaded.decoded) return MessageStatus::kNotRead;
    return MarkJamMessage(files_, number, JamSecondsOfLocal(LocalTime(clock_.Now())));
  }

  uint32_t Append(const NetmailMessage& message) override {
    files_.failure.clear();
    // Stored without a NUL: readers copy the text as it is, and a NUL would
    // end a packed message early.
    const std::string_view text = std::string_view(message.text).substr(0, message.text.find('\0'));
    uint32_t number = 0;
    if (!AppendJamMessage(files_, message.header, text, message.control, &number)) return 0;
    appended_ = true;
    return number;
  }

  // The index records and the base header that publish the appended messages;
  // their texts and headers were flushed before. Marks are not flushed
  // (message_base.h), though one made before lands with the base header.
  bool Sync() override {
    if (!appended_) return true;
    appended_ = false;
    if (files_.index->Sync() && files_.headers->Sync()) return true;
    return files_.Fail(files_.stem + ": flushing its files failed");
  }

 private:
  // Reads message `number`; read without the lock, it may have been caught
  // while another program was writing it: then once more under the lock.
  bool Load(uint32_t number, JamLoaded* loaded) {
    if (LoadJamMessage(files_, number, startup_, loaded)) return true;
    std::string first = std::exchange(files_.failure, {});
    if (!files_.Lock()) {
      if (!first.empty()) files_.failure = std::move(first);  // what is wrong says more
      return false;
    }
    const bool read = LoadJamMessage(files_, number, startup_, loaded);
    files_.Unlock();
    return read;
  }

  bool Refresh(bool* whole = nullptr) {
    JamBaseHeader base;
    uint32_t records = 0;
    if (!files_.ReadBaseHeader(&base) || !files_.IndexRecords(&records, whole)) return false;
    base_ = base;
    records_ = records;
    return true;
  }

  void ReadIndexPiece(uint64_t position, std::vector<JamIndexRecord>* records) {
    records->clear();
    std::string bytes(kIndexPiece * kJamIndexRecordSize, '\0');
    const long got =
        files_.index->ReadAt(position * kJamIndexRecordSize, bytes.data(), bytes.size());
    for (long at = 0; at + static_cast<long>(kJamIndexRecordSize) <= got;
         at += static_cast<long>(kJamIndexRecordSize)) {
      records->push_back(DecodeJamIndexRecord(std::string_view(bytes).substr(at)));
    }
  }

  // False for a hole and for a message flagged deleted: numbers the scan
  // passes over silently. A header that cannot be read is left to
  // ReadMessage, which reports it.
  bool IsMessage(const JamIndexRecord& record) {
    if (record.hole()) return false;
    JamMessageHeader fixed;
    return files_.ReadFixedHeader(record.headerOffset, &fixed) != nullptr ||
           !(fixed.attribute & kJamDeleted);
  }

  static constexpr size_t kIndexPiece = 512;
  JamFiles files_;
  LibraryStartup startup_;
  Clock& clock_;
  JamBaseHeader base_;
  uint32_t records_ = 0;
  bool appended_ = false;  // a message was appended since the last Sync
};

// Opens one file of the base for reading and writing; null, and the reason
// noted, when it is missing or cannot be opened so.
std::unique_ptr<UpdateFile> OpenPart(FileSystem& files, JamFiles& base, const char* extension) {
  const std::string path = base.stem + extension;
  auto file = files.OpenForUpdate(path);
  if (file) return file;
  FileStatus status;
  const FileResult found = files.QueryFileStatus(path, &status);
  base.Fail(base.Name(extension) +
            (found.missing() ? ": missing" : ": cannot be opened for reading and writing"));
  return nullptr;
}

}  // namespace

std::unique_ptr<MessageArea> OpenJamArea(FileSystem& files, std::string_view path,
                                         const LibraryStartup& startup, const BaseLockWait& wait,
                                         Clock& clock, std::string* failure) {
  JamFiles base;
  base.stem = std::string(path);
  base.wait = wait;
  std::unique_ptr<JamArea> area;
  if (path.empty()) {
    base.Fail("no path after the prefix");
  } else if ((base.headers = OpenPart(files, base, ".jhr")) &&
             (base.texts = OpenPart(files, base, ".jdt")) &&
             (base.index = OpenPart(files, base, ".jdx"))) {
    // The lastread file is never read or written, but without it other JAM
    // programs cannot open the base, and crashmail then creates it anew.
    FileStatus status;
    if (!files.QueryFileStatus(base.stem + ".jlr", &status)) {
      base.Fail(base.Name(".jlr") +
                ": missing (other JAM programs cannot open the base without it)");
    } else {
      area = std::make_unique<JamArea>(std::move(base), startup, clock);
      if (area->Check()) return area;
    }
  }
  if (failure) *failure = area ? area->TakeFailure() : base.failure;
  return nullptr;
}

}  // namespace tessaron
