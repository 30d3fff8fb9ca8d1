// The byte layout of a FidoNet stored message.
#include "platform/stored_message.h"

#include <cstdio>
#include <cstring>

namespace tessaron {

namespace {

// Header offsets.
constexpr size_t kFrom = 0;
// Bytes 164–165, 170–171, 184–185 and 188–189 fall between the offsets below and are neither read
// nor written here. EncodeStoredHeader leaves them zero, and PatchStoredHeader leaves them as it
// found them.
constexpr size_t kTo = 36;
constexpr size_t kSubject = 72;
constexpr size_t kDateText = 144;
constexpr size_t kDateTextRoom = 20;
constexpr size_t kDestNode = 166;
constexpr size_t kOrigNode = 168;
constexpr size_t kOrigNet = 172;
constexpr size_t kDestNet = 174;
constexpr size_t kWritten = 176;
constexpr size_t kArrived = 180;
constexpr size_t kAttributes = 186;

// The decoder treats this byte as a kludge only at the start of a line. The encoder also uses it
// to split the control items it is given.
constexpr char kKludge = 0x01;

// Little-endian: the bytes 0x34 0x12 give 0x1234. The caller must ensure `at + 1` lies inside the
// bytes, which DecodeStoredMessage does by checking the header size first.
uint16_t Get16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Writes the low byte, then the high one. Bits above 16 are lost, and the bytes at `at` and `at +
// 1` must already exist.
void Put16(std::string* bytes, size_t at, uint32_t value) {
  (*bytes)[at] = static_cast<char>(value & 0xFF);
  (*bytes)[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// A NUL-terminated text of a fixed room; an unterminated one is cut so that
// it still fits the room with its NUL.
std::string GetText(std::string_view bytes, size_t at, size_t room) {
  // At most room - 1 bytes are looked at. With a room of 36, the last byte of the field is ignored
  // even when it is not NUL. Without any NUL, find gives npos and all 35 bytes are kept.
  const std::string_view field = bytes.substr(at, room - 1);
  return std::string(field.substr(0, field.find('\0')));
}

// Zeroes the whole room and then copies at most room - 1 bytes, so the last byte of the field is
// always NUL. The text is also cut at its own first NUL.
void PutText(std::string* bytes, size_t at, size_t room, std::string_view text) {
  std::memset(bytes->data() + at, 0, room);
  text = text.substr(0, std::min(text.find('\0'), room - 1));
  std::memcpy(bytes->data() + at, text.data(), text.size());
}

// Reads a decimal number of at most five digits up to 65535; false otherwise.
bool ReadNumber16(std::string_view text, size_t* pos, uint16_t* value) {
  size_t i = *pos;
  uint32_t number = 0;
  // The loop stops after five digits. If a sixth digit follows, the check below fails: "123456" is
  // rejected, and so is "65536", because its value is over 0xFFFF. On failure, *pos and *value are
  // left untouched.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - *pos < 5) {
    number = number * 10 + static_cast<uint32_t>(text[i] - '0');
    ++i;
  }
  if (i == *pos || number > 0xFFFF || (i < text.size() && text[i] >= '0' && text[i] <= '9')) {
    return false;
  }
  *pos = i;
  *value = static_cast<uint16_t>(number);
  return true;
}

// zone:net/node, exactly; the point stays as it is.
bool ReadZoneNetNode(std::string_view text, size_t* pos, NetAddress* address) {
  // Parses into a copy, so a half-read address such as "2:5020/" changes nothing. "2:5020/1042"
  // sets zone 2, net 5020 and node 1042, and leaves *pos just after 1042. Text after the node is
  // not checked.
  NetAddress read = *address;
  size_t i = *pos;
  if (!ReadNumber16(text, &i, &read.zone) || i >= text.size() || text[i++] != ':') return false;
  if (!ReadNumber16(text, &i, &read.net) || i >= text.size() || text[i++] != '/') return false;
  if (!ReadNumber16(text, &i, &read.node)) return false;
  *address = read;
  *pos = i;
  return true;
}

void SkipSpaces(std::string_view text, size_t* pos) {
  while (*pos < text.size() && text[*pos] == ' ') ++*pos;
}

// Applies one kludge (without its 0x01 and line end) to the addresses.
// Malformed kludges are ignored.
void ApplyKludge(std::string_view kludge, MessageHeader* header) {
  // Position 4 is the blank after the four-letter keyword, since every tested prefix includes that
  // blank; SkipSpaces moves past it.
  size_t pos = 4;
  if (kludge.starts_with("INTL ")) {
    // Both addresses are parsed into copies, so either both change or neither does.
    NetAddress destination = header->destination;
    NetAddress origin = header->origin;
    SkipSpaces(kludge, &pos);
    if (!ReadZoneNetNode(kludge, &pos, &destination)) return;
    SkipSpaces(kludge, &pos);
    if (!ReadZoneNetNode(kludge, &pos, &origin)) return;
    header->destination = destination;
    header->origin = origin;
  } else if (kludge.starts_with("FMPT ") || kludge.starts_with("TOPT ")) {
    SkipSpaces(kludge, &pos);
    uint16_t point = 0;
    if (!ReadNumber16(kludge, &pos, &point)) return;
    (kludge[0] == 'F' ? header->origin : header->destination).point = point;
  }
}

void PutStamp(std::string* bytes, size_t at, PackedDate date, PackedTime time) {
  Put16(bytes, at, date);
  Put16(bytes, at + 2, time);
}

// "DD Mon YY  HH:MM:SS" of the date written; empty without a date.
std::string DateText(PackedDate date, PackedTime time) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A date of 0 or a month outside 1–12 gives an empty text, and PutText then writes an all-zero
  // field. The year and the time parts are taken modulo 100 so that each prints as at most two
  // digits.
  const unsigned month = MonthOf(date);
  if (date == 0 || month < 1 || month > 12) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%02u %s %02u  %02u:%02u:%02u", DayOf(date), kMonths[month - 1],
                YearOf(date) % 100, HoursOf(time) % 100, MinutesOf(time) % 100,
                SecondsOf(time) % 100);
  return text;
}

}  // namespace

