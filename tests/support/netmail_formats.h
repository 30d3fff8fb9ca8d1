// The three netmail formats the robot serves, seen the same way by the
// robot's scenario tests: a folder of stored messages, a Squish base and a JAM
// base. Each writes messages as a tosser stores them and reads back what a
// reader of that format sees, through the byte builders and readers of this
// folder (written from the format descriptions, apart from the code under
// test), so that one table of scenarios runs over every format and expects
// the same replies, byte for byte.
#ifndef TESSARON_TESTS_SUPPORT_NETMAIL_FORMATS_H_
#define TESSARON_TESTS_SUPPORT_NETMAIL_FORMATS_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/net_address.h"
#include "support/temp_dir.h"

namespace tessaron::testing_support {

// A netmail message in terms every format holds.
struct TestNetmail {
  uint32_t attributes = 0x0001;  // stored-message bits: 0x0001 private, 0x0004 received,
                                 // 0x0008 sent, 0x0100 local
  std::string from, to, subject;
  NetAddress origin, destination;
  // Control items, each introduced by 0x01, the addressing ones (INTL, FMPT,
  // TOPT) excepted: the addresses above carry them.
  std::string control;
  // The text as a reader sees it, lines ended by CR. Written as it is, so it
  // may hold kludge lines (a Via line after the text, as tossers leave it);
  // read back without them.
  std::string text;
  // The date written on the wall clock, "YYYY-MM-DD HH:MM:SS" (read back;
  // written as 16 Dec 2026 08:00:00).
  std::string written;
};

struct NetmailFormat {
  const char* name;  // for test names
  const char* area;  // the MailScan section name
  // Writes `messages` as messages 1, 2, ... of the area in `board`.
  void (*write)(const TempDir& board, const std::vector<TestNetmail>& messages);
  // Reads back every message of the area in number order; `problem` names
  // what does not check in the format (empty when everything does).
  std::vector<TestNetmail> (*read)(const TempDir& board, std::string* problem);
};

// Shown in test output by its name.
inline void PrintTo(const NetmailFormat& format, std::ostream* out) { *out << format.name; }

// The stored-message folder, the Squish base and the JAM base.
const std::vector<NetmailFormat>& NetmailFormats();

// The MSGID serial of a reply's control items (eight hex digits after
// "MSGID: <address> "), "" when there is none.
std::string SerialOf(const TestNetmail& message);

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_NETMAIL_FORMATS_H_
