// The two changes the robot makes to a JAM base: appending a reply and
// marking a request. Both run under the byte-0 lock of the header file from
// before the base header is read until it is written, read anew everything
// they depend on, check every write and write nothing more after a failure.
// A failure before the base header is written leaves bytes past the last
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
            std::string_view control) {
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

  // 2. The text, 3. the header and its subfields, 4. the index record: each
  // at the end of its file. 5. The base header, which counts the message.
  if (!WriteAt(files, *files.texts, ".jdt", textSize, text) ||
      !WriteAt(files, *files.headers, ".jhr", headerSize,
               EncodeJamMessageHeader(fixed) + subfields) ||
      !WriteAt(files, *files.index, ".jdx", uint64_t{records} * kJamIndexRecordSize,
               EncodeJamIndexRecord(record))) {
    return false;
  }
  base.activeMessages += 1;
  base.modCounter += 1;
  PatchJamBaseHeader(base, &raw);
  if (!WriteAt(files, *files.headers, ".jhr", 0, raw)) return false;
  // On the disk before the robot marks the request: a power cut must not keep
  // the mark and lose the reply.
  if (!files.texts->Sync() || !files.headers->Sync() || !files.index->Sync()) {
    return files.Fail(files.stem + ": flushing its files failed");
  }
  return true;
}

bool Mark(JamFiles& files, uint32_t number, uint32_t added, uint32_t removed,
          uint32_t dateReceived) {
  std::string raw, fixedBytes;
  JamBaseHeader base;
  uint32_t records = 0, position = 0;
  JamIndexRecord record;
  JamMessageHeader fixed;
  if (!files.ReadBaseHeader(&base, &raw) || !files.IndexRecords(&records)) return false;
  // The message must still be there as it was read: another program may have
  // deleted it meanwhile.
  const auto gone = [&files, number] {
    return files.Fail("message " + std::to_string(number) + ": deleted by another program");
  };
  if (!JamPositionOf(base, records, number, &position)) return gone();
  if (!files.ReadIndexRecord(position, &record)) return false;
  if (record.hole()) return gone();
  if (const char* problem = files.ReadFixedHeader(record.headerOffset, &fixed, &fixedBytes)) {
    return files.Fail("message " + std::to_string(number) + ": " + problem);
  }
  if ((fixed.attribute & kJamDeleted) || !JamHeaderIsNumber(base, fixed, position, number)) {
    return gone();
  }
  const uint32_t attribute = (fixed.attribute | added) & ~removed;
  if (attribute == fixed.attribute) return true;
  const uint32_t received = (added & kJamRead) ? dateReceived : fixed.dateReceived;
  PatchJamMessageHeader(attribute, received, &fixedBytes);
  if (!WriteAt(files, *files.headers, ".jhr", record.headerOffset, fixedBytes)) return false;
  base.modCounter += 1;
  PatchJamBaseHeader(base, &raw);
  return WriteAt(files, *files.headers, ".jhr", 0, raw);
}

}  // namespace

bool AppendJamMessage(JamFiles& files, const MessageHeader& header, std::string_view text,
                      std::string_view control) {
  return Locked(files, [&] { return Append(files, header, text, control); });
}

bool MarkJamMessage(JamFiles& files, uint32_t number, uint32_t added, uint32_t removed,
                    uint32_t dateReceived) {
  return Locked(files, [&] { return Mark(files, number, added, removed, dateReceived); });
}

}  // namespace tessaron
