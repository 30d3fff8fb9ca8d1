/*
 * Writes and reads JAM bases as raw strings. BuildJamBase lays each message out in four strings.
 * The header file opens with a 1024-byte base header that is filled in last. Each message adds a
 * 76-byte fixed header and its subfields there, its text to the text string, and an 8-byte record
 * to the index. ReadJamBase walks that index back and stops at the first structural fault. Put and
 * Get do all the little-endian packing, and JamCrcOf gives the checksums both sides compare.
 */
#include "support/jam_base_bytes.h"

namespace tessaron::testing_support {

namespace {

// Stores the low `size` bytes of value little-endian at `at`; the caller keeps at + size within
// bytes, since operator[] does not grow the string.
void Put(std::string& bytes, size_t at, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads up to four little-endian bytes, walking from the highest byte down so that each shift
// makes room for the next lower one.
uint32_t Get(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// The explicit length keeps the trailing NUL; the literal alone would stop at it and give three
// bytes.
const std::string kSignature("JAM\0", 4);

}  // namespace

// Letters A to Z are folded to lower case first, so "Sysop" and "SYSOP" give one checksum. Each
// byte is then xored in and shifted out one bit at a time, with no table and no final inversion.
uint32_t JamCrcOf(const std::string& text) {
  uint32_t crc = 0xFFFFFFFF;
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320u : 0);
  }
  return crc;
}

JamTestFiles BuildJamBase(const JamTestBase& base) {
  JamTestFiles files;
  // Room for the base header, written after the loop once live is known.
  files.jhr.assign(1024, '\0');
  uint32_t live = 0;
  for (size_t i = 0; i < base.messages.size(); ++i) {
    const JamTestMessage& m = base.messages[i];
    std::string record(8, '\0');
    // A hole still takes an index position, so later messages keep number baseNumber + i: with
    // baseNumber 1 and messages [message, hole, message] the numbers are 1 and 3, and live ends at
    // 2.
    if (m.hole) {
      Put(record, 0, 0xFFFFFFFF, 4);
      Put(record, 4, 0xFFFFFFFF, 4);
      files.jdx += record;
      continue;
    }
    ++live;
    std::string subfields, receiver;
    uint32_t msgIdCrc = 0xFFFFFFFF, replyCrc = 0xFFFFFFFF;
    for (const auto& [id, data] : m.subfields) {
      std::string head(8, '\0');
      Put(head, 0, id, 2);
      Put(head, 4, data.size(), 4);
      subfields += head + data;
      // The index checksum uses the first receiver subfield, while the MSGID and REPLY checksums
      // take the last of theirs; absent ones stay all ones.
      if (id == kJamTestReceiver && receiver.empty()) receiver = data;
      if (id == kJamTestMsgId) msgIdCrc = JamCrcOf(data);
      if (id == kJamTestReply) replyCrc = JamCrcOf(data);
    }
    // The gap goes in before `at` is taken, so the index points past the dead bytes to the
    // signature.
    files.jhr.append(m.gapBefore, '\0');
    const size_t at = files.jhr.size();
    std::string fixed(76, '\0');
    fixed.replace(0, 4, kSignature);
    Put(fixed, 4, m.revision, 2);
    Put(fixed, 8, subfields.size(), 4);
    Put(fixed, 16, msgIdCrc, 4);
    Put(fixed, 20, replyCrc, 4);
    Put(fixed, 36, m.dateWritten, 4);
    Put(fixed, 40, m.dateReceived, 4);
    Put(fixed, 44, m.dateProcessed, 4);
    Put(fixed, 48, m.number != 0 ? m.number : base.baseNumber + i, 4);
    Put(fixed, 52, m.attribute, 4);
    // The text offset is the total length of all texts stored before this one.
    Put(fixed, 60, files.jdt.size(), 4);
    Put(fixed, 64, m.text.size(), 4);
    // ReadJamBase reads offset 68 as the message's passwordCrc, so every built message carries all
    // ones there; bytes 12, 24 to 35, 56 and 72 stay zero and read back as times read, reply
    // links, second attribute and cost.
    Put(fixed, 68, 0xFFFFFFFF, 4);
    files.jhr += fixed + subfields;
    files.jdt += m.text;
    Put(record, 0, JamCrcOf(receiver), 4);
    Put(record, 4, at, 4);
    files.jdx += record;
  }
  files.jhr.replace(0, 4, kSignature);
  Put(files.jhr, 4, base.dateCreated, 4);
  Put(files.jhr, 8, base.modCounter, 4);
  Put(files.jhr, 12, base.activeMessages == 0xFFFFFFFF ? live : base.activeMessages, 4);
  Put(files.jhr, 16, base.passwordCrc, 4);
  Put(files.jhr, 20, base.baseNumber, 4);
  Put(files.jhr, 24, 199, 4);
  // One lastread record: the sysop's, read up to the last message.
  files.jlr.assign(16, '\0');
  // Two checksums of one name, then baseNumber twice.
  Put(files.jlr, 0, JamCrcOf("Sysop"), 4);
  Put(files.jlr, 4, JamCrcOf("Sysop"), 4);
  Put(files.jlr, 8, base.baseNumber, 4);
  Put(files.jlr, 12, base.baseNumber, 4);
  return files;
}

// Every call gives the same sender, subject, addresses, MSGID and Via kludge; only the receiver
// and the text vary, and the other fields keep JamTestMessage's defaults.
JamTestMessage JamRequest(const std::string& to, const std::string& text) {
  JamTestMessage m;
  m.subfields = {{kJamTestSender, "Joe User"},
                 {kJamTestReceiver, to},
                 {kJamTestSubject, "Files"},
                 {kJamTestOrigin, "2:240/5"},
                 {kJamTestDestination, "2:240/100"},
                 {kJamTestMsgId, "2:240/5 12345678"},
                 {kJamTestKludge, "Via 2:240/5 @20261216.080000 Tosser"}};
  m.text = text;
  return m;
}

std::string JamReadMessage::Subfield(uint16_t id) const {
  for (const auto& [found, data] : subfields) {
    if (found == id) return data;
  }
  return "";
}

JamReadBack ReadJamBase(const std::string& jhr, const std::string& jdt, const std::string& jdx) {
  JamReadBack back;
  if (jhr.size() < 1024 || jhr.compare(0, 4, kSignature) != 0) {
    back.problem = "no base header";
    return back;
  }
  back.dateCreated = Get(jhr, 4, 4);
  back.modCounter = Get(jhr, 8, 4);
  back.activeMessages = Get(jhr, 12, 4);
  back.passwordCrc = Get(jhr, 16, 4);
  back.baseNumber = Get(jhr, 20, 4);
  back.reserved = jhr.substr(24, 1000);
  // Each index record is eight bytes: the receiver checksum, then the header offset.
  if (jdx.size() % 8 != 0) {
    back.problem = "index not whole records";
    return back;
  }
  // position counts holes too, matching how BuildJamBase numbers its messages.
  for (size_t position = 0; position < jdx.size() / 8; ++position) {
    const uint32_t crc = Get(jdx, position * 8, 4), offset = Get(jdx, position * 8 + 4, 4);
    if (crc == 0xFFFFFFFF && offset == 0xFFFFFFFF) continue;
    const std::string where = "message at position " + std::to_string(position) + ": ";
    // The ull keeps offset + 76 from wrapping in 32 bits when the offset is near the top of its
    // range.
    if (offset < 1024 || offset + 76ull > jhr.size() || jhr.compare(offset, 4, kSignature) != 0) {
      back.problem = where + "no header";
      return back;
    }
    JamReadMessage m;
    m.headerOffset = offset;
    m.toCrc = crc;
    m.fixed = jhr.substr(offset, 76);
    m.timesRead = Get(jhr, offset + 12, 4);
    m.msgIdCrc = Get(jhr, offset + 16, 4);
    m.replyCrc = Get(jhr, offset + 20, 4);
    m.replyTo = Get(jhr, offset + 24, 4);
    m.reply1st = Get(jhr, offset + 28, 4);
    m.replyNext = Get(jhr, offset + 32, 4);
    m.dateWritten = Get(jhr, offset + 36, 4);
    m.dateReceived = Get(jhr, offset + 40, 4);
    m.dateProcessed = Get(jhr, offset + 44, 4);
    m.number = Get(jhr, offset + 48, 4);
    m.attribute = Get(jhr, offset + 52, 4);
    m.attribute2 = Get(jhr, offset + 56, 4);
    m.passwordCrc = Get(jhr, offset + 68, 4);
    m.cost = Get(jhr, offset + 72, 4);
    // A wrong revision or number is noted but not fatal: reading goes on, and a later problem
    // overwrites this one.
    if (Get(jhr, offset + 4, 2) != 1) back.problem = where + "revision";
    if (m.number != back.baseNumber + position) back.problem = where + "number";
    const uint32_t length = Get(jhr, offset + 8, 4);
    // Structural faults return at once, keeping the messages already read in back.messages.
    if (offset + 76ull + length > jhr.size()) {
      back.problem = where + "subfields outside the file";
      return back;
    }
    // Each subfield is an 8-byte head (the id in its first two bytes, the size at 4) followed by
    // its data. Every one must fit inside the declared length, so the walk ends exactly on it; a
    // trailing fragment shorter than a head fails.
    for (size_t at = offset + 76; at < offset + 76ull + length;) {
      const uint32_t size = Get(jhr, at + 4, 4);
      if (at + 8 > offset + 76ull + length || at + 8ull + size > offset + 76ull + length) {
        back.problem = where + "subfields do not fill their length";
        return back;
      }
      m.subfields.emplace_back(Get(jhr, at, 2), jhr.substr(at + 8, size));
      at += 8 + size;
    }
    const uint32_t textOffset = Get(jhr, offset + 60, 4), textLength = Get(jhr, offset + 64, 4);
    // The 64-bit sum keeps a large offset plus length from wrapping past the check.
    if (textOffset + uint64_t{textLength} > jdt.size()) {
      back.problem = where + "text outside the file";
      return back;
    }
    m.text = jdt.substr(textOffset, textLength);
    back.messages.push_back(std::move(m));
  }
  return back;
}

}  // namespace tessaron::testing_support
