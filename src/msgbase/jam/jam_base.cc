// JAM bases as message areas: opening, walking the numbers, and the message
// handles.
#include "msgbase/jam/jam_base.h"

#include <cstring>
#include <utility>

#include "msgbase/jam/jam_files.h"

namespace tessaron {

namespace {

class JamMessage : public Message {
 public:
  JamMessage(JamFiles& files, Clock& clock, MessageOpenMode mode, uint32_t number, JamLoaded loaded)
      : files_(files), clock_(clock), mode_(mode), number_(number), loaded_(std::move(loaded)) {}

  size_t TextLength() override { return loaded_.decoded ? loaded_.text.size() : 0; }

  long Read(MessageHeader* header, size_t count, std::string* text) override {
    if (mode_ == MessageOpenMode::kCreate) return -1;
    if (!loaded_.decoded) {
      files_.Fail("message " + std::to_string(number_) + ": text longer than " +
                  std::to_string(kMaxTextLength) + " bytes");
      return -1;
    }
    *header = loaded_.header;
    if (!text) return 0;
    text->assign(loaded_.text, 0, std::min(count, loaded_.text.size()));
    return static_cast<long>(text->size());
  }

  long Write(const MessageHeader& header, const char* text, size_t textLength, size_t totalLength,
             size_t controlLength, const char* control) override {
    files_.failure.clear();
    const bool headerAlone =
        !text && textLength == 0 && totalLength == 0 && controlLength == 0 && !control;
    if (mode_ == MessageOpenMode::kCreate) {
      if (headerAlone || written_) return -1;
      // The text is stored without its NUL: readers copy it as it is, and a
      // NUL would end a packed message early.
      const std::string_view body = text ? std::string_view(text, strnlen(text, textLength)) : "";
      const std::string_view items =
          control ? std::string_view(control, strnlen(control, controlLength)) : "";
      written_ = AppendJamMessage(files_, header, body, items);
      return written_ ? 0 : -1;
    }
    if (mode_ != MessageOpenMode::kReadWrite || !headerAlone || !loaded_.decoded) return -1;
    // Only attributes change in place; names, subject and addresses live in
    // subfields, and changing them would move the header, which is never done.
    MessageHeader rest = header;
    rest.attributes = loaded_.header.attributes;
    const MessageHeader& was = loaded_.header;
    if (rest.from != was.from || rest.to != was.to || rest.subject != was.subject ||
        rest.origin != was.origin || rest.destination != was.destination ||
        rest.writtenDate != was.writtenDate || rest.writtenTime != was.writtenTime ||
        rest.arrivedDate != was.arrivedDate || rest.arrivedTime != was.arrivedTime) {
      files_.Fail("message " + std::to_string(number_) + ": only attributes are rewritten");
      return -1;
    }
    const uint32_t added = JamAttributesOf(header.attributes & ~was.attributes);
    const uint32_t removed = JamAttributesOf(was.attributes & ~header.attributes);
    if (added == 0 && removed == 0) return 0;
    const uint32_t now = JamSecondsOfLocal(LocalTime(clock_.Now()));
    if (!MarkJamMessage(files_, number_, added, removed, now)) return -1;
    loaded_.header.attributes = header.attributes;
    return 0;
  }

 private:
  JamFiles& files_;
  Clock& clock_;
  MessageOpenMode mode_;
  uint32_t number_;
  JamLoaded loaded_;
  bool written_ = false;
};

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
        // A record that cannot be read is left to OpenMessage, which reports it.
        if (records.empty()) return number;
      }
      if (IsMessage(records[position - start])) return number;
    }
    return 0;
  }

  std::unique_ptr<Message> OpenMessage(MessageOpenMode mode, uint32_t number) override {
    files_.failure.clear();
    if (mode == MessageOpenMode::kCreate) {
      if (number != 0) return nullptr;  // only new messages are created
      return std::make_unique<JamMessage>(files_, clock_, mode, 0, JamLoaded());
    }
    JamLoaded loaded;
    if (!LoadJamMessage(files_, number, startup_, &loaded)) {
      // Read without the lock, the message may have been caught while another
      // program was writing it: once more under the lock.
      std::string first = std::exchange(files_.failure, {});
      if (!files_.Lock()) {
        if (!first.empty()) files_.failure = std::move(first);  // what is wrong says more
        return nullptr;
      }
      const bool read = LoadJamMessage(files_, number, startup_, &loaded);
      files_.Unlock();
      if (!read) return nullptr;
    }
    return std::make_unique<JamMessage>(files_, clock_, mode, number, std::move(loaded));
  }

 private:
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
  // OpenMessage, which reports it.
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
