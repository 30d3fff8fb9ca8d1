// The byte layout of a JAM message base: the 1024-byte base header at the
// start of the header file (.jhr), the message headers that follow it (76
// fixed bytes, then subfields), the texts in the text file (.jdt) and the
// index (.jdx) of 8-byte records, one per message number. All numbers are
// little-endian, nothing is padded.
//
// These functions only turn bytes into fields and back; jam_message.h turns
// fields into the robot's messages, jam_base.h reads and writes the files.
// Every decoder bounds what it reads by the bytes it is given, so damaged
// bytes never crash a reader.
#ifndef TESSARON_MSGBASE_JAM_JAM_FORMAT_H_
#define TESSARON_MSGBASE_JAM_JAM_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/message_base.h"

namespace tessaron {

constexpr size_t kJamBaseHeaderSize = 1024;
constexpr size_t kJamMessageHeaderSize = 76;
constexpr size_t kJamSubfieldHeaderSize = 8;
constexpr size_t kJamIndexRecordSize = 8;
constexpr uint16_t kJamRevision = 1;
constexpr uint32_t kJamNoCrc = 0xFFFFFFFF;  // no MSGID, no REPLY, no password
// Offsets and lengths are 32-bit, and some readers take them as signed: the
// robot keeps every file of a base below 2 GB.
constexpr uint64_t kJamMaxFileSize = 0x7FFFFFFF;
// A message's subfields longer than this are damage, not netmail.
constexpr uint32_t kJamMaxSubfieldLength = 1 << 20;

// Attribute bits.
constexpr uint32_t kJamLocal = 0x00000001;
constexpr uint32_t kJamPrivate = 0x00000004;
constexpr uint32_t kJamRead = 0x00000008;
constexpr uint32_t kJamEncrypt = 0x00080000;
constexpr uint32_t kJamCompress = 0x00100000;
constexpr uint32_t kJamEscaped = 0x00200000;
constexpr uint32_t kJamTypeNet = 0x02000000;
constexpr uint32_t kJamDeleted = 0x80000000;

// Subfield ids (the low word; the high word is 0).
enum JamSubfieldId : uint16_t {
  kJamOriginAddress = 0,
  kJamDestinationAddress = 1,
  kJamSenderName = 2,
  kJamReceiverName = 3,
  kJamMsgId = 4,
  kJamReplyId = 5,
  kJamSubject = 6,
  kJamPid = 7,
  kJamTrace = 8,
  kJamFtsKludge = 2000,
  kJamFlags = 2003,
  kJamTimeZone = 2004,
};

struct JamBaseHeader {
  uint32_t dateCreated = 0;
  uint32_t modCounter = 0;      // raised by every change
  uint32_t activeMessages = 0;  // messages not deleted; never a count to rely on
  uint32_t passwordCrc = kJamNoCrc;
  uint32_t baseMessageNumber = 0;  // the number of index record 0
};

// False when the bytes are short or do not begin with the signature.
bool DecodeJamBaseHeader(std::string_view bytes, JamBaseHeader* header);
// Writes the modification counter and the active count into the 1024 header
// bytes as read; every other byte (the reserved ones are used) stays.
void PatchJamBaseHeader(const JamBaseHeader& header, std::string* bytes);
// The number of index record 0: the base message number, 0 read as 1 (no
// message has number 0).
uint32_t JamFirstNumber(const JamBaseHeader& header);

struct JamMessageHeader {
  uint16_t revision = kJamRevision;
  uint32_t subfieldLength = 0;  // bytes of subfields after the 76 fixed ones
  uint32_t msgIdCrc = kJamNoCrc;
  uint32_t replyCrc = kJamNoCrc;
  uint32_t dateWritten = 0, dateReceived = 0, dateProcessed = 0;
  uint32_t messageNumber = 0;
  uint32_t attribute = 0;
  uint32_t textOffset = 0, textLength = 0;
  uint32_t passwordCrc = kJamNoCrc;
};

// False when the bytes are short or do not begin with the signature.
bool DecodeJamMessageHeader(std::string_view bytes, JamMessageHeader* header);
// A new header's 76 bytes: the fields above, everything else 0.
std::string EncodeJamMessageHeader(const JamMessageHeader& header);
// Writes the attribute and the date received into 76 header bytes as read.
void PatchJamMessageHeader(uint32_t attribute, uint32_t dateReceived, std::string* bytes);

struct JamIndexRecord {
  uint32_t toCrc = kJamNoCrc;  // checksum of the lower-cased receiver name
  uint32_t headerOffset = 0;
  // Both fields all ones: no message has this number any more.
  bool hole() const { return toCrc == 0xFFFFFFFF && headerOffset == 0xFFFFFFFF; }
};

JamIndexRecord DecodeJamIndexRecord(std::string_view bytes);
std::string EncodeJamIndexRecord(const JamIndexRecord& record);

// The checksum of names and kludge data: the letters A to Z lowered (no other
// byte), then the CRC-32 of polynomial EDB88320 started at all ones, without
// the final complement that zip applies.
uint32_t JamCrc(std::string_view text);

struct JamSubfield {
  uint16_t id = 0;
  uint16_t highId = 0;
  std::string_view data;
};

// Splits subfield bytes; false when one runs past their end.
bool SplitJamSubfields(std::string_view bytes, std::vector<JamSubfield>* subfields);

// One subfield's bytes: its id (high word 0), its length, its data.
std::string EncodeJamSubfield(uint16_t id, std::string_view data);

}  // namespace tessaron

#endif  // TESSARON_MSGBASE_JAM_JAM_FORMAT_H_
