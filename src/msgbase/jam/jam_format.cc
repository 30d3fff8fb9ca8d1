// The byte layout of a JAM base.
#include "msgbase/jam/jam_format.h"

#include <array>

#include "base/little_endian.h"

namespace tessaron {

namespace {

// The explicit length keeps the NUL inside the view, so starts_with compares all four signature
// bytes.
constexpr std::string_view kSignature("JAM\0", 4);

// Base header offsets.
constexpr size_t kBaseDateCreated = 4;
// Of the base header fields, only the modification counter and the active count are ever written
// back (see PatchJamBaseHeader); the others are only read.
constexpr size_t kBaseModCounter = 8;
constexpr size_t kBaseActive = 12;
constexpr size_t kBasePassword = 16;
constexpr size_t kBaseNumber = 20;

// Message header offsets.
constexpr size_t kRevision = 4;
// The revision takes bytes 4 and 5 only, so bytes 6 and 7 lie between it and the subfield length;
// the encoder leaves them 0.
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

// Entry i is i shifted right through eight rounds, XORed with the reflected polynomial whenever
// the bit shifted out is 1, so JamCrc can consume a whole byte per lookup; the table is built at
// compile time.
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

}  // namespace

bool DecodeJamBaseHeader(std::string_view bytes, JamBaseHeader* header) {
  // The size check comes before any Get32, so every read below (offsets up to 23) lies inside the
  // bytes; on failure *header is left untouched.
  if (bytes.size() < kJamBaseHeaderSize || !bytes.starts_with(kSignature)) return false;
  header->dateCreated = Get32(bytes, kBaseDateCreated);
  header->modCounter = Get32(bytes, kBaseModCounter);
  header->activeMessages = Get32(bytes, kBaseActive);
  header->passwordCrc = Get32(bytes, kBasePassword);
  header->baseMessageNumber = Get32(bytes, kBaseNumber);
  return true;
}

void PatchJamBaseHeader(const JamBaseHeader& header, std::string* bytes) {
  // A buffer shorter than 1024 bytes is left unchanged rather than grown; otherwise only bytes 8
  // to 15 change, so every field the robot does not model keeps what was read.
  if (bytes->size() < kJamBaseHeaderSize) return;
  Put32(bytes, kBaseModCounter, header.modCounter);
  Put32(bytes, kBaseActive, header.activeMessages);
}

uint32_t JamFirstNumber(const JamBaseHeader& header) {
  // For example, a base number of 0 and one of 1 both give 1 for index record 0, while 500 gives
  // 500.
  return header.baseMessageNumber == 0 ? 1 : header.baseMessageNumber;
}

bool DecodeJamMessageHeader(std::string_view bytes, JamMessageHeader* header) {
  if (bytes.size() < kJamMessageHeaderSize || !bytes.starts_with(kSignature)) return false;
  // Fields go into a local copy that is stored only after the checks pass, so a failed decode
  // leaves the caller's header as it was.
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
  // Starting from 76 zero bytes leaves every byte without a field as 0: bytes 6 and 7, 12 to 15,
  // 24 to 35, 56 to 59 and 72 to 75.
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
  // Only bytes 40 to 43 and 52 to 55 change, so the other fields keep what another program wrote;
  // a buffer under 76 bytes is left unchanged.
  if (bytes->size() < kJamMessageHeaderSize) return;
  Put32(bytes, kAttribute, attribute);
  Put32(bytes, kDateReceived, dateReceived);
}

JamIndexRecord DecodeJamIndexRecord(std::string_view bytes) {
  // A short record decodes as all ones in both fields, which hole() reports as a number with no
  // message, so a cut index never yields a header offset.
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
  // The register starts at all ones and is returned without complementing, so an empty name gives
  // 0xFFFFFFFF, the same value as kJamNoCrc.
  uint32_t r = 0xFFFFFFFF;
  for (const char byte : text) {
    uint32_t c = static_cast<unsigned char>(byte);
    // Only 'A' to 'Z' are folded, so "TESSARON" and "tessaron" share a checksum while bytes above
    // 0x7F enter unchanged.
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    r = kCrcTable[(r ^ c) & 0xFF] ^ (r >> 8);
  }
  return r;
}

bool SplitJamSubfields(std::string_view bytes, std::vector<JamSubfield>* subfields) {
  // Subfields are pushed as they are found, so a failed split can leave earlier ones in the
  // vector; each data view points into `bytes`, which must outlive it.
  subfields->clear();
  size_t pos = 0;
  while (pos < bytes.size()) {
    if (bytes.size() - pos < kJamSubfieldHeaderSize) return false;
    const uint32_t length = Get32(bytes, pos + 4);
    // The length is compared with what remains instead of being added to pos, so a length near
    // 0xFFFFFFFF cannot wrap; for "Joe", 3 is at most 11 - 0 - 8 and pos moves to 11.
    if (length > bytes.size() - pos - kJamSubfieldHeaderSize) return false;
    subfields->push_back({Get16(bytes, pos), Get16(bytes, pos + 2),
                          bytes.substr(pos + kJamSubfieldHeaderSize, length)});
    pos += kJamSubfieldHeaderSize + length;
  }
  return true;
}

std::string EncodeJamSubfield(uint16_t id, std::string_view data) {
  // The high word at bytes 2 and 3 is never written, so it stays 0.
  std::string bytes(kJamSubfieldHeaderSize, '\0');
  Put16(&bytes, 0, id);
  Put32(&bytes, 4, static_cast<uint32_t>(data.size()));
  bytes.append(data);
  return bytes;
}

}  // namespace tessaron