bool DecodeStoredMessage(std::string_view bytes, uint16_t defaultZone, MessageHeader* header,
                         std::string* text) {
  // This size check keeps every Get16 and GetText below inside the bytes.
  if (bytes.size() < kStoredHeaderSize) return false;
  MessageHeader read;
  read.from = GetText(bytes, kFrom, kNameRoom);
  read.to = GetText(bytes, kTo, kNameRoom);
  read.subject = GetText(bytes, kSubject, kSubjectRoom);
  // Zones start at the default zone and points at 0; INTL, FMPT and TOPT kludges in the text may
  // override them.
  read.destination = {defaultZone, Get16(bytes, kDestNet), Get16(bytes, kDestNode), 0};
  read.origin = {defaultZone, Get16(bytes, kOrigNet), Get16(bytes, kOrigNode), 0};
  read.writtenDate = Get16(bytes, kWritten);
  read.writtenTime = Get16(bytes, kWritten + 2);
  read.arrivedDate = Get16(bytes, kArrived);
  read.arrivedTime = Get16(bytes, kArrived + 2);
  read.attributes = Get16(bytes, kAttributes);

  std::string_view raw = bytes.substr(kStoredHeaderSize);
  // The text ends at its first NUL or at the end of the bytes. The length limit is applied before
  // kludge lines are removed.
  raw = raw.substr(0, raw.find('\0'));
  if (raw.size() > kMaxTextLength) return false;

  std::string visible;
  visible.reserve(raw.size());
  // lineStart starts true so that a kludge on the very first line is recognised. After a kludge
  // the flag stays true, so consecutive kludge lines are all caught.
  bool lineStart = true;
  size_t i = 0;
  while (i < raw.size()) {
    if (lineStart && raw[i] == kKludge) {
      // A kludge runs to the first CR or LF, and a CR, an LF or a CR LF after it is consumed. For
      // example, "\x01TOPT 3\rHi\r" sets the destination point to 3 and leaves "Hi\r" as the text.
      size_t end = raw.find_first_of("\r\n", i);
      if (end == std::string_view::npos) end = raw.size();
      ApplyKludge(raw.substr(i + 1, end - i - 1), &read);
      i = end;
      if (i < raw.size() && raw[i] == '\r') ++i;
      if (i < raw.size() && raw[i] == '\n') ++i;
      continue;
    }
    visible.push_back(raw[i]);
    lineStart = raw[i] == '\r' || raw[i] == '\n';
    ++i;
  }
  *header = std::move(read);
  *text = std::move(visible);
  return true;
}

