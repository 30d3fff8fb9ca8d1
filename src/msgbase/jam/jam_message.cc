// A JAM message as the robot sees it.
#include "msgbase/jam/jam_message.h"

#include <cstdio>

#include "msgbase/fidonet/netmail_kludges.h"

namespace tessaron {

namespace {

// Attribute bits with a counterpart among the robot's (stored-message) bits:
// local, in transit, private, received, sent, kill when sent, hold, crash,
// file request, file attached, return receipt requested, orphan.
constexpr struct {
  // Both translation directions walk this one list, so each listed bit maps both ways and any bit
  // outside it is dropped in either direction.
  uint32_t jam, robot;
} kAttributePairs[] = {
    {0x00000001, 0x0100}, {0x00000002, 0x0020}, {0x00000004, 0x0001}, {0x00000008, 0x0004},
    {0x00000010, 0x0008}, {0x00000020, 0x0080}, {0x00000080, 0x0200}, {0x00000100, 0x0002},
    {0x00001000, 0x0800}, {0x00002000, 0x0010}, {0x00010000, 0x1000}, {0x00040000, 0x0040},
};

// A text cut at its first NUL and to `room` - 1 bytes, as the robot's rooms hold it.
std::string RoomText(std::string_view text, size_t room) {
  // The NUL cut comes first, so "Tessaron\0junk" keeps "Tessaron"; the room cut then keeps room -
  // 1 bytes, which is how the tests' 50-byte sender comes back as 35 bytes.
  text = text.substr(0, text.find('\0'));
  return std::string(text.substr(0, room - 1));
}

void AppendSubfield(std::string* bytes, uint16_t id, std::string_view data) {
  bytes->append(EncodeJamSubfield(id, data));
}

// Only spaces are trimmed; tabs and carriage returns stay.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// For example, 0x02000014 (netmail, sent, private) gives 0x0009: 0x10 maps to 0x0008 and 0x04 to
// 0x0001, and the netmail bit has no pair.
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
  // A date word of 0 means no date and gives 0 whatever the time word holds.
  if (date == 0) return 0;
  std::tm local = UnpackDateTime(date, time);
  return JamSecondsOfLocal(local);
}

void PackJamSeconds(uint32_t seconds, PackedDate* date, PackedTime* time) {
  *date = 0;
  *time = 0;
  // A stamp of 0 means no date; if gmtime_r fails, both words also stay 0.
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
  // Clearing the daylight flag and using timegm counts the wall-clock fields as if they were UTC,
  // so neither a zone nor a daylight offset enters the stamp.
  wall.tm_isdst = 0;
  const std::time_t seconds = timegm(&wall);
  // Times at or before the 1970 epoch, and times beyond 32 bits, give 0, which readers take as no
  // date.
  if (seconds <= 0 || seconds > static_cast<std::time_t>(0xFFFFFFFF)) return 0;
  return static_cast<uint32_t>(seconds);
}

bool DecodeJamMessage(const JamMessageHeader& fixed, const std::vector<JamSubfield>& subfields,
                      std::string_view storedText, const LibraryStartup& startup,
                      MessageHeader* header, std::string* text, std::string* control) {
  // The length limit applies only to the bytes before the first NUL, so kMaxTextLength bytes
  // followed by a NUL and more still decode.
  const std::string_view raw = storedText.substr(0, storedText.find('\0'));
  if (raw.size() > kMaxTextLength) return false;
  MessageHeader read;
  std::string subfieldItems;  // the kludges the subfields hold, each after 0x01
  // Each item is the kludge mark, the keyword, then the data up to its first NUL, so subfield
  // items take the form that SplitControlItems expects of kludge lines.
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
    // A known id with a nonzero high word is passed over like an unknown one.
    if (field.highId != 0) continue;
    switch (field.id) {
      case kJamSenderName:
        if (!haveFrom) read.from = RoomText(field.data, kNameRoom);
        // The flag is set even when this subfield is taken, so a later sender subfield never
        // replaces the first.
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
        // The flag is set only when the address reads, so an unreadable first address lets a later
        // subfield count, and if none reads, INTL can fill it.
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
  // Subfield items are split before the text's kludge lines are removed, which puts them first in
  // `control`; items are collected only when the caller passed `control`.
  SplitControlItems(subfieldItems, &kludges, control ? &items : nullptr);
  std::string visible = RemoveKludgeLines(raw, &kludges, control ? &items : nullptr);
  // The address subfields are the authority; INTL only fills what they lack.
  if (kludges.intl) {
    if (!haveDestination) read.destination = kludges.intlDestination;
    if (!haveOrigin) read.origin = kludges.intlOrigin;
    if (read.destination.zone == 0) read.destination.zone = kludges.intlDestination.zone;
    if (read.origin.zone == 0) read.origin.zone = kludges.intlOrigin.zone;
  }
  // A destination still without a zone takes ZoneWithinZone's zone, and an origin without one then
  // borrows the destination's; the tests' zoneless 240/5 to 240/100 ends as zone 1 for both.
  if (read.destination.zone == 0) read.destination.zone = ZoneWithinZone(startup, read.destination);
  if (read.origin.zone == 0) read.origin.zone = read.destination.zone;
  // Points come from FMPT and TOPT only when the address still has point 0.
  if (read.origin.point == 0 && kludges.fmpt) read.origin.point = kludges.originPoint;
  if (read.destination.point == 0 && kludges.topt) {
    read.destination.point = kludges.destinationPoint;
  }
  read.attributes = RobotAttributesOf(fixed.attribute);
  PackJamSeconds(fixed.dateWritten, &read.writtenDate, &read.writtenTime);
  // The arrived date is taken from dateProcessed; dateReceived is not read here.
  PackJamSeconds(fixed.dateProcessed, &read.arrivedDate, &read.arrivedTime);
  *header = std::move(read);
  *text = std::move(visible);
  if (control) *control = std::move(items);
  return true;
}

std::string EncodeJamSubfields(const MessageHeader& header, std::string_view control,
                               JamMessageHeader* fixed, uint32_t* receiverCrc) {
  std::string bytes;
  // The receiver is cut once and used for both the checksum and the subfield, so the index
  // checksum matches the stored name, as with the 40-byte name stored as 35.
  const std::string receiver = RoomText(header.to, kNameRoom);
  *receiverCrc = JamCrc(receiver);
  AppendSubfield(&bytes, kJamSenderName, RoomText(header.from, kNameRoom));
  AppendSubfield(&bytes, kJamReceiverName, receiver);
  AppendSubfield(&bytes, kJamSubject, RoomText(header.subject, kSubjectRoom));
  AppendSubfield(&bytes, kJamOriginAddress, JamAddressText(header.origin));
  AppendSubfield(&bytes, kJamDestinationAddress, JamAddressText(header.destination));
  // Both checksums are reset first, so a reused header without MSGID or REPLY items ends with
  // kJamNoCrc rather than an earlier message's values.
  fixed->msgIdCrc = fixed->replyCrc = kJamNoCrc;
  for (std::string_view item : ControlItems(control)) {
    // The keyword length is 6 for "MSGID:" and "REPLY:" and 4 for "PID:"; the rest is trimmed, and
    // the same trimmed data goes into the subfield and its checksum.
    const auto data = [item](size_t keyword) { return Trimmed(item.substr(keyword)); };
    if (item.starts_with("MSGID:")) {
      AppendSubfield(&bytes, kJamMsgId, data(6));
      // With several MSGID items, each gets a subfield and the last one's checksum remains.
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
  // The length is the exact byte count just built, which the reader later uses to find where the
  // subfields end.
  fixed->subfieldLength = static_cast<uint32_t>(bytes.size());
  return bytes;
}

std::string JamAddressText(const NetAddress& a) {
  char text[32];
  if (a.point != 0) {
    // snprintf bounds the output to the 32-byte buffer and terminates it, so the text is cut
    // rather than overrun.
    std::snprintf(text, sizeof text, "%u:%u/%u.%u", a.zone, a.net, a.node, a.point);
  } else {
    std::snprintf(text, sizeof text, "%u:%u/%u", a.zone, a.net, a.node);
  }
  return text;
}

}  // namespace tessaron
