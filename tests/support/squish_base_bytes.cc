/*
 * Writes Squish .sqd and .sqi files into strings from test descriptions, and parses them back with
 * consistency checks, using the little-endian helpers Put and Get for every field. BuildSquishBase
 * lays out a 256-byte base header, an optional deleted frame, then one frame per message linked
 * forward and backward, and appends a 12-byte index record for each message. The header fields are
 * filled in last, once all offsets are known. ReadSquishBase starts at the header's first-frame
 * offset, follows the next links for at most the header's count, and compares each frame with its
 * index record. When a check fails it records a problem text and stops the walk.
 */
#include "support/squish_base_bytes.h"

namespace tessaron::testing_support {

namespace {

constexpr uint32_t kFrameId = 0xAFAE4453;
constexpr size_t kMessageHeader = 238;

// Little-endian: Put(b, 0, 0x1234, 2) stores 0x34, then 0x12. b must already hold at + bytes
// characters, since indexing does not grow it.
void Put(std::string& b, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t Get(const std::string& b, size_t at, int bytes) {
  uint32_t value = 0;
  // Reads the highest byte first and shifts it up, the inverse of Put; the unsigned char cast
  // keeps bytes above 0x7F from sign-extending.
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(b[at + i]);
  return value;
}

void PutAddress(std::string& b, size_t at, const SquishAddress& a) {
  Put(b, at, a.zone, 2);
  Put(b, at + 2, a.net, 2);
  Put(b, at + 4, a.node, 2);
  Put(b, at + 6, a.point, 2);
}

SquishAddress GetAddress(const std::string& b, size_t at) {
  return {static_cast<uint16_t>(Get(b, at, 2)), static_cast<uint16_t>(Get(b, at + 2, 2)),
          static_cast<uint16_t>(Get(b, at + 4, 2)), static_cast<uint16_t>(Get(b, at + 6, 2))};
}

std::string Field(const std::string& b, size_t at, size_t room) {
  const std::string field = b.substr(at, room);
  // A field is at most room bytes and ends at its first NUL; with no NUL it keeps all room bytes,
  // and substr clips room at the end of the string.
  return field.substr(0, field.find('\0'));
}

std::string Frame(uint32_t next, uint32_t previous, uint32_t frameLength, uint32_t messageLength,
                  uint32_t controlLength, uint16_t type, uint16_t headerSize) {
  // headerSize must be at least 26, because fields are written up to byte 26; any bytes past that
  // stay zero.
  std::string f(headerSize, '\0');
  Put(f, 0, kFrameId, 4);
  Put(f, 4, next, 4);
  Put(f, 8, previous, 4);
  Put(f, 12, frameLength, 4);
  Put(f, 16, messageLength, 4);
  Put(f, 20, controlLength, 4);
  Put(f, 24, type, 2);
  return f;
}

std::string MessageHeader(const SquishTestMessage& m, uint32_t uid) {
  std::string h(kMessageHeader, '\0');
  Put(h, 0, m.attributes | 0x00020000, 4);
  // Each name must fit its room (36, 36 and 72 bytes) or it overwrites the field after it.
  h.replace(4, m.from.size(), m.from);
  h.replace(40, m.to.size(), m.to);
  h.replace(76, m.subject.size(), m.subject);
  PutAddress(h, 148, m.origin);
  PutAddress(h, 156, m.destination);
  Put(h, 164, m.date, 2);
  Put(h, 166, m.time, 2);
  // Both date/time pairs get the same values.
  Put(h, 168, m.date, 2);
  Put(h, 170, m.time, 2);
  Put(h, 214, uid, 4);
  h.replace(218, 19, "16 Dec 26  08:00:00");
  return h;
}

}  // namespace

uint32_t SquishHashOf(const std::string& name) {
  uint32_t hash = 0;
  // Only the part before a first NUL is hashed, and A to Z are folded to lower case, so "AB" and
  // "ab" hash alike; for "ab" the hash is 97, then (97 << 4) + 98 = 1650.
  for (unsigned char c : name.substr(0, name.find('\0'))) {
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    hash = (hash << 4) + c;
    if (const uint32_t top = hash & 0xF0000000u) hash |= (top >> 24) | top;
  }
  // The top bit is cleared; both the builder and the reader put the flag for attribute bit 4
  // there.
  return hash & 0x7FFFFFFFu;
}

SquishFiles BuildSquishBase(const SquishTestBase& base) {
  SquishFiles files;
  // The first 256 bytes are the base header, filled at the end; frames start at offset 256, so no
  // frame offset is 0, and 0 can mean no link.
  files.sqd.assign(256, '\0');
  std::string& d = files.sqd;
  uint32_t freeFrame = 0;
  if (base.freeFrameFirst) {
    // A deleted message: its old bytes are still there, but it is type 1.
    SquishTestMessage old;
    old.to = "Tessaron";
    old.text = "H\r";
    const std::string body = MessageHeader(old, 99) + old.text;
    // Its offset goes into both free-frame header fields; frame type 1 marks it deleted, and its
    // links stay 0.
    freeFrame = static_cast<uint32_t>(d.size());
    d += Frame(0, 0, static_cast<uint32_t>(body.size()), static_cast<uint32_t>(body.size()), 0, 1,
               base.frameHeaderSize) +
         body;
  }
  std::vector<uint32_t> offsets;
  uint32_t previous = 0;
  for (size_t i = 0; i < base.messages.size(); ++i) {
    const SquishTestMessage& m = base.messages[i];
    // A uid of 0 takes the message's 1-based position.
    const uint32_t uid = m.uid ? m.uid : static_cast<uint32_t>(i + 1);
    const std::string body = MessageHeader(m, uid) + m.control + m.text;
    const auto offset = static_cast<uint32_t>(d.size());
    // Each frame is written with a next link of 0, which is patched here once the next frame's
    // offset is known; previous 0 means this is the first message.
    if (previous != 0) Put(d, previous + 4, offset, 4);
    // Frame length includes the slack bytes and message length does not, so a reader must use the
    // message length to find where the text ends.
    d += Frame(0, previous, static_cast<uint32_t>(body.size() + m.slack),
               static_cast<uint32_t>(body.size()), static_cast<uint32_t>(m.control.size()), 0,
               base.frameHeaderSize) +
         body + std::string(m.slack, 'x');
    offsets.push_back(offset);
    previous = offset;
    files.sqi += std::string(12, '\0');
    Put(files.sqi, i * 12, offset, 4);
    Put(files.sqi, i * 12 + 4, uid, 4);
    // Index record: frame offset, uid, then the to-name hash with the top bit set when attribute
    // bit 4 is set.
    Put(files.sqi, i * 12 + 8, SquishHashOf(m.to) | (m.attributes & 4 ? 0x80000000u : 0), 4);
  }
  for (uint32_t i = 0; i < base.spareIndexRecords; ++i) {
    // Each spare record is a zero offset followed by 8 bytes of 0xFF.
    files.sqi += std::string(4, '\0') + std::string(8, '\xff');
  }
  const auto count = static_cast<uint32_t>(base.messages.size());
  Put(d, 0, 256, 2);
  Put(d, 4, count, 4);
  Put(d, 8, count, 4);
  uint32_t nextUid = count + 1;
  // The next uid is past both the count and the highest given uid: uids 0, 0, 7 become 1, 2, 7 and
  // give max(4, 8) = 8.
  for (const SquishTestMessage& m : base.messages) nextUid = std::max(nextUid, m.uid + 1);
  Put(d, 20, nextUid, 4);
  // An empty base leaves the first and last frame fields at 0.
  Put(d, 104, offsets.empty() ? 0 : offsets.front(), 4);
  Put(d, 108, offsets.empty() ? 0 : offsets.back(), 4);
  Put(d, 112, freeFrame, 4);
  Put(d, 116, freeFrame, 4);
  // The end offset is taken after all frames are appended.
  Put(d, 120, static_cast<uint32_t>(d.size()), 4);
  Put(d, 124, base.maxMessages, 4);
  Put(d, 130, base.frameHeaderSize, 2);
  return files;
}

SquishTestMessage SquishRequest(const std::string& to, const std::string& text) {
  SquishTestMessage m;
  m.attributes = 0x0001;
  m.from = "Joe User";
  m.to = to;
  m.subject = "Files";
  m.origin = {2, 240, 5, 0};
  m.destination = {2, 240, 100, 0};
  m.control = "\x01MSGID: 2:240/5 12345678\x01INTL 2:240/100 2:240/5";
  m.text = text + "\x01Via 2:240/5 @20261216.080000 tosser\r";
  return m;
}

SquishReadBack ReadSquishBase(const std::string& sqd, const std::string& sqi, bool markMayLag) {
  SquishReadBack r;
  // A base whose first 16-bit field is not 256, or whose frame header size is not 28, is rejected,
  // since the walk below reads each body at offset + 28.
  if (sqd.size() < 256 || Get(sqd, 0, 2) != 256 || Get(sqd, 130, 2) != 28) {
    r.problem = "base header";
    return r;
  }
  r.count = Get(sqd, 4, 4);
  r.nextUid = Get(sqd, 20, 4);
  r.endFrame = Get(sqd, 120, 4);
  r.maxMessages = Get(sqd, 124, 4);
  // Each of these checks can overwrite problem, so a later one replaces an earlier one's text; a
  // non-empty problem keeps the walk from starting.
  if (Get(sqd, 8, 4) != r.count) r.problem = "high_msg differs from num_msg";
  if (r.endFrame > sqd.size()) r.problem = "end_frame past the file";
  if (sqi.size() < r.count * 12u) r.problem = "index shorter than the count";
  uint32_t offset = Get(sqd, 104, 4), previous = 0;
  // The walk stops after the count-th frame: a next link from it to a frame
  // the header does not count is what an append interrupted before its header
  // was written leaves, and harmless to every reader.
  for (uint32_t n = 0; offset != 0 && n < r.count && r.problem.empty(); ++n) {
    // A frame must fit its 28-byte header and the full message header inside the file, carry the
    // frame id, link back to the frame walked before and be of type 0; a deleted type-1 frame in
    // the chain fails here.
    if (offset + 28u + kMessageHeader > sqd.size() ||
        Get(sqd, offset, 4) != kFrameId || Get(sqd, offset + 8, 4) != previous ||
        Get(sqd, offset + 24, 2) != 0) {
      r.problem = "frame " + std::to_string(n + 1);
      break;
    }
    const uint32_t messageLength = Get(sqd, offset + 16, 4), control = Get(sqd, offset + 20, 4);
    // substr clips messageLength at the end of the file, so a length that is too long gives a
    // shorter body, not an error.
    const std::string body = sqd.substr(offset + 28, messageLength);
    SquishReadMessage m;
    m.offset = offset;
    m.attributes = Get(body, 0, 4);
    m.from = Field(body, 4, 36);
    m.to = Field(body, 40, 36);
    m.subject = Field(body, 76, 72);
    m.origin = GetAddress(body, 148);
    m.destination = GetAddress(body, 156);
    m.date = static_cast<uint16_t>(Get(body, 164, 2));
    m.time = static_cast<uint16_t>(Get(body, 166, 2));
    m.headerUid = Get(body, 214, 4);
    m.ftsDate = Field(body, 218, 20);
    m.control = body.substr(kMessageHeader, control);
    m.text = body.substr(kMessageHeader + control);
    // The n-th index record is taken to describe the n-th frame of the chain.
    m.uid = Get(sqi, n * 12 + 4, 4);
    m.indexHash = Get(sqi, n * 12 + 8, 4);
    if (Get(sqi, n * 12, 4) != offset) r.problem = "index record " + std::to_string(n + 1);
    const uint32_t expected = SquishHashOf(m.to) | (m.attributes & 4 ? 0x80000000u : 0);
    // With markMayLag, an index hash that differs from the expected one only in the top bit is
    // accepted, in either direction.
    if (m.indexHash != expected && !(markMayLag && (m.indexHash ^ expected) == 0x80000000u)) {
      r.problem = "index hash " + std::to_string(n + 1);
    }
    // Uids must agree between header and index, rise strictly along the chain and stay below the
    // header's next uid.
    if (m.headerUid != m.uid || (n > 0 && m.uid <= r.messages.back().uid) || m.uid >= r.nextUid) {
      r.problem = "unique id " + std::to_string(n + 1);
    }
    r.messages.push_back(m);
    previous = offset;
    offset = Get(sqd, offset + 4, 4);
  }
  // A chain that ends at a 0 link before count frames is caught here.
  if (r.problem.empty() && r.messages.size() != r.count) r.problem = "chain shorter than count";
  // The header's last-frame field must point at the last frame walked.
  if (r.problem.empty() && !r.messages.empty() && Get(sqd, 108, 4) != r.messages.back().offset) {
    r.problem = "last_frame";
  }
  return r;
}

}  // namespace tessaron::testing_support
