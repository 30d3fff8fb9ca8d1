// Builds JAM message bases byte by byte, and reads them back through their
// index, for tests of JAM message areas. Written from the format description
// alone, apart from the code under test, so that each checks the other.
#ifndef TESSARON_TESTS_SUPPORT_JAM_BASE_BYTES_H_
#define TESSARON_TESTS_SUPPORT_JAM_BASE_BYTES_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tessaron::testing_support {

// Subfield ids used by the tests.
enum : uint16_t {
  kJamTestOrigin = 0,
  kJamTestDestination = 1,
  kJamTestSender = 2,
  kJamTestReceiver = 3,
  kJamTestMsgId = 4,
  kJamTestReply = 5,
  kJamTestSubject = 6,
  kJamTestPid = 7,
  kJamTestKludge = 2000,
};

using JamTestSubfields = std::vector<std::pair<uint16_t, std::string>>;

struct JamTestMessage {
  uint32_t attribute = 0x02000014;  // netmail, sent, private: as a tosser stores it
  JamTestSubfields subfields;
  std::string text;  // as stored
  uint32_t dateWritten = 0x6B22EC08, dateReceived = 0, dateProcessed = 0x6B231AD0;
  uint32_t number = 0;  // the header's message number; 0: the one its place gives
  uint16_t revision = 1;
  bool hole = false;       // an index record of all ones, and no header
  uint32_t gapBefore = 0;  // dead bytes before the header
};

struct JamTestBase {
  uint32_t baseNumber = 1;
  uint32_t modCounter = 2;
  uint32_t activeMessages = 0xFFFFFFFF;  // all ones: the number of messages not holes
  uint32_t passwordCrc = 0xFEFEFEFF;     // as Debian's crashmail leaves it
  uint32_t dateCreated = 0x6B22D000;
  std::vector<JamTestMessage> messages;
};

struct JamTestFiles {
  std::string jhr, jdt, jdx, jlr;
};

// The base header carries 199 in its first reserved word (a high-water mark
// some programs keep there), which must survive every change.
JamTestFiles BuildJamBase(const JamTestBase& base);

// A request from Joe User at 2:240/5 to `to` at 2:240/100 with the command
// lines `text` (lines ended by CR), as crashmail tosses it: names, subject,
// addresses and MSGID in subfields, a Via line in an FTS-kludge subfield.
JamTestMessage JamRequest(const std::string& to, const std::string& text);

// What a base holds, read through its index and checked: `problem` names the
// first inconsistency (a header outside the file, a wrong signature or
// number, subfields that do not fill their length, a text outside the text
// file, counters that do not match), empty when there is none.
struct JamReadMessage {
  uint32_t number = 0, headerOffset = 0, toCrc = 0;
  uint32_t attribute = 0, msgIdCrc = 0, replyCrc = 0, passwordCrc = 0;
  uint32_t dateWritten = 0, dateReceived = 0, dateProcessed = 0;
  uint32_t replyTo = 0, reply1st = 0, replyNext = 0, timesRead = 0, attribute2 = 0, cost = 0;
  JamTestSubfields subfields;
  std::string text;                         // as stored
  std::string fixed;                        // the 76 bytes as stored
  std::string Subfield(uint16_t id) const;  // the first one's data, "" when none
};
struct JamReadBack {
  std::string problem;
  uint32_t baseNumber = 0, modCounter = 0, activeMessages = 0, passwordCrc = 0, dateCreated = 0;
  std::string reserved;                  // the 1000 reserved bytes
  std::vector<JamReadMessage> messages;  // holes left out
};
JamReadBack ReadJamBase(const std::string& jhr, const std::string& jdt, const std::string& jdx);

// The checksum of a name, computed here on its own, bit by bit.
uint32_t JamCrcOf(const std::string& text);

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_JAM_BASE_BYTES_H_
