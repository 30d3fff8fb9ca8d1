// Builds Squish message bases byte by byte, and reads them back by walking the
// frame chain, for tests of the type-2 message areas. Written from the format
// description alone, apart from the code under test, so that each checks the
// other.
#ifndef TESSARON_TESTS_SUPPORT_SQUISH_BASE_BYTES_H_
#define TESSARON_TESTS_SUPPORT_SQUISH_BASE_BYTES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tessaron::testing_support {

struct SquishAddress {
  uint16_t zone = 0, net = 0, node = 0, point = 0;
};

struct SquishTestMessage {
  uint32_t attributes = 0;
  std::string from, to, subject;
  SquishAddress origin, destination;
  uint16_t date = 0x5B90, time = 0x4000;  // written and arrived
  std::string control;  // as stored: kludges each after 0x01, with or without a NUL
  std::string text;     // as stored, with or without a NUL
  uint32_t uid = 0;     // 0: the message number
  uint32_t slack = 0;   // unused frame bytes after the message
};

struct SquishTestBase {
  std::vector<SquishTestMessage> messages;
  bool freeFrameFirst = false;  // a deleted message's frame before the others
  uint32_t spareIndexRecords = 0;  // records past the count, holding no message
  uint16_t frameHeaderSize = 28;
  uint32_t maxMessages = 0;
};

struct SquishFiles {
  std::string sqd, sqi;
};

SquishFiles BuildSquishBase(const SquishTestBase& base);

// A request from Joe User at 2:240/5 to `to` at 2:240/100, private, with the
// command lines `text` (lines ended by CR), as a tosser stores it: MSGID and
// INTL in the control information, no NULs, a Via line after the text.
SquishTestMessage SquishRequest(const std::string& to, const std::string& text);

// What a base holds, read by walking the chain from its first frame up to the
// header's count and checked against the header and the index; `problem`
// names the first inconsistency, empty when there is none. With `markMayLag`
// an index read bit that the header does not have yet (a mark interrupted
// between its two writes) is no inconsistency.
struct SquishReadMessage {
  uint32_t offset = 0, uid = 0, indexHash = 0, attributes = 0, headerUid = 0;
  std::string from, to, subject, ftsDate;
  SquishAddress origin, destination;
  uint16_t date = 0, time = 0;
  std::string control, text;  // as stored
};
struct SquishReadBack {
  std::string problem;
  uint32_t count = 0, nextUid = 0, endFrame = 0, maxMessages = 0;
  std::vector<SquishReadMessage> messages;
};
SquishReadBack ReadSquishBase(const std::string& sqd, const std::string& sqi,
                              bool markMayLag = false);

// The to-name hash of the index, computed here on its own.
uint32_t SquishHashOf(const std::string& name);

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_SQUISH_BASE_BYTES_H_
