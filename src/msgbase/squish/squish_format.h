// The byte layout of a Squish message base (message-area type 2): the base
// header at the start of the data file (.sqd), the frames that follow it (a
// frame header, then the message header, the control information and the
// text), and the index file (.sqi) of 12-byte records, one per message in
// message-number order. All numbers are little-endian, nothing is padded.
//
// These functions only turn bytes into fields and back; squish_base.h reads
// and writes the files. Every decoder bounds what it reads by its field sizes
// and refuses what cannot be a base, so damaged bytes never crash a reader.
#ifndef TESSARON_MSGBASE_SQUISH_SQUISH_FORMAT_H_
#define TESSARON_MSGBASE_SQUISH_SQUISH_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/message_base.h"

namespace tessaron {

constexpr size_t kSquishBaseHeaderSize = 256;
constexpr size_t kSquishFrameHeaderSize = 28;
constexpr size_t kSquishMessageHeaderSize = 238;
constexpr size_t kSquishIndexRecordSize = 12;
constexpr uint32_t kSquishFrameId = 0xAFAE4453;
constexpr uint32_t kSquishAttributeUid = 0x00020000;  // the header's umsgid is valid
constexpr uint32_t kSquishAttributeRead = 0x0004;
constexpr uint32_t kSquishIndexReadBit = 0x80000000;
// Offsets are 32-bit, and several readers take them as signed: a base stays
// below 2 GB.
constexpr uint64_t kSquishMaxFileSize = 0x7FFFFFFF;

enum SquishFrameType : uint16_t {
  kSquishFrameNormal = 0,
  kSquishFrameFree = 1,
  kSquishFrameBusy = 3,  // being rewritten by another program
};

struct SquishBaseHeader {
  uint16_t length = 0;
  uint32_t messageCount = 0;  // num_msg: messages are numbered 1..messageCount
  uint32_t highMessage = 0;   // high_msg, always equal to messageCount
  uint32_t nextUid = 0;       // the unique id of the next new message
  uint32_t beginFrame = 0, lastFrame = 0, freeFrame = 0, lastFreeFrame = 0;
  uint32_t endFrame = 0;      // where new frames go
  uint32_t maxMessages = 0;   // 0: no limit
  uint16_t frameHeaderSize = 0;
};

// Decodes the 256 header bytes and checks them: header length 256 to 1023,
// frame-header size 28 (the only size of format version 1; other bases are
// refused rather than misread), each frame offset 0 or a frame header's room
// between the base header and the logical end.
bool DecodeSquishBaseHeader(std::string_view bytes, SquishBaseHeader* header);
// Writes the counts, the next uid and the frame offsets into the header bytes
// as read, so that the fields this layer does not model survive.
void PatchSquishBaseHeader(const SquishBaseHeader& header, std::string* bytes);

struct SquishFrameHeader {
  uint32_t id = kSquishFrameId;
  uint32_t next = 0, previous = 0;
  uint32_t frameLength = 0;    // room after the frame header
  uint32_t messageLength = 0;  // used: message header, control information, text
  uint32_t controlLength = 0;
  uint16_t type = kSquishFrameNormal;
};

// False when the bytes are short or the signature is wrong.
bool DecodeSquishFrameHeader(std::string_view bytes, SquishFrameHeader* frame);
std::string EncodeSquishFrameHeader(const SquishFrameHeader& frame);

// Whether the frame at `offset` is a message that lies wholly in the base: a
// normal frame after the base header whose message holds a message header
// and its control information, fits its frame, and ends by the logical end.
// What the robot reads or rewrites is only such a frame.
bool SquishMessageFrameFits(const SquishBaseHeader& base, uint32_t offset,
                            const SquishFrameHeader& frame);

struct SquishIndexRecord {
  uint32_t offset = 0;  // frame offset; 0 is no record
  uint32_t uid = 0;     // 0 and 0xFFFFFFFF are no record
  uint32_t hash = 0;    // hash of the to-name, bit 31 the read mark
};

SquishIndexRecord DecodeSquishIndexRecord(std::string_view bytes);
std::string EncodeSquishIndexRecord(const SquishIndexRecord& record);

// The 31-bit hash of a to-name kept in the index: the letters A to Z folded to
// lower case, bytes taken unsigned, both combining steps ORs.
uint32_t SquishNameHash(std::string_view toName);
// The hash with bit 31 set when `attributes` has the read mark.
uint32_t SquishIndexHash(std::string_view toName, uint32_t attributes);

// The message header (238 bytes) as the robot sees it, and its unique id.
// Zones and points come from the header; a zone of 0 is taken from an INTL
// kludge by `DecodeSquishMessage`.
void DecodeSquishMessageHeader(std::string_view bytes, MessageHeader* header, uint32_t* uid);
// A new message header: the fields of `header`, the unique-id mark and `uid`,
// the FTS date text of the date written.
std::string EncodeSquishMessageHeader(const MessageHeader& header, uint32_t uid);
// Overwrites in `bytes` (238 header bytes as they are now) only the fields in
// which `after` differs from `before`, and of the attributes only the bits
// that differ; every other bit and field stays as it is on disk.
void PatchSquishMessageHeader(const MessageHeader& before, const MessageHeader& after,
                              std::string* bytes);

// A whole message from the bytes after its frame header: the header, then
// `controlLength` bytes of control information, then the text up to the first
// NUL. The text loses every kludge line; INTL, FMPT and TOPT (in the control
// information or the text) fill zones and points the header leaves at 0, and
// a zone still 0 is the zone within one zone; the other control items, from
// either place, go to `control` when it is given. False when the bytes cannot
// be a message or the text is longer than kMaxTextLength.
bool DecodeSquishMessage(std::string_view bytes, size_t controlLength,
                         const LibraryStartup& startup, MessageHeader* header, uint32_t* uid,
                         std::string* text, std::string* control = nullptr);

// The control information of a new message: the given control items, INTL
// always, FMPT and TOPT for points that are not 0, each introduced by 0x01,
// and a NUL (counted in the control length, as the writers of today do).
std::string EncodeSquishControl(const MessageHeader& header, std::string_view control);

}  // namespace tessaron

#endif  // TESSARON_MSGBASE_SQUISH_SQUISH_FORMAT_H_
