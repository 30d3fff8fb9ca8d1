// The message-base layer of the mail robot.
//
// The robot reads its requests and writes its replies only through these
// interfaces: a library that opens message areas, and an area that knows its
// highest message number, reads a message, marks one received, appends a new
// one and makes its changes durable. Closing an area is its destruction. Tests
// replace the library; MessageBases (message_bases.h) is the real one, which
// knows every format: a folder of stored messages (stored/), a Squish base
// (squish/), a JAM base (jam/). What the formats share about netmail text
// lives in fidonet/.
//
// Durability, which the robot's journal (mail/) builds on:
//  - Append returns once the new message's content is on the disk, so that a
//    power cut never leaves it cut under its number; what publishes it (a
//    folder's entry, a base's header or index record) is made durable by Sync;
//  - MarkReceived rewrites a header in place and does not flush it (a format
//    flushes only what must reach the disk before the header, so that its
//    records never disagree): a mark lost in a power cut is made again from
//    the robot's journal, which remembers the requests it answered;
//  - Sync flushes what publishes the messages appended since the last Sync,
//    and nothing else.
// A run killed at any instant leaves every message whole or absent, never cut.
#ifndef TESSARON_MSGBASE_MESSAGE_BASE_H_
#define TESSARON_MSGBASE_MESSAGE_BASE_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/net_address.h"
#include "base/packed_date.h"

namespace tessaron {

constexpr uint32_t kAttributeReceived = 0x0004;
constexpr uint32_t kAttributeLocal = 0x0100;

// Rooms of the header's texts, their terminating NUL included: a name holds at
// most 35 characters, a subject 71.
constexpr size_t kNameRoom = 36;
constexpr size_t kSubjectRoom = 72;

// Message numbers of a folder of stored messages run from 1 to this (a base
// numbers its messages with 32 bits); texts are shorter than 64 KB.
constexpr uint32_t kMaxMessageNumber = 32767;
constexpr size_t kMaxTextLength = 65535;

// The header of a message. Texts longer than their rooms are cut when written.
struct MessageHeader {
  uint32_t attributes = 0;
  std::string from;
  std::string to;
  std::string subject;
  NetAddress origin;
  NetAddress destination;
  PackedDate writtenDate = 0;
  PackedTime writtenTime = 0;
  PackedDate arrivedDate = 0;
  PackedTime arrivedTime = 0;
};

// A netmail message as the robot reads and writes it.
struct NetmailMessage {
  MessageHeader header;
  // The text without its kludge lines (those starting with 0x01) and without
  // the NUL that ends it on disk; lines end in CR.
  std::string text;
  // The control items (PID, MSGID, REPLY, ...), each introduced by 0x01, in
  // the order they are stored, without line ends. The addressing items INTL,
  // FMPT and TOPT are not among them: they are the header's addresses, read
  // into it and written from it.
  std::string control;
};

// What a message operation met.
enum class MessageStatus {
  kDone,
  kNotOpened,   // no such message, or its file or record cannot be reached
  kNotRead,     // it is there but does not read as a message
  kNotWritten,  // writing it failed; what was there is unchanged
};

// One open message area; closed when destroyed.
class MessageArea {
 public:
  virtual ~MessageArea() = default;
  // The highest message number in the area; 0 when it holds none. Read anew
  // on every call: other programs may add messages meanwhile.
  virtual uint32_t HighestMessage() = 0;
  // The lowest message number above `after` that the area holds, 0 when there
  // is none. Numbers may have gaps (deleted messages).
  virtual uint32_t NextMessage(uint32_t after) = 0;
  // Reads message `number` into `message`.
  virtual MessageStatus ReadMessage(uint32_t number, NetmailMessage* message) = 0;
  // Sets the received attribute of message `number` and nothing else of it.
  // A format that can tell marks the message last read as `number` even when
  // another program renumbered the area since (Squish: by its unique id).
  virtual MessageStatus MarkReceived(uint32_t number) = 0;
  // Adds `message` after the last one: its header, its control items with the
  // addressing items its header calls for, and its text. Returns the new
  // message's number, 0 when it could not be written (nothing of it shows then).
  virtual uint32_t Append(const NetmailMessage& message) = 0;
  // Makes the messages appended through this area since the last Sync durable
  // (see above). False when a flush failed.
  virtual bool Sync() = 0;
  // The most messages the area wants to keep, 0 for no limit. The robot never
  // deletes messages to keep within it.
  virtual uint32_t MessageLimit() = 0;
  // Why the last call that failed failed, in words for the log (the file or
  // message and what is wrong with it); empty when there is nothing more to
  // say. Taking it clears it.
  virtual std::string TakeFailure() { return {}; }
};

constexpr int kAreaOpenExisting = 0;  // open an existing area, never create it
constexpr int kAreaTypeStored = 1;    // a directory holding one file per message
constexpr int kAreaTypeSquish = 2;    // a Squish base
constexpr int kAreaTypeJam = 3;       // a JAM base

// How long a base locked by another program is waited for: so many tries of
// the lock, with a pause between them (about five seconds by default).
struct BaseLockWait {
  int attempts = 50;
  std::chrono::milliseconds pause{100};
};

// What the library is started with. Mail within one zone carries no zone (no
// INTL): it takes the zone of the first own address whose net and node are
// the message's destination, and `defaultZone` when none is.
struct LibraryStartup {
  uint16_t defaultZone = 2;
  std::vector<NetAddress> ownAddresses;  // only addresses with a zone
};

class MessageBaseLibrary {
 public:
  virtual ~MessageBaseLibrary() = default;
  virtual void OpenLibrary(const LibraryStartup& startup) = 0;
  virtual void CloseLibrary() = 0;
  // Opens an area; null on failure.
  virtual std::unique_ptr<MessageArea> OpenArea(std::string_view path, int mode, int type) = 0;
  // Why the last OpenArea that failed failed, in words for the log; empty
  // when there is nothing more to say.
  virtual std::string OpenFailure() { return {}; }
};

}  // namespace tessaron

#endif  // TESSARON_MSGBASE_MESSAGE_BASE_H_
