// The two changes the robot makes to a JAM base: appending a reply and
// marking a request. Both run under the byte-0 lock of the header file from
// before the base header is read until it is written, read anew everything
// they depend on, check every write and write nothing more after a failure.
// A failure before the index record is written leaves bytes past the last
// record of a file, which every reader skips and the next append follows.
#include "msgbase/jam/jam_files.h"

namespace tessaron {

namespace {

template <typename Change>
bool Locked(JamFiles& files, Change change) {
  if (!files.Lock()) return false;
  const bool done = change();
  files.Unlock();
  return done;
}

bool WriteAt(JamFiles& files, UpdateFile& file, const char* extension, uint64_t offset,
             std::string_view bytes) {
  if (file.WriteAt(offset, bytes.data(), bytes.size())) return true;
  return files.Fail(files.Name(extension) + ": write failed");
}

bool Append(JamFiles& files, const MessageHeader& header, std::string_view text,
            std::string_view control, uint32_t* appended) {
  // 1. What the append depends on, read anew under the lock.
  std::string raw;
  JamBaseHeader base;
  uint32_t records = 0;
  bool whole = false;
  uint64_t textSize = 0, headerSize = 0;
  if (!files.ReadBaseHeader(&base, &raw) || !files.IndexRecords(&records, &whole)) return false;
  if (!whole) return files.Fail(files.Name(".jdx") + ": not whole 8-byte records");
  if (!files.EndIsWhole(records)) return false;
  if (!files.texts->Size(&textSize) || !files.headers->Size(&headerSize)) {
    return files.Fail(files.stem + ": the size of its files cannot be told");
  }
  const uint32_t number = JamNumberAt(base, records);
  if (number == 0) return files.Fail(files.stem + ": no message number left");

  JamMessageHeader fixed;
  uint32_t receiverCrc = 0;
  const std::string subfields = EncodeJamSubfields(header, control, &fixed, &receiverCrc);
  fixed.messageNumber = number;
  fixed.attribute = JamAttributesOf(header.attributes) | kJamLocal | kJamPrivate | kJamTypeNet;
  fixed.dateWritten = JamSecondsOf(header.writtenDate, header.writtenTime);
  fixed.textOffset = static_cast<uint32_t>(textSize);
  fixed.textLength = static_cast<uint32_t>(text.size());
  if (textSize + text.size() > kJamMaxFileSize ||
      headerSize + kJamMessageHeaderSize + subfields.size() > kJamMaxFileSize) {
    return files.Fail(files.stem + ": the base has reached 2 GB");
  }
  const JamIndexRecord record{receiverCrc, static_cast<uint32_t>(headerSize)};

  // 2. The text, 3. the header and its subfields, each at the end of its
  // file and on the disk before anything names them: a power cut must never
  // leave a numbered message whose bytes are missing.
  if (!WriteAt(files, *files.texts, ".jdt", textSize, text) ||
      !WriteAt(files, *files.headers, ".jhr", headerSize,
               EncodeJamMessageHeader(fixed) + subfields)) {
    return false;
  }
  if (!files.texts->Sync() || !files.headers->Sync()) {
    return files.Fail(files.stem + ": flushing its files failed");
  }
  // 4. The index record, which numbers the message; 5. the base header, which
  // counts it. Both flushed by the area's Sync.
  if (!WriteAt(files, *files.index, ".jdx", uint64_t{records} * kJamIndexRecordSize,
               EncodeJamIndexRecord(record))) {
    return false;
  }
  // From here on the message is there: every reader counts by the index. A
  // base header that cannot be written leaves only its counters behind.
  *appended = number;
  base.activeMessages += 1;
  base.modCounter += 1;
  PatchJamBaseHeader(base, &raw);
  (void)WriteAt(files, *files.headers, ".jhr", 0, raw);
  return true;
}

MessageStatus Mark(JamFiles& files, uint32_t number, uint32_t dateReceived) {
  std::string raw, fixedBytes;
  JamBaseHeader base;
  uint32_t records = 0, position = 0;
  JamIndexRecord record;
  JamMessageHeader fixed;
  if (!files.ReadBaseHeader(&base, &raw) || !files.IndexRecords(&records)) {
    return MessageStatus::kNotWritten;
  }
  // The message must still be there as it was read: another program may have
  // deleted it meanwhile.
  const auto gone = [&files, number](const std::string& why) {
    files.Fail("message " + std::to_string(number) + ": " + why);
    return MessageStatus::kNotOpened;
  };
  if (!JamPositionOf(base, records, number, &position)) return gone("deleted by another program");
  if (!files.ReadIndexRecord(position, &record)) return MessageStatus::kNotWritten;
  if (record.hole()) return gone("deleted by another program");
  if (const char* problem = files.ReadFixedHeader(record.headerOffset, &fixed, &fixedBytes)) {
    return gone(problem);
  }
  if ((fixed.attribute & kJamDeleted) || !JamHeaderIsNumber(base, fixed, position, number)) {
    return gone("deleted by another program");
  }
  if (fixed.attribute & kJamRead) return MessageStatus::kDone;
  PatchJamMessageHeader(fixed.attribute | kJamRead, dateReceived, &fixedBytes);
  if (!WriteAt(files, *files.headers, ".jhr", record.headerOffset, fixedBytes)) {
    return MessageStatus::kNotWritten;
  }
  base.modCounter += 1;
  PatchJamBaseHeader(base, &raw);
  return WriteAt(files, *files.headers, ".jhr", 0, raw) ? MessageStatus::kDone
                                                        : MessageStatus::kNotWritten;
}

}  // namespace

bool AppendJamMessage(JamFiles& files, const MessageHeader& header, std::string_view text,
                      std::string_view control, uint32_t* number) {
  return Locked(files, [&] { return Append(files, header, text, control, number); });
}

MessageStatus MarkJamMessage(JamFiles& files, uint32_t number, uint32_t dateReceived) {
  if (!files.Lock()) return MessageStatus::kNotWritten;
  const MessageStatus status = Mark(files, number, dateReceived);
  files.Unlock();
  return status;
}

}  // namespace tessaron
