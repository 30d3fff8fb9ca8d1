// The byte layout of a FidoNet stored message.
#include "msgbase/stored/stored_message.h"

#include <cstdio>
#include <cstring>

#include "base/little_endian.h"
#include "msgbase/fidonet/netmail_kludges.h"

namespace tessaron {

namespace {

// Header offsets.
constexpr size_t kFrom = 0;
constexpr size_t kTo = 36;
constexpr size_t kSubject = 72;
constexpr size_t kDateText = 144;
constexpr size_t kDateTextRoom = 20;
// Only net and node live in this header, the destination node first; zones and points are left for
// the kludges.
constexpr size_t kDestNode = 166;
constexpr size_t kOrigNode = 168;
constexpr size_t kOrigNet = 172;
constexpr size_t kDestNet = 174;
constexpr size_t kWritten = 176;
constexpr size_t kArrived = 180;
constexpr size_t kAttributes = 186;

// A NUL-terminated text of a fixed room; an unterminated one is cut so that
// it still fits the room with its NUL.
std::string GetText(std::string_view bytes, size_t at, size_t room) {
  // A room of 36 yields at most 35 bytes, the most PutText writes, so a field reads back as it was
  // written.
  const std::string_view field = bytes.substr(at, room - 1);
  return std::string(field.substr(0, field.find('\0')));
}

void PutText(std::string* bytes, size_t at, size_t room, std::string_view text) {
  std::memset(bytes->data() + at, 0, room);
  text = text.substr(0, std::min(text.find('\0'), room - 1));
  std::memcpy(bytes->data() + at, text.data(), text.size());
}

void PutStamp(std::string* bytes, size_t at, PackedDate date, PackedTime time) {
  Put16(bytes, at, date);
  Put16(bytes, at + 2, time);
}

}  // namespace

bool DecodeStoredMessage(std::string_view bytes, const LibraryStartup& startup,
                         MessageHeader* header, std::string* text, std::string* control) {
  if (bytes.size() < kStoredHeaderSize) return false;
  MessageHeader read;
  read.from = GetText(bytes, kFrom, kNameRoom);
  read.to = GetText(bytes, kTo, kNameRoom);
  read.subject = GetText(bytes, kSubject, kSubjectRoom);
  // Zone and point start at 0; the kludges below fill them.
  read.destination = {0, Get16(bytes, kDestNet), Get16(bytes, kDestNode), 0};
  read.origin = {0, Get16(bytes, kOrigNet), Get16(bytes, kOrigNode), 0};
  read.writtenDate = Get16(bytes, kWritten);
  read.writtenTime = Get16(bytes, kWritten + 2);
  read.arrivedDate = Get16(bytes, kArrived);
  read.arrivedTime = Get16(bytes, kArrived + 2);
  read.attributes = Get16(bytes, kAttributes);

  std::string_view raw = bytes.substr(kStoredHeaderSize);
  raw = raw.substr(0, raw.find('\0'));
  if (raw.size() > kMaxTextLength) return false;

  AddressKludges kludges;
  std::string items;
  // A stored message has no control area, so kludges come only from the lines of the text.
  std::string visible = RemoveKludgeLines(raw, &kludges, control ? &items : nullptr);
  if (kludges.intl) {
    // INTL replaces both whole addresses, net and node too, not just the zones as the Squish
    // reader does.
    read.destination = kludges.intlDestination;
    read.origin = kludges.intlOrigin;
  } else {
    // Mail within one zone: both ends are in the zone of the robot's address.
    read.destination.zone = read.origin.zone = ZoneWithinZone(startup, read.destination);
  }
  // The header holds no points, so FMPT and TOPT set them outright.
  if (kludges.fmpt) read.origin.point = kludges.originPoint;
  if (kludges.topt) read.destination.point = kludges.destinationPoint;
  *header = std::move(read);
  *text = std::move(visible);
  if (control) *control = std::move(items);
  return true;
}

std::string EncodeStoredHeader(const MessageHeader& header) {
  std::string bytes(kStoredHeaderSize, '\0');
  PutText(&bytes, kFrom, kNameRoom, header.from);
  PutText(&bytes, kTo, kNameRoom, header.to);
  PutText(&bytes, kSubject, kSubjectRoom, header.subject);
  PutText(&bytes, kDateText, kDateTextRoom, FtsDateText(header.writtenDate, header.writtenTime));
  Put16(&bytes, kDestNode, header.destination.node);
  Put16(&bytes, kOrigNode, header.origin.node);
  Put16(&bytes, kOrigNet, header.origin.net);
  Put16(&bytes, kDestNet, header.destination.net);
  PutStamp(&bytes, kWritten, header.writtenDate, header.writtenTime);
  PutStamp(&bytes, kArrived, header.arrivedDate, header.arrivedTime);
  // Only the low 16 bits fit; higher attribute bits are dropped.
  Put16(&bytes, kAttributes, header.attributes & 0xFFFF);
  return bytes;
}

std::string EncodeStoredMessage(const MessageHeader& header, std::string_view text,
                                std::string_view control) {
  // The message follows its header directly, with no frame or control length around it.
  std::string bytes = EncodeStoredHeader(header);
  // Each kludge line is the mark, the item and a CR, and all of them precede the text.
  auto addKludge = [&bytes](std::string_view item) {
    bytes += kKludgeMark;
    bytes.append(item);
    bytes += '\r';
  };
  for (std::string_view item : ControlItems(control)) addKludge(item);
  for (const std::string& item : AddressKludgeTexts(header)) addKludge(item);
  // The text is cut at its own first NUL, so the appended NUL is the only one and ends the
  // message.
  bytes.append(text.substr(0, text.find('\0')));
  bytes += '\0';
  return bytes;
}

void PatchStoredHeader(const MessageHeader& before, const MessageHeader& after, std::string* raw) {
  // Too few bytes: nothing is written.
  if (raw->size() < kStoredHeaderSize) return;
  if (after.from != before.from) PutText(raw, kFrom, kNameRoom, after.from);
  if (after.to != before.to) PutText(raw, kTo, kNameRoom, after.to);
  if (after.subject != before.subject) PutText(raw, kSubject, kSubjectRoom, after.subject);
  // Each half of an address is compared and written on its own, since nets and nodes lie apart in
  // this header.
  if (after.destination.node != before.destination.node)
    Put16(raw, kDestNode, after.destination.node);
  if (after.origin.node != before.origin.node) Put16(raw, kOrigNode, after.origin.node);
  if (after.origin.net != before.origin.net) Put16(raw, kOrigNet, after.origin.net);
  if (after.destination.net != before.destination.net) Put16(raw, kDestNet, after.destination.net);
  if (after.writtenDate != before.writtenDate || after.writtenTime != before.writtenTime) {
    PutStamp(raw, kWritten, after.writtenDate, after.writtenTime);
  }
  if (after.arrivedDate != before.arrivedDate || after.arrivedTime != before.arrivedTime) {
    PutStamp(raw, kArrived, after.arrivedDate, after.arrivedTime);
  }
  // The attributes are written whole from `after`, not merged bit by bit with the disk.
  if (after.attributes != before.attributes) Put16(raw, kAttributes, after.attributes & 0xFFFF);
}

}  // namespace tessaron
