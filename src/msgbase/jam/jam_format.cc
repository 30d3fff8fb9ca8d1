// The byte layout of a JAM base.
#include "msgbase/jam/jam_format.h"

#include <array>
#include <cstdio>

#include "msgbase/fidonet/netmail_kludges.h"

namespace tessaron {

namespace {

constexpr std::string_view kSignature("JAM\0", 4);

// Base header offsets.
constexpr size_t kBaseDateCreated = 4;
constexpr size_t kBaseModCounter = 8;
constexpr size_t kBaseActive = 12;
constexpr size_t kBasePassword = 16;
constexpr size_t kBaseNumber = 20;

// Message header offsets.
constexpr size_t kRevision = 4;
constexpr size_t kSubfieldLength = 8;
constexpr size_t kMsgIdCrc = 16;
constexpr size_t kReplyCrc = 20;
constexpr size_t kDateWritten = 36;
constexpr size_t kDateReceived = 40;
constexpr size_t kDateProcessed = 44;
constexpr size_t kMessageNumber = 48;
constexpr size_t kAttribute = 52;
constexpr size_t kTextOffset = 60;
constexpr size_t kTextLength = 64;
constexpr size_t kPassword = 68;

uint16_t Get16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               static_cast<unsigned char>(b[at + 1]) << 8);
}

uint32_t Get32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(Get16(b, at)) | static_cast<uint32_t>(Get16(b, at + 2)) << 16;
}