std::string EncodeStoredHeader(const MessageHeader& header) {
  std::string bytes(kStoredHeaderSize, '\0');
  PutText(&bytes, kFrom, kNameRoom, header.from);
  PutText(&bytes, kTo, kNameRoom, header.to);
  PutText(&bytes, kSubject, kSubjectRoom, header.subject);
  // The date text is derived from the written date and time; zones and points do not appear in the
  // header bytes.
  PutText(&bytes, kDateText, kDateTextRoom, DateText(header.writtenDate, header.writtenTime));
  Put16(&bytes, kDestNode, header.destination.node);
  Put16(&bytes, kOrigNode, header.origin.node);
  Put16(&bytes, kOrigNet, header.origin.net);
  Put16(&bytes, kDestNet, header.destination.net);
  PutStamp(&bytes, kWritten, header.writtenDate, header.writtenTime);
  PutStamp(&bytes, kArrived, header.arrivedDate, header.arrivedTime);
  Put16(&bytes, kAttributes, header.attributes & 0xFFFF);
  return bytes;
}

std::string EncodeStoredMessage(const MessageHeader& header, std::string_view text,
                                std::string_view control) {
  std::string bytes = EncodeStoredHeader(header);
  auto addKludge = [&bytes](std::string_view item) {
    bytes += kKludge;
    bytes.append(item);
    bytes += '\r';
  };
  size_t start = 0;
  // The control text is split at each 0x01. Empty items are skipped, such as the one before a
  // leading 0x01 or between two 0x01 in a row. "\x01A\x01B" gives the lines "A" and "B".
  while (start < control.size()) {
    size_t end = control.find(kKludge, start);
    if (end == std::string_view::npos) end = control.size();
    // A kludge cannot hold a line end; such an item would leak into the text.
    const std::string_view item = control.substr(start, end - start);
    if (!item.empty() && item.find_first_of("\r\n") == std::string_view::npos) addKludge(item);
    start = end + 1;
  }
  // INTL is written even for default zones, so a later decode reads back the zones actually used.
  const NetAddress& d = header.destination;
  const NetAddress& o = header.origin;
  // The longest INTL line, six five-digit numbers with separators, is 40 characters and fits.
  char line[64];
  std::snprintf(line, sizeof line, "INTL %u:%u/%u %u:%u/%u", d.zone, d.net, d.node, o.zone, o.net,
                o.node);
  addKludge(line);
  if (o.point != 0) {
    std::snprintf(line, sizeof line, "FMPT %u", o.point);
    addKludge(line);
  }
  if (d.point != 0) {
    std::snprintf(line, sizeof line, "TOPT %u", d.point);
    addKludge(line);
  }
  // The text is cut at its first NUL, because a decode stops the text there. The final NUL then
  // terminates the file.
  bytes.append(text.substr(0, text.find('\0')));
  bytes += '\0';
  return bytes;
}

void PatchStoredHeader(const MessageHeader& before, const MessageHeader& after, std::string* raw) {
  // A buffer shorter than the header is left untouched.
  if (raw->size() < kStoredHeaderSize) return;
  if (after.from != before.from) PutText(raw, kFrom, kNameRoom, after.from);
  if (after.to != before.to) PutText(raw, kTo, kNameRoom, after.to);
  if (after.subject != before.subject) PutText(raw, kSubject, kSubjectRoom, after.subject);
  if (after.destination.node != before.destination.node)
    Put16(raw, kDestNode, after.destination.node);
  if (after.origin.node != before.origin.node) Put16(raw, kOrigNode, after.origin.node);
  if (after.origin.net != before.origin.net) Put16(raw, kOrigNet, after.origin.net);
  if (after.destination.net != before.destination.net) Put16(raw, kDestNet, after.destination.net);
  // Date and time form one four-byte stamp and are written together when either part changed.
  if (after.writtenDate != before.writtenDate || after.writtenTime != before.writtenTime) {
    PutStamp(raw, kWritten, after.writtenDate, after.writtenTime);
  }
  if (after.arrivedDate != before.arrivedDate || after.arrivedTime != before.arrivedTime) {
    PutStamp(raw, kArrived, after.arrivedDate, after.arrivedTime);
  }
  if (after.attributes != before.attributes) Put16(raw, kAttributes, after.attributes & 0xFFFF);
}

}  // namespace tessaron
