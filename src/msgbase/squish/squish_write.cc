// The two changes the robot makes to a Squish base: appending a reply and
// rewriting a request's header. Both run under the byte-0 lock from before the
// base header is read until the header and the index are written, and check
// every read and write; a failure before the base header is written leaves the
// base as it was (bytes past the logical end or an index record past the
// count are ignored by every reader and overwritten by the next append).
#include "msgbase/squish/squish_files.h"

namespace tessaron {

namespace {

// Runs `change` under the lock.
template <typename Change>
bool Locked(SquishFiles& files, Change change) {
  if (!files.Lock()) return false;
  const bool done = change();
  files.Unlock();
  return done;
}

bool ReadFrameHeader(SquishFiles& files, uint32_t offset, SquishFrameHeader* frame) {
  std::string bytes(kSquishFrameHeaderSize, '\0');
  return files.data->ReadAt(offset, bytes.data(), bytes.size()) ==
             static_cast<long>(bytes.size()) &&
         DecodeSquishFrameHeader(bytes, frame);
}

bool Put32At(UpdateFile& file, uint64_t offset, uint32_t value) {
  const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                         static_cast<char>((value >> 16) & 0xFF),
                         static_cast<char>((value >> 24) & 0xFF)};
  return file.WriteAt(offset, bytes, sizeof bytes);
}

bool Append(SquishFiles& files, const MessageHeader& header, std::string_view text,
            std::string_view control, uint32_t* number) {
  std::string raw;
  SquishBaseHeader base;
  uint64_t dataSize = 0, indexSize = 0;
  if (!files.ReadHeader(&base, &raw) || !files.data->Size(&dataSize) ||
      !files.index->Size(&indexSize)) {
    return false;
  }
  // An index shorter than the count, or data shorter than its logical end, is
  // damage that an append would make worse.
  if (indexSize < uint64_t{base.messageCount} * kSquishIndexRecordSize ||
      dataSize < base.endFrame) {
    return false;
  }
  // The new unique id is the header's, kept above every id of the index
  // (unique ids strictly increase along the index; 0 is never an id).
  uint32_t uid = std::max<uint32_t>(base.nextUid, 1);
  if (base.messageCount > 0) {
    SquishIndexRecord last;
    if (!files.ReadIndexRecord(base.messageCount - 1, &last)) return false;
    if (last.uid >= uid) uid = last.uid + 1;
  }
  if (uid == 0 || uid == 0xFFFFFFFF) return false;

  const std::string messageHeader = EncodeSquishMessageHeader(header, uid);
  const std::string controlBytes = EncodeSquishControl(header, control);
  const uint64_t length = messageHeader.size() + controlBytes.size() + text.size() + 1;
  const uint32_t offset = base.endFrame;
  const uint64_t end = uint64_t{offset} + kSquishFrameHeaderSize + length;
  if (end > kSquishMaxFileSize) return false;
  // Deviation (safety): the last frame, whose link the append writes, must
  // end by the logical end, so that the link never lands in the new frame.
  SquishFrameHeader previous;
  if (base.lastFrame != 0 &&
      (!ReadFrameHeader(files, base.lastFrame, &previous) ||
       uint64_t{base.lastFrame} + kSquishFrameHeaderSize + previous.frameLength > base.endFrame)) {
    return false;
  }

  // 1. The frame, past the logical end: invisible until the header says so.
  SquishFrameHeader frame;
  frame.previous = base.lastFrame;
  frame.frameLength = frame.messageLength = static_cast<uint32_t>(length);
  frame.controlLength = static_cast<uint32_t>(controlBytes.size());
  std::string bytes = EncodeSquishFrameHeader(frame);
  bytes += messageHeader;
  bytes += controlBytes;
  bytes.append(text);
  bytes += '\0';
  if (!files.data->WriteAt(offset, bytes.data(), bytes.size())) return false;
  // 2. The link from the last frame of the chain.
  if (base.lastFrame != 0 && !Put32At(*files.data, uint64_t{base.lastFrame} + 4, offset)) {
    return false;
  }
  if (!files.data->Sync()) return false;
  // 3. The index record, past the count until the header is written.
  const SquishIndexRecord record{offset, uid, SquishIndexHash(header.to, header.attributes)};
  const std::string recordBytes = EncodeSquishIndexRecord(record);
  if (!files.index->WriteAt(uint64_t{base.messageCount} * kSquishIndexRecordSize,
                            recordBytes.data(), recordBytes.size()) ||
      !files.index->Sync()) {
    return false;
  }
  // 4. The base header, which publishes the message; flushed by the next
  // Sync of the base, or with the data of the next append.
  if (base.beginFrame == 0) base.beginFrame = offset;
  base.lastFrame = offset;
  base.endFrame = static_cast<uint32_t>(end);
  base.messageCount += 1;
  base.highMessage = base.messageCount;
  base.nextUid = uid + 1;
  PatchSquishBaseHeader(base, &raw);
  if (!files.data->WriteAt(0, raw.data(), raw.size())) return false;
  *number = base.messageCount;
  return true;
}

// The position of the index record with unique id `uid` among the first
// `count`; false when there is none (the message was deleted meanwhile).
bool FindUid(SquishFiles& files, uint32_t count, uint32_t uid, uint32_t* position,
             SquishIndexRecord* found) {
  std::string bytes(uint64_t{count} * kSquishIndexRecordSize, '\0');
  if (files.index->ReadAt(0, bytes.data(), bytes.size()) != static_cast<long>(bytes.size())) {
    return false;
  }
  // Searched from the end: a request is usually among the newest messages,
  // and a linear search does not rely on the ids being in order.
  for (uint32_t i = count; i-- > 0;) {
    const SquishIndexRecord record =
        DecodeSquishIndexRecord(std::string_view(bytes).substr(i * kSquishIndexRecordSize));
    if (record.uid == uid) {
      *position = i;
      *found = record;
      return true;
    }
  }
  return false;
}

bool Rewrite(SquishFiles& files, uint32_t uid, const MessageHeader& before,
             const MessageHeader& after) {
  SquishBaseHeader base;
  uint32_t count = 0, position = 0;
  SquishIndexRecord record;
  SquishFrameHeader frame;
  if (!files.ReadHeader(&base) || !files.ReadableCount(base, &count) ||
      !FindUid(files, count, uid, &position, &record) || record.offset >= base.endFrame ||
      !ReadFrameHeader(files, record.offset, &frame) ||
      !SquishMessageFrameFits(base, record.offset, frame)) {
    return false;
  }
  const uint64_t at = uint64_t{record.offset} + kSquishFrameHeaderSize;
  std::string bytes(kSquishMessageHeaderSize, '\0');
  if (files.data->ReadAt(at, bytes.data(), bytes.size()) != static_cast<long>(bytes.size())) {
    return false;
  }
  PatchSquishMessageHeader(before, after, &bytes);
  // The index keeps its hash and follows the read mark in bit 31. It is
  // written and flushed first: a run killed or a power cut between the two
  // writes leaves the header unmarked, so the next run marks the message
  // again and both agree; the other order would leave them disagreeing for
  // good, which other readers take for damage.
  const uint32_t hash = (record.hash & ~kSquishIndexReadBit) |
                        (after.attributes & kSquishAttributeRead ? kSquishIndexReadBit : 0);
  if (hash != record.hash &&
      (!Put32At(*files.index, uint64_t{position} * kSquishIndexRecordSize + 8, hash) ||
       !files.index->Sync())) {
    return false;
  }
  return files.data->WriteAt(at, bytes.data(), bytes.size());
}

}  // namespace

bool AppendSquishMessage(SquishFiles& files, const MessageHeader& header, std::string_view text,
                         std::string_view control, uint32_t* number) {
  return Locked(files, [&] { return Append(files, header, text, control, number); });
}

bool RewriteSquishHeader(SquishFiles& files, uint32_t uid, const MessageHeader& before,
                         const MessageHeader& after) {
  return Locked(files, [&] { return Rewrite(files, uid, before, after); });
}

}  // namespace tessaron