void Put16(std::string* b, size_t at, uint32_t value) {
  (*b)[at] = static_cast<char>(value & 0xFF);
  (*b)[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string* b, size_t at, uint32_t value) {
  Put16(b, at, value & 0xFFFF);
  Put16(b, at + 2, value >> 16);
}

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i;
    for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    table[i] = r;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// Attribute bits with a counterpart among the robot's (stored-message) bits:
// local, in transit, private, received, sent, kill when sent, hold, crash,
// file request, file attached, return receipt requested, orphan.
constexpr struct {
  uint32_t jam, robot;
} kAttributePairs[] = {
    {0x00000001, 0x0100}, {0x00000002, 0x0020}, {0x00000004, 0x0001}, {0x00000008, 0x0004},
    {0x00000010, 0x0008}, {0x00000020, 0x0080}, {0x00000080, 0x0200}, {0x00000100, 0x0002},
    {0x00001000, 0x0800}, {0x00002000, 0x0010}, {0x00010000, 0x1000}, {0x00040000, 0x0040},
};

// A text cut at its first NUL and to `room` - 1 bytes, as the robot's rooms hold it.
std::string RoomText(std::string_view text, size_t room) {
  text = text.substr(0, text.find('\0'));
  return std::string(text.substr(0, room - 1));
}

void AppendSubfield(std::string* bytes, uint16_t id, std::string_view data) {
  std::string head(kJamSubfieldHeaderSize, '\0');
  Put16(&head, 0, id);
  Put32(&head, 4, static_cast<uint32_t>(data.size()));
  bytes->append(head);
  bytes->append(data);
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

bool DecodeJamBaseHeader(std::string_view bytes, JamBaseHeader* header) {
  if (bytes.size() < kJamBaseHeaderSize || !bytes.starts_with(kSignature)) return false;
  header->dateCreated = Get32(bytes, kBaseDateCreated);
  header->modCounter = Get32(bytes, kBaseModCounter);
  header->activeMessages = Get32(bytes, kBaseActive);
  header->passwordCrc = Get32(bytes, kBasePassword);
  header->baseMessageNumber = Get32(bytes, kBaseNumber);
  return true;
}

void PatchJamBaseHeader(const JamBaseHeader& header, std::string* bytes) {
  if (bytes->size() < kJamBaseHeaderSize) return;
  Put32(bytes, kBaseModCounter, header.modCounter);
  Put32(bytes, kBaseActive, header.activeMessages);
}

uint32_t JamFirstNumber(const JamBaseHeader& header) {
  return header.baseMessageNumber == 0 ? 1 : header.baseMessageNumber;
}

bool DecodeJamMessageHeader(std::string_view bytes, JamMessageHeader* header) {
  if (bytes.size() < kJamMessageHeaderSize || !bytes.starts_with(kSignature)) return false;
  JamMessageHeader h;
  h.revision = Get16(bytes, kRevision);
  h.subfieldLength = Get32(bytes, kSubfieldLength);
  h.msgIdCrc = Get32(bytes, kMsgIdCrc);
  h.replyCrc = Get32(bytes, kReplyCrc);
  h.dateWritten = Get32(bytes, kDateWritten);
  h.dateReceived = Get32(bytes, kDateReceived);
  h.dateProcessed = Get32(bytes, kDateProcessed);
  h.messageNumber = Get32(bytes, kMessageNumber);
  h.attribute = Get32(bytes, kAttribute);
  h.textOffset = Get32(bytes, kTextOffset);
  h.textLength = Get32(bytes, kTextLength);
  h.passwordCrc = Get32(bytes, kPassword);
  *header = h;
  return true;
}

std::string EncodeJamMessageHeader(const JamMessageHeader& h) {
  std::string bytes(kJamMessageHeaderSize, '\0');
  bytes.replace(0, kSignature.size(), kSignature);
  Put16(&bytes, kRevision, h.revision);
  Put32(&bytes, kSubfieldLength, h.subfieldLength);
  Put32(&bytes, kMsgIdCrc, h.msgIdCrc);
  Put32(&bytes, kReplyCrc, h.replyCrc);
  Put32(&bytes, kDateWritten, h.dateWritten);
  Put32(&bytes, kDateReceived, h.dateReceived);
  Put32(&bytes, kDateProcessed, h.dateProcessed);
  Put32(&bytes, kMessageNumber, h.messageNumber);
  Put32(&bytes, kAttribute, h.attribute);
  Put32(&bytes, kTextOffset, h.textOffset);
  Put32(&bytes, kTextLength, h.textLength);
  Put32(&bytes, kPassword, h.passwordCrc);
  return bytes;
}

void PatchJamMessageHeader(uint32_t attribute, uint32_t dateReceived, std::string* bytes) {
  if (bytes->size() < kJamMessageHeaderSize) return;
  Put32(bytes, kAttribute, attribute);
  Put32(bytes, kDateReceived, dateReceived);
}

JamIndexRecord DecodeJamIndexRecord(std::string_view bytes) {
  if (bytes.size() < kJamIndexRecordSize) return {0xFFFFFFFF, 0xFFFFFFFF};
  return {Get32(bytes, 0), Get32(bytes, 4)};
}

std::string EncodeJamIndexRecord(const JamIndexRecord& record) {
  std::string bytes(kJamIndexRecordSize, '\0');
  Put32(&bytes, 0, record.toCrc);
  Put32(&bytes, 4, record.headerOffset);
  return bytes;
}

uint32_t JamCrc(std::string_view text) {
  uint32_t r = 0xFFFFFFFF;
  for (const char byte : text) {
    uint32_t c = static_cast<unsigned char>(byte);
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    r = kCrcTable[(r ^ c) & 0xFF] ^ (r >> 8);
  }
  return r;
}

bool SplitJamSubfields(std::string_view bytes, std::vector<JamSubfield>* subfields) {
  subfields->clear();
  size_t pos = 0;
  while (pos < bytes.size()) {
    if (bytes.size() - pos < kJamSubfieldHeaderSize) return false;
    const uint32_t length = Get32(bytes, pos + 4);
    if (length > bytes.size() - pos - kJamSubfieldHeaderSize) return false;
    subfields->push_back({Get16(bytes, pos), Get16(bytes, pos + 2),
                          bytes.substr(pos + kJamSubfieldHeaderSize, length)});
    pos += kJamSubfieldHeaderSize + length;
  }
  return true;
}

uint32_t RobotAttributesOf(uint32_t jamAttribute) {
  uint32_t robot = 0;
  for (const auto& pair : kAttributePairs) {
    if (jamAttribute & pair.jam) robot |= pair.robot;
  }
  return robot;
}

uint32_t JamAttributesOf(uint32_t robotAttributes) {
  uint32_t jam = 0;
  for (const auto& pair : kAttributePairs) {
    if (robotAttributes & pair.robot) jam |= pair.jam;
  }
  return jam;
}

uint32_t JamSecondsOf(PackedDate date, PackedTime time) {
  if (date == 0) return 0;
  std::tm local = UnpackDateTime(date, time);
  return JamSecondsOfLocal(local);
}

void PackJamSeconds(uint32_t seconds, PackedDate* date, PackedTime* time) {
  *date = 0;
  *time = 0;
  if (seconds == 0) return;
  // The stamp counts the wall clock's seconds as if that clock ran on UTC:
  // reading it as UTC gives the wall-clock time back, with no zone applied.
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm wall{};
  if (gmtime_r(&t, &wall) == nullptr) return;
  PackLocalTime(wall, date, time);
}

uint32_t JamSecondsOfLocal(const std::tm& local) {
  std::tm wall = local;
  wall.tm_isdst = 0;
  const std::time_t seconds = timegm(&wall);
  if (seconds <= 0 || seconds > static_cast<std::time_t>(0xFFFFFFFF)) return 0;
  return static_cast<uint32_t>(seconds);
}

bool DecodeJamMessage(const JamMessageHeader& fixed, const std::vector<JamSubfield>& subfields,
                      std::string_view storedText, const LibraryStartup& startup,
                      MessageHeader* header, std::string* text, std::string* control) {
  const std::string_view raw = storedText.substr(0, storedText.find('\0'));
  if (raw.size() > kMaxTextLength) return false;
  MessageHeader read;
  std::string subfieldItems;  // the kludges the subfields hold, each after 0x01
  const auto addItem = [&subfieldItems](std::string_view keyword, std::string_view data) {
    subfieldItems += kKludgeMark;
    subfieldItems.append(keyword);
    subfieldItems.append(data.substr(0, data.find('\0')));
  };
  bool haveFrom = false, haveTo = false, haveSubject = false, haveOrigin = false,
       haveDestination = false;
  // The first of each kind counts (more than one destination are carbon
  // copies, which netmail software does not send).
  for (const JamSubfield& field : subfields) {
    if (field.highId != 0) continue;
    switch (field.id) {
      case kJamSenderName:
        if (!haveFrom) read.from = RoomText(field.data, kNameRoom);
        haveFrom = true;
        break;
      case kJamReceiverName:
        if (!haveTo) read.to = RoomText(field.data, kNameRoom);
        haveTo = true;
        break;
      case kJamSubject:
        if (!haveSubject) read.subject = RoomText(field.data, kSubjectRoom);
        haveSubject = true;
        break;
      case kJamOriginAddress:
        if (!haveOrigin) haveOrigin = ReadNetAddress(field.data, &read.origin);
        break;
      case kJamDestinationAddress:
        if (!haveDestination) haveDestination = ReadNetAddress(field.data, &read.destination);
        break;
      case kJamMsgId:
        addItem("MSGID: ", field.data);
        break;
      case kJamReplyId:
        addItem("REPLY: ", field.data);
        break;
      case kJamPid:
        addItem("PID: ", field.data);
        break;
      case kJamFtsKludge:
        addItem("", Trimmed(field.data));
        break;
      case kJamFlags:
        addItem("FLAGS ", field.data);
        break;
      case kJamTimeZone:
        addItem("TZUTC: ", field.data);
        break;
      default:
        break;
    }
  }
  AddressKludges kludges;
  std::string items;
  SplitControlItems(subfieldItems, &kludges, control ? &items : nullptr);
  std::string visible = RemoveKludgeLines(raw, &kludges, control ? &items : nullptr);
  // The address subfields are the authority; INTL only fills what they lack.
  if (kludges.intl) {
    if (!haveDestination) read.destination = kludges.intlDestination;
    if (!haveOrigin) read.origin = kludges.intlOrigin;
    if (read.destination.zone == 0) read.destination.zone = kludges.intlDestination.zone;
    if (read.origin.zone == 0) read.origin.zone = kludges.intlOrigin.zone;
  }
  if (read.destination.zone == 0) read.destination.zone = ZoneWithinZone(startup, read.destination);
  if (read.origin.zone == 0) read.origin.zone = read.destination.zone;
  if (read.origin.point == 0 && kludges.fmpt) read.origin.point = kludges.originPoint;
  if (read.destination.point == 0 && kludges.topt) {
    read.destination.point = kludges.destinationPoint;
  }
  read.attributes = RobotAttributesOf(fixed.attribute);
  PackJamSeconds(fixed.dateWritten, &read.writtenDate, &read.writtenTime);
  PackJamSeconds(fixed.dateProcessed, &read.arrivedDate, &read.arrivedTime);
  *header = std::move(read);
  *text = std::move(visible);
  if (control) *control = std::move(items);
  return true;
}

std::string EncodeJamSubfields(const MessageHeader& header, std::string_view control,
                               JamMessageHeader* fixed, uint32_t* receiverCrc) {
  std::string bytes;
  const std::string receiver = RoomText(header.to, kNameRoom);
  *receiverCrc = JamCrc(receiver);
  AppendSubfield(&bytes, kJamSenderName, RoomText(header.from, kNameRoom));
  AppendSubfield(&bytes, kJamReceiverName, receiver);
  AppendSubfield(&bytes, kJamSubject, RoomText(header.subject, kSubjectRoom));
  AppendSubfield(&bytes, kJamOriginAddress, JamAddressText(header.origin));
  AppendSubfield(&bytes, kJamDestinationAddress, JamAddressText(header.destination));
  fixed->msgIdCrc = fixed->replyCrc = kJamNoCrc;
  for (std::string_view item : ControlItems(control)) {
    const auto data = [item](size_t keyword) { return Trimmed(item.substr(keyword)); };
    if (item.starts_with("MSGID:")) {
      AppendSubfield(&bytes, kJamMsgId, data(6));
      fixed->msgIdCrc = JamCrc(data(6));
    } else if (item.starts_with("REPLY:")) {
      AppendSubfield(&bytes, kJamReplyId, data(6));
      fixed->replyCrc = JamCrc(data(6));
    } else if (item.starts_with("PID:")) {
      AppendSubfield(&bytes, kJamPid, data(4));
    } else if (!IsAddressKludge(item)) {
      AppendSubfield(&bytes, kJamFtsKludge, Trimmed(item));
    }
  }
  fixed->subfieldLength = static_cast<uint32_t>(bytes.size());
  return bytes;
}

std::string JamAddressText(const NetAddress& a) {
  char text[32];
  if (a.point != 0) {
    std::snprintf(text, sizeof text, "%u:%u/%u.%u", a.zone, a.net, a.node, a.point);
  } else {
    std::snprintf(text, sizeof text, "%u:%u/%u", a.zone, a.net, a.node);
  }
  return text;
}

}  // namespace tessaron
