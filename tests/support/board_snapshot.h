// What a board holds, as the crash and power-cut tables compare it: every
// visible file byte for byte, except message areas, which are compared
// message by message with what differs between two runs by nature (the MSGID
// serial and the dates of a reply) masked, and whose damage is named. Hidden
// files are left out; the temporary files of killed runs are listed apart.
#ifndef TESSARON_TESTS_SUPPORT_BOARD_SNAPSHOT_H_
#define TESSARON_TESTS_SUPPORT_BOARD_SNAPSHOT_H_

#include <map>
#include <string>
#include <vector>

namespace tessaron::testing_support {

// By path relative to the board ("/" separated): the file's bytes, or for a
// stored message ("*.msg"), a Squish base ("*.sqd" with its "*.sqi") and a JAM
// base ("*.jhr" with its "*.jdt" and "*.jdx"; extensions in any letter case),
// a text of its messages with serials and dates masked, or "damaged: ..."
// when it does not read as one.
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const std::string& board);

// True for the entry of a stored message, and for that of a message base.
bool IsStoredMessage(const std::string& name);
bool IsMessages(const std::string& name);

// The temporary files (".NAME.tessaron-PID.tmp") anywhere under the board.
std::vector<std::string> TemporaryLeftovers(const std::string& board);

// True when every message a snapshot shows is whole: each stored message and
// each Squish base reads, and every reply of the robot ends with its tail.
bool MessagesAreWhole(const Snapshot& snapshot, std::string* problem);

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_BOARD_SNAPSHOT_H_
