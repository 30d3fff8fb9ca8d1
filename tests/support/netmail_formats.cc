/*
 * Writes one list of TestNetmail into three message-base layouts and reads each back into
 * TestNetmail, so a test can put mail on a board in any format and compare what comes out. The
 * stored format carries zones and points only in INTL, FMPT and TOPT kludge lines of its text.
 * Squish gets full addresses plus an INTL control item, and JAM puts addresses with points into
 * subfields. Each reader maps back and leaves in `problem` the last inconsistency it met.
 * NetmailFormats lists the writer and reader pairs.
 */
#include "support/netmail_formats.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "support/jam_base_bytes.h"
#include "support/squish_base_bytes.h"

namespace tessaron::testing_support {

namespace {

// 16 Dec 2026 08:00:00, the date every test message is written.
constexpr unsigned kDate = (46u << 9) | (12u << 5) | 16u;
// Packed time: the hour from bit 11 up, minutes in bits 5 to 10, seconds halved in bits 0 to 4.
// kDate packs years since 1980, the month in bits 5 to 8 and the day in bits 0 to 4, which is how
// DateText and FtsDateText unpack them.
constexpr unsigned kTime = 8u << 11;
// Must equal FtsDateText(kDate, kTime), since ReadStored compares them byte for byte.
constexpr const char* kDateText = "16 Dec 26  08:00:00";

// Little-endian; bits above the low 16 are dropped.
void Put16(std::string& bytes, size_t at, unsigned value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

unsigned Get16(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// At most room bytes, cut at the first NUL; a field that fills its room has no NUL and is kept
// whole.
std::string Field(const std::string& bytes, size_t at, size_t room) {
  const std::string field = bytes.substr(at, room);
  return field.substr(0, field.find('\0'));
}

// Zone, net and node always; the point only when asked for and not zero.
std::string AddressText(const NetAddress& a, bool withPoint) {
  std::string text =
      std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
  if (withPoint && a.point != 0) text += "." + std::to_string(a.point);
  return text;
}

// Reads "zone:net/node[.point]"; all zero when it is not one.
NetAddress ParseAddress(const std::string& text) {
  unsigned zone = 0, net = 0, node = 0, point = 0;
  // A three-field match leaves the point at zero, and fewer gives the all-zero address; values
  // above 65535 are cut to 16 bits.
  if (std::sscanf(text.c_str(), "%u:%u/%u.%u", &zone, &net, &node, &point) < 3) return {};
  return {static_cast<uint16_t>(zone), static_cast<uint16_t>(net), static_cast<uint16_t>(node),
          static_cast<uint16_t>(point)};
}

// Seconds are stored halved, hence the doubling.
std::string DateText(unsigned date, unsigned time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980 + (date >> 9),
                (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2);
  return text;
}

std::string FtsDateText(unsigned date, unsigned time) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const unsigned month = (date >> 5) & 15;
  // Months 0 and 13 to 15 have no name, so the text becomes "?" and matches no written date text.
  if (month < 1 || month > 12) return "?";
  char text[32];
  std::snprintf(text, sizeof text, "%02u %s %02u  %02u:%02u:%02u", date & 31, kMonths[month - 1],
                (1980 + (date >> 9)) % 100, time >> 11, (time >> 5) & 63, (time & 31) * 2);
  return text;
}

bool IsAddressing(const std::string& item) {
  // rfind from position 0 tests for a prefix.
  return item.rfind("INTL ", 0) == 0 || item.rfind("FMPT ", 0) == 0 || item.rfind("TOPT ", 0) == 0;
}

// The kludges of a text (lines that begin with 0x01) taken out: the
// addressing ones fill `message`'s zones and points, the others go to its
// control items; the rest is its text.
void SplitText(const std::string& stored, TestNetmail* message) {
  // Only the text before the first NUL counts.
  const std::string raw = stored.substr(0, stored.find('\0'));
  size_t pos = 0;
  while (pos < raw.size()) {
    size_t end = raw.find_first_of("\r\n", pos);
    // A line ends at the first CR or LF and keeps it, so CR LF gives two pieces, and the second, a
    // bare LF, goes to the text.
    end = end == std::string::npos ? raw.size() : end + 1;
    if (raw[pos] != '\x01') {
      message->text += raw.substr(pos, end - pos);
      pos = end;
      continue;
    }
    std::string item = raw.substr(pos + 1, end - pos - 1);
    while (!item.empty() && (item.back() == '\r' || item.back() == '\n')) item.pop_back();
    pos = end;
    unsigned a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    // INTL names the destination first. Only the zones are taken; net and node stay as the reader
    // already set them.
    if (std::sscanf(item.c_str(), "INTL %u:%u/%u %u:%u/%u", &a, &b, &c, &d, &e, &f) == 6) {
      message->destination.zone = static_cast<uint16_t>(a);
      message->origin.zone = static_cast<uint16_t>(d);
    } else if (std::sscanf(item.c_str(), "FMPT %u", &a) == 1) {
      message->origin.point = static_cast<uint16_t>(a);
    } else if (std::sscanf(item.c_str(), "TOPT %u", &a) == 1) {
      message->destination.point = static_cast<uint16_t>(a);
    } else {
      // Anything else, including an INTL line that does not parse, is kept as a control item.
      message->control += '\x01' + item;
    }
  }
}

// Control items of `bytes` (each after 0x01, up to a NUL), the addressing ones
// left out.
std::string ControlOf(const std::string& bytes) {
  std::string control;
  const std::string items = bytes.substr(0, bytes.find('\0'));
  size_t pos = 0;
  while ((pos = items.find('\x01', pos)) != std::string::npos) {
    const size_t end = std::min(items.find('\x01', pos + 1), items.size());
    const std::string item = items.substr(pos + 1, end - pos - 1);
    // Empty items and addressing ones are dropped, so the INTL item WriteSquish adds does not come
    // back in control.
    if (!item.empty() && !IsAddressing(item)) control += '\x01' + item;
    pos = end;
  }
  return control;
}

// Unlike ControlOf, keeps empty items and addressing ones, and does not stop at a NUL.
std::vector<std::string> Items(const std::string& control) {
  std::vector<std::string> items;
  size_t pos = 0;
  while ((pos = control.find('\x01', pos)) != std::string::npos) {
    const size_t end = std::min(control.find('\x01', pos + 1), control.size());
    items.push_back(control.substr(pos + 1, end - pos - 1));
    pos = end;
  }
  return items;
}

// --- Stored messages: a folder of <n>.msg files.

void WriteStored(const TempDir& board, const std::vector<TestNetmail>& messages) {
  board.MakeDir("netmail");
  for (size_t i = 0; i < messages.size(); ++i) {
    const TestNetmail& m = messages[i];
    // A 190-byte header: from at 0, to at 36 and subject at 72, each NUL padded, the date text at
    // 144, then 16-bit fields. from and to must fit 36 bytes and subject 72 to stay inside their
    // fields.
    std::string bytes(190, '\0');
    bytes.replace(0, m.from.size(), m.from);
    bytes.replace(36, m.to.size(), m.to);
    bytes.replace(72, m.subject.size(), m.subject);
    bytes.replace(144, 19, kDateText);
    // Only nodes and nets go into the header; zones and points go into the kludge lines below.
    Put16(bytes, 166, m.destination.node);
    Put16(bytes, 168, m.origin.node);
    Put16(bytes, 172, m.origin.net);
    Put16(bytes, 174, m.destination.net);
    Put16(bytes, 176, kDate);
    Put16(bytes, 178, kTime);
    // The second date and time repeat the first; ReadStored reports "arrived" when they differ.
    Put16(bytes, 180, kDate);
    Put16(bytes, 182, kTime);
    Put16(bytes, 186, m.attributes);
    std::string text =
        "\x01INTL " + AddressText(m.destination, false) + " " + AddressText(m.origin, false) + "\r";
    if (m.origin.point != 0)
      text +=
          "\x01"
          "FMPT " +
          std::to_string(m.origin.point) + "\r";
    if (m.destination.point != 0) text += "\x01TOPT " + std::to_string(m.destination.point) + "\r";
    for (const std::string& item : Items(m.control)) text += "\x01" + item + "\r";
    // The first message in lower case, the others in upper case: names are
    // found in any letter case.
    const std::string name = "netmail/" + std::to_string(i + 1) + (i == 0 ? ".msg" : ".MSG");
    // The text is NUL-ended after the header and the kludge lines.
    board.Write(name, bytes + text + m.text + '\0');
  }
}

std::vector<TestNetmail> ReadStored(const TempDir& board, std::string* problem) {
  std::vector<std::pair<unsigned, std::string>> names;
  // A missing folder gives no names and so an empty list.
  if (DIR* dir = opendir(board.Path("netmail").c_str())) {
    while (const dirent* entry = readdir(dir)) {
      unsigned number = 0;
      char extension[8] = {};
      // %3s keeps at most three characters, and the extension must be exactly msg or MSG, so a
      // mixed case such as Msg is not read.
      if (std::sscanf(entry->d_name, "%u.%3s", &number, extension) == 2 &&
          (std::string(extension) == "msg" || std::string(extension) == "MSG")) {
        names.emplace_back(number, entry->d_name);
      }
    }
    closedir(dir);
  }
  // Sorted by number, so 2.MSG comes before 10.MSG.
  std::sort(names.begin(), names.end());
  std::vector<TestNetmail> messages;
  for (const auto& [number, name] : names) {
    const std::string bytes = board.Read("netmail/" + name);
    // A short file is noted and left out; each problem found overwrites the one before.
    if (bytes.size() < 190) {
      *problem = name + ": short";
      continue;
    }
    TestNetmail m;
    m.from = Field(bytes, 0, 36);
    m.to = Field(bytes, 36, 36);
    m.subject = Field(bytes, 72, 72);
    // Zones and points start at zero, and only the kludge lines in the text fill them.
    m.destination = {0, static_cast<uint16_t>(Get16(bytes, 174)),
                     static_cast<uint16_t>(Get16(bytes, 166)), 0};
    m.origin = {0, static_cast<uint16_t>(Get16(bytes, 172)),
                static_cast<uint16_t>(Get16(bytes, 168)), 0};
    m.attributes = Get16(bytes, 186);
    const unsigned date = Get16(bytes, 176), time = Get16(bytes, 178);
    m.written = DateText(date, time);
    if (Field(bytes, 144, 20) != FtsDateText(date, time)) *problem = name + ": date text";
    if (Get16(bytes, 180) != date || Get16(bytes, 182) != time) *problem = name + ": arrived";
    SplitText(bytes.substr(190), &m);
    messages.push_back(std::move(m));
  }
  return messages;
}

// --- Squish: squish.sqd and SQUISH.SQI.

void WriteSquish(const TempDir& board, const std::vector<TestNetmail>& messages) {
  SquishTestBase base;
  for (const TestNetmail& m : messages) {
    SquishTestMessage s;
    s.attributes = m.attributes;
    s.from = m.from;
    s.to = m.to;
    s.subject = m.subject;
    s.origin = {m.origin.zone, m.origin.net, m.origin.node, m.origin.point};
    s.destination = {m.destination.zone, m.destination.net, m.destination.node,
                     m.destination.point};
    s.date = static_cast<uint16_t>(kDate);
    s.time = static_cast<uint16_t>(kTime);
    // INTL goes after the test's own control items; on reading, ControlOf drops it again and the
    // addresses come from the Squish address fields.
    s.control = m.control + "\x01INTL " + AddressText(m.destination, false) + " " +
                AddressText(m.origin, false);
    s.text = m.text;
    base.messages.push_back(s);
  }
  const SquishFiles files = BuildSquishBase(base);
  board.Write("squish.sqd", files.sqd);
  board.Write("SQUISH.SQI", files.sqi);
}

std::vector<TestNetmail> ReadSquish(const TempDir& board, std::string* problem) {
  // The base reader's problem may then be overwritten by a later date-text mismatch.
  const SquishReadBack back = ReadSquishBase(board.Read("squish.sqd"), board.Read("SQUISH.SQI"));
  *problem = back.problem;
  std::vector<TestNetmail> messages;
  for (const SquishReadMessage& s : back.messages) {
    TestNetmail m;
    m.attributes = s.attributes & ~0x00020000u;  // the unique-id mark
    m.from = s.from;
    m.to = s.to;
    m.subject = s.subject;
    m.origin = {s.origin.zone, s.origin.net, s.origin.node, s.origin.point};
    m.destination = {s.destination.zone, s.destination.net, s.destination.node,
                     s.destination.point};
    m.written = DateText(s.date, s.time);
    if (s.ftsDate != FtsDateText(s.date, s.time)) *problem = "date text of " + s.from;
    m.control = ControlOf(s.control);
    // Kludge lines found in the text join control after the control items.
    SplitText(s.text, &m);
    messages.push_back(std::move(m));
  }
  return messages;
}

// --- JAM: jam/NETMAIL.JHR, .JDT, .JDX and .jlr.

// The attribute bits of each format that name the same thing.
constexpr struct {
  uint32_t stored, jam;
} kJamBits[] = {{0x0001, 0x04}, {0x0004, 0x08}, {0x0008, 0x10}, {0x0100, 0x01}};

void WriteJam(const TempDir& board, const std::vector<TestNetmail>& messages) {
  JamTestBase base;
  std::tm wall{};
  wall.tm_year = 126;
  wall.tm_mon = 11;
  wall.tm_mday = 16;
  wall.tm_hour = 8;
  // std::tm counts years from 1900 and months from zero, so this gives kDate and kTime as seconds;
  // timegm reads the fields as UTC.
  const auto seconds = static_cast<uint32_t>(timegm(&wall));
  for (const TestNetmail& m : messages) {
    JamTestMessage j;
    j.attribute = 0x02000000;  // netmail
    for (const auto& bits : kJamBits) {
      if (m.attributes & bits.stored) j.attribute |= bits.jam;
    }
    j.subfields = {{kJamTestSender, m.from},
                   {kJamTestReceiver, m.to},
                   {kJamTestSubject, m.subject},
                   {kJamTestOrigin, AddressText(m.origin, true)},
                   {kJamTestDestination, AddressText(m.destination, true)}};
    // Known prefixes become typed subfields without their prefix; other items stay whole as kludge
    // subfields, all in control order.
    for (const std::string& item : Items(m.control)) {
      if (item.rfind("MSGID: ", 0) == 0) {
        j.subfields.emplace_back(kJamTestMsgId, item.substr(7));
      } else if (item.rfind("REPLY: ", 0) == 0) {
        j.subfields.emplace_back(kJamTestReply, item.substr(7));
      } else if (item.rfind("PID: ", 0) == 0) {
        j.subfields.emplace_back(kJamTestPid, item.substr(5));
      } else {
        j.subfields.emplace_back(kJamTestKludge, item);
      }
    }
    j.text = m.text;
    j.dateWritten = j.dateProcessed = seconds;
    base.messages.push_back(j);
  }
  const JamTestFiles files = BuildJamBase(base);
  board.Write("jam/NETMAIL.JHR", files.jhr);
  board.Write("jam/NETMAIL.JDT", files.jdt);
  board.Write("jam/NETMAIL.JDX", files.jdx);
  board.Write("jam/NETMAIL.jlr", files.jlr);
}

std::vector<TestNetmail> ReadJam(const TempDir& board, std::string* problem) {
  const JamReadBack back = ReadJamBase(board.Read("jam/NETMAIL.JHR"), board.Read("jam/NETMAIL.JDT"),
                                       board.Read("jam/NETMAIL.JDX"));
  *problem = back.problem;
  std::vector<TestNetmail> messages;
  for (const JamReadMessage& j : back.messages) {
    TestNetmail m;
    for (const auto& bits : kJamBits) {
      if (j.attribute & bits.jam) m.attributes |= bits.stored;
    }
    m.from = j.Subfield(kJamTestSender);
    m.to = j.Subfield(kJamTestReceiver);
    m.subject = j.Subfield(kJamTestSubject);
    m.origin = ParseAddress(j.Subfield(kJamTestOrigin));
    m.destination = ParseAddress(j.Subfield(kJamTestDestination));
    // Subfields become prefixed items again in subfield order, which keeps the control order
    // WriteJam used.
    for (const auto& [id, data] : j.subfields) {
      if (id == kJamTestMsgId) m.control += "\x01MSGID: " + data;
      if (id == kJamTestReply) m.control += "\x01REPLY: " + data;
      if (id == kJamTestPid) m.control += "\x01PID: " + data;
      if (id == kJamTestKludge) m.control += "\x01" + data;
    }
    // gmtime_r undoes WriteJam's timegm, so the text has the same shape as DateText gives for the
    // other formats.
    const std::time_t seconds = j.dateWritten;
    std::tm wall{};
    gmtime_r(&seconds, &wall);
    char written[32];
    std::strftime(written, sizeof written, "%Y-%m-%d %H:%M:%S", &wall);
    m.written = written;
    // The checksum folds letter case, so a receiver that differs only in case still matches.
    if (j.toCrc != JamCrcOf(m.to)) *problem = "receiver checksum of " + m.from;
    const std::string msgid = j.Subfield(kJamTestMsgId);
    // A message without MSGID skips this check.
    if (!msgid.empty() && j.msgIdCrc != JamCrcOf(msgid)) *problem = "MSGID checksum of " + m.from;
    SplitText(j.text, &m);
    messages.push_back(std::move(m));
  }
  return messages;
}

}  // namespace

const std::vector<NetmailFormat>& NetmailFormats() {
  // Built on the first call and kept for the run. Each entry gives a name, a second string as
  // shown, and the writer and reader for that layout.
  static const std::vector<NetmailFormat> formats = {
      {"Stored", "netmail", WriteStored, ReadStored},
      {"Squish", "$squish", WriteSquish, ReadSquish},
      {"Jam", "!Jam\\NetMail", WriteJam, ReadJam},
  };
  return formats;
}

std::string SerialOf(const TestNetmail& message) {
  const size_t at = message.control.find("MSGID: ");
  if (at == std::string::npos) return "";
  const size_t blank = message.control.find(' ', at + 7);
  // For example, control "0x01MSGID: 2:240/5 12345678" gives "12345678". Only the first MSGID
  // counts, at most eight characters are taken, and a missing MSGID or a missing blank gives "".
  return blank == std::string::npos ? "" : message.control.substr(blank + 1, 8);
}

}  // namespace tessaron::testing_support
