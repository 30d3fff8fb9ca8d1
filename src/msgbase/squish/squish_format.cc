// The byte layout of a Squish base.
#include "msgbase/squish/squish_format.h"

#include <cstring>

#include "base/little_endian.h"
#include "msgbase/fidonet/netmail_kludges.h"

namespace tessaron {

namespace {

// Base header offsets.
constexpr size_t kBaseLength = 0;
constexpr size_t kBaseCount = 4;
constexpr size_t kBaseHigh = 8;
constexpr size_t kBaseUid = 20;
constexpr size_t kBaseBegin = 104;
constexpr size_t kBaseLast = 108;
constexpr size_t kBaseFree = 112;
constexpr size_t kBaseLastFree = 116;
constexpr size_t kBaseEnd = 120;
constexpr size_t kBaseMax = 124;
constexpr size_t kBaseFrameSize = 130;

// Message header offsets.
constexpr size_t kAttributes = 0;
constexpr size_t kFrom = 4;
constexpr size_t kTo = 40;
constexpr size_t kSubject = 76;
constexpr size_t kOrigin = 148;
constexpr size_t kDestination = 156;
constexpr size_t kWritten = 164;
constexpr size_t kArrived = 168;
constexpr size_t kUid = 214;
constexpr size_t kFtsDate = 218;
// The FTS date text runs from 218 for 20 bytes, ending exactly at 238, the message-header size, so
// it is the last field of the header.
constexpr size_t kFtsDateRoom = 20;

// A text field ends at its first NUL or at the end of its room: a full field
// need not hold a NUL.
std::string GetText(std::string_view b, size_t at, size_t room) {
  // substr clamps the room to what lies after `at`, so a field cut short by the end of the bytes
  // yields only what is there; with no NUL, find gives npos and the whole field is kept.
  const std::string_view field = b.substr(at, room);
  return std::string(field.substr(0, field.find('\0')));
}

// At most room - 1 bytes, NUL-padded.
void PutText(std::string* b, size_t at, size_t room, std::string_view text) {
  std::memset(b->data() + at, 0, room);
  // find gives npos when the text has no NUL, so std::min leaves room - 1; with room 36 at most 35
  // bytes are copied and the byte after them stays NUL from the memset.
  text = text.substr(0, std::min(text.find('\0'), room - 1));
  std::memcpy(b->data() + at, text.data(), text.size());
}

// Four 16-bit words in the order zone, net, node, point, 8 bytes in all, so the origin at 148 and
// the destination at 156 sit side by side.
NetAddress GetAddress(std::string_view b, size_t at) {
  return {Get16(b, at), Get16(b, at + 2), Get16(b, at + 4), Get16(b, at + 6)};
}

void PutAddress(std::string* b, size_t at, const NetAddress& a) {
  Put16(b, at, a.zone);
  Put16(b, at + 2, a.net);
  Put16(b, at + 4, a.node);
  Put16(b, at + 6, a.point);
}

void PutStamp(std::string* b, size_t at, PackedDate date, PackedTime time) {
  Put16(b, at, date);
  Put16(b, at + 2, time);
}

}  // namespace

bool DecodeSquishBaseHeader(std::string_view bytes, SquishBaseHeader* header) {
  if (bytes.size() < kSquishBaseHeaderSize) return false;
  // Fields go into a local copy and `*header` is assigned only after every check passes, so a
  // refused header leaves the caller's struct unchanged.
  SquishBaseHeader h;
  h.length = Get16(bytes, kBaseLength);
  h.messageCount = Get32(bytes, kBaseCount);
  h.highMessage = Get32(bytes, kBaseHigh);
  h.nextUid = Get32(bytes, kBaseUid);
  h.beginFrame = Get32(bytes, kBaseBegin);
  h.lastFrame = Get32(bytes, kBaseLast);
  h.freeFrame = Get32(bytes, kBaseFree);
  h.lastFreeFrame = Get32(bytes, kBaseLastFree);
  h.endFrame = Get32(bytes, kBaseEnd);
  h.maxMessages = Get32(bytes, kBaseMax);
  h.frameHeaderSize = Get16(bytes, kBaseFrameSize);
  // Example: length 256 with end 256 describes an empty base and passes; an end of 200 would lie
  // inside the header and is refused.
  if (h.length < kSquishBaseHeaderSize || h.length >= 1024) return false;
  if (h.frameHeaderSize != kSquishFrameHeaderSize) return false;
  if (h.endFrame < h.length || h.endFrame > kSquishMaxFileSize) return false;
  // Deviation (safety): a frame the header points at lies wholly between the
  // base header and the logical end (its frame header at least); the robot
  // links a new frame from the last one, and a pointer into the header or
  // across the end made it write into the header or the frame it appended.
  for (uint32_t offset : {h.beginFrame, h.lastFrame, h.freeFrame, h.lastFreeFrame}) {
    // The sum is taken in 64 bits so an offset near 0xFFFFFFFF cannot wrap under the bound; an
    // offset of 0 means no frame and is not bounded.
    if (offset != 0 &&
        (offset < h.length || uint64_t{offset} + kSquishFrameHeaderSize > h.endFrame)) {
      return false;
    }
  }
  // An empty chain has no ends; a chain with one end and not the other is broken.
  if ((h.beginFrame == 0) != (h.lastFrame == 0)) return false;
  *header = h;
  return true;
}

void PatchSquishBaseHeader(const SquishBaseHeader& h, std::string* bytes) {
  if (bytes->size() < kSquishBaseHeaderSize) return;
  // The length at 0, the limit at 124 and the frame-header size at 130 are not written, so they
  // keep the values on disk.
  Put32(bytes, kBaseCount, h.messageCount);
  Put32(bytes, kBaseHigh, h.highMessage);
  Put32(bytes, kBaseUid, h.nextUid);
  Put32(bytes, kBaseBegin, h.beginFrame);
  Put32(bytes, kBaseLast, h.lastFrame);
  Put32(bytes, kBaseFree, h.freeFrame);
  Put32(bytes, kBaseLastFree, h.lastFreeFrame);
  Put32(bytes, kBaseEnd, h.endFrame);
}

bool DecodeSquishFrameHeader(std::string_view bytes, SquishFrameHeader* frame) {
  if (bytes.size() < kSquishFrameHeaderSize) return false;
  SquishFrameHeader f;
  f.id = Get32(bytes, 0);
  f.next = Get32(bytes, 4);
  f.previous = Get32(bytes, 8);
  f.frameLength = Get32(bytes, 12);
  f.messageLength = Get32(bytes, 16);
  f.controlLength = Get32(bytes, 20);
  f.type = Get16(bytes, 24);
  // Only the signature is checked; whether the lengths and the type fit the base is left to
  // SquishMessageFrameFits.
  if (f.id != kSquishFrameId) return false;
  *frame = f;
  return true;
}

bool SquishMessageFrameFits(const SquishBaseHeader& base, uint32_t offset,
                            const SquishFrameHeader& frame) {
  // end is computed in 64 bits so an offset plus a large messageLength cannot wrap below endFrame.
  const uint64_t end = uint64_t{offset} + kSquishFrameHeaderSize + frame.messageLength;
  // The && chain short-circuits: messageLength >= 238 is tested before messageLength - 238 is
  // taken, so that subtraction never wraps; a messageLength of 300, for example, allows at most 62
  // control bytes.
  return frame.type == kSquishFrameNormal && offset >= base.length &&
         frame.messageLength >= kSquishMessageHeaderSize &&
         frame.controlLength <= frame.messageLength - kSquishMessageHeaderSize &&
         frame.messageLength <= frame.frameLength && end <= base.endFrame;
}

std::string EncodeSquishFrameHeader(const SquishFrameHeader& f) {
  std::string bytes(kSquishFrameHeaderSize, '\0');
  Put32(&bytes, 0, f.id);
  Put32(&bytes, 4, f.next);
  Put32(&bytes, 8, f.previous);
  Put32(&bytes, 12, f.frameLength);
  Put32(&bytes, 16, f.messageLength);
  Put32(&bytes, 20, f.controlLength);
  Put16(&bytes, 24, f.type);
  return bytes;
}

SquishIndexRecord DecodeSquishIndexRecord(std::string_view bytes) {
  // Too few bytes give an all-zero record, whose offset 0 reads as no record.
  if (bytes.size() < kSquishIndexRecordSize) return {};
  return {Get32(bytes, 0), Get32(bytes, 4), Get32(bytes, 8)};
}

std::string EncodeSquishIndexRecord(const SquishIndexRecord& record) {
  std::string bytes(kSquishIndexRecordSize, '\0');
  Put32(&bytes, 0, record.offset);
  Put32(&bytes, 4, record.uid);
  Put32(&bytes, 8, record.hash);
  return bytes;
}

uint32_t SquishNameHash(std::string_view toName) {
  // The name is cut at its first NUL and at kNameRoom bytes, the most a header name field holds.
  toName = toName.substr(0, std::min<size_t>(toName.find('\0'), kNameRoom));
  uint32_t h = 0;
  for (const char byte : toName) {
    uint32_t c = static_cast<unsigned char>(byte);
    if (c >= 'A' && c <= 'Z') c += 32;
    // Example, "All": 'a' gives 0x61, 'l' gives 0x610 + 0x6C = 0x67C, the second 'l' gives 0x67C0
    // + 0x6C = 0x682C.
    h = (h << 4) + c;
    const uint32_t g = h & 0xF0000000u;
    // When the top four bits are set they are ORed back in, both shifted down by 24 and in place,
    // so they are kept rather than cleared.
    if (g != 0) {
      h |= g >> 24;
      h |= g;
    }
  }
  // Bit 31 is cleared so that it stays free for the read mark in the index.
  return h & 0x7FFFFFFFu;
}

uint32_t SquishIndexHash(std::string_view toName, uint32_t attributes) {
  // & binds before ?:, so the read bit is tested first; "All" with the read mark gives 0x682C |
  // 0x80000000 = 0x8000682C.
  return SquishNameHash(toName) | (attributes & kSquishAttributeRead ? kSquishIndexReadBit : 0);
}

void DecodeSquishMessageHeader(std::string_view bytes, MessageHeader* header, uint32_t* uid) {
  MessageHeader h;
  // Expects at least the 238 header bytes; DecodeSquishMessage checks that before calling.
  h.attributes = Get32(bytes, kAttributes);
  h.from = GetText(bytes, kFrom, kNameRoom);
  h.to = GetText(bytes, kTo, kNameRoom);
  h.subject = GetText(bytes, kSubject, kSubjectRoom);
  h.origin = GetAddress(bytes, kOrigin);
  h.destination = GetAddress(bytes, kDestination);
  h.writtenDate = Get16(bytes, kWritten);
  h.writtenTime = Get16(bytes, kWritten + 2);
  h.arrivedDate = Get16(bytes, kArrived);
  h.arrivedTime = Get16(bytes, kArrived + 2);
  *uid = Get32(bytes, kUid);
  *header = std::move(h);
}

std::string EncodeSquishMessageHeader(const MessageHeader& header, uint32_t uid) {
  std::string bytes(kSquishMessageHeaderSize, '\0');
  // The uid mark is set whatever `header` carries, so the id written at 214 is always marked
  // valid.
  Put32(&bytes, kAttributes, header.attributes | kSquishAttributeUid);
  PutText(&bytes, kFrom, kNameRoom, header.from);
  PutText(&bytes, kTo, kNameRoom, header.to);
  PutText(&bytes, kSubject, kSubjectRoom, header.subject);
  PutAddress(&bytes, kOrigin, header.origin);
  PutAddress(&bytes, kDestination, header.destination);
  PutStamp(&bytes, kWritten, header.writtenDate, header.writtenTime);
  PutStamp(&bytes, kArrived, header.arrivedDate, header.arrivedTime);
  Put32(&bytes, kUid, uid);
  PutText(&bytes, kFtsDate, kFtsDateRoom, FtsDateText(header.writtenDate, header.writtenTime));
  return bytes;
}

void PatchSquishMessageHeader(const MessageHeader& before, const MessageHeader& after,
                              std::string* bytes) {
  if (bytes->size() < kSquishMessageHeaderSize) return;
  // Only the bits the caller changed: another program may have set others
  // (sent, for instance) since the header was read.
  if (after.attributes != before.attributes) {
    // Example: before 0x0000, after 0x0004, disk now 0x00020008; added is 0x0004, removed is 0,
    // and 0x0002000C is written, keeping the bit set on disk in the meantime.
    const uint32_t added = after.attributes & ~before.attributes;
    const uint32_t removed = before.attributes & ~after.attributes;
    Put32(bytes, kAttributes, (Get32(*bytes, kAttributes) | added) & ~removed);
  }
  // An unchanged field is not touched, even where the disk now differs from `before`.
  if (after.from != before.from) PutText(bytes, kFrom, kNameRoom, after.from);
  if (after.to != before.to) PutText(bytes, kTo, kNameRoom, after.to);
  if (after.subject != before.subject) PutText(bytes, kSubject, kSubjectRoom, after.subject);
  if (after.origin != before.origin) PutAddress(bytes, kOrigin, after.origin);
  if (after.destination != before.destination) PutAddress(bytes, kDestination, after.destination);
  if (after.writtenDate != before.writtenDate || after.writtenTime != before.writtenTime) {
    PutStamp(bytes, kWritten, after.writtenDate, after.writtenTime);
  }
  if (after.arrivedDate != before.arrivedDate || after.arrivedTime != before.arrivedTime) {
    PutStamp(bytes, kArrived, after.arrivedDate, after.arrivedTime);
  }
}

bool DecodeSquishMessage(std::string_view bytes, size_t controlLength,
                         const LibraryStartup& startup, MessageHeader* header, uint32_t* uid,
                         std::string* text, std::string* control) {
  // The size test comes first so that bytes.size() - 238 cannot wrap; controlLength must then fit
  // in what is left.
  if (bytes.size() < kSquishMessageHeaderSize ||
      controlLength > bytes.size() - kSquishMessageHeaderSize) {
    return false;
  }
  MessageHeader read;
  DecodeSquishMessageHeader(bytes, &read, uid);
  const std::string_view controlBytes = bytes.substr(kSquishMessageHeaderSize, controlLength);
  // The text starts after the control bytes; with no NUL, find gives npos and the text runs to the
  // end of the bytes.
  std::string_view raw = bytes.substr(kSquishMessageHeaderSize + controlLength);
  raw = raw.substr(0, raw.find('\0'));
  if (raw.size() > kMaxTextLength) return false;

  AddressKludges kludges;
  std::string items;
  // The control information is split before the text is scanned, so its INTL and FMPT take
  // precedence over those in the text.
  SplitControlItems(controlBytes, &kludges, control ? &items : nullptr);
  std::string visible = RemoveKludgeLines(raw, &kludges, control ? &items : nullptr);
  // The header is the authority; the kludges only fill what a tosser left 0.
  if (kludges.intl) {
    if (read.destination.zone == 0) read.destination.zone = kludges.intlDestination.zone;
    if (read.origin.zone == 0) read.origin.zone = kludges.intlOrigin.zone;
  }
  // Destination first, so that an origin still at zone 0 can copy it: a header 0:240/100 with no
  // INTL and startup zone 2 gives 2:240/100, then origin 2:240/5.
  if (read.destination.zone == 0) read.destination.zone = ZoneWithinZone(startup, read.destination);
  if (read.origin.zone == 0) read.origin.zone = read.destination.zone;
  if (read.origin.point == 0 && kludges.fmpt) read.origin.point = kludges.originPoint;
  if (read.destination.point == 0 && kludges.topt) {
    read.destination.point = kludges.destinationPoint;
  }
  *header = std::move(read);
  *text = std::move(visible);
  if (control) *control = std::move(items);
  return true;
}

std::string EncodeSquishControl(const MessageHeader& header, std::string_view control) {
  std::string bytes;
  // The given items come first, then the address kludges; each starts with kKludgeMark, and
  // nothing but that mark separates them.
  for (std::string_view item : ControlItems(control)) {
    bytes += kKludgeMark;
    bytes.append(item);
  }
  for (const std::string& item : AddressKludgeTexts(header)) {
    bytes += kKludgeMark;
    bytes.append(item);
  }
  bytes += '\0';
  return bytes;
}

}  // namespace tessaron
