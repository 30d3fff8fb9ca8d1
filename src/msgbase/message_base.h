// The message-base layer of the mail robot.
//
// The robot reads its requests and writes its replies only through these
// interfaces: a library that opens message areas, an area that knows its
// highest message number and opens messages, and a message that reports its
// text length, reads its header and text, and writes a header, a text and
// control text. Closing is the destruction of a handle. Tests replace the
// library; MessageBases (message_bases.h) is the real one, which knows every
// format: a folder of stored messages (stored/), a Squish base (squish/).
// What the formats share about netmail text lives in fidonet/.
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

// Message numbers run from 1 to this; texts are shorter than 64 KB.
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

enum class MessageOpenMode {
  kCreate = 0,  // with number 0: a new message after the last
  kRead = 1,
  kReadWrite = 3,
};

// One open message; closed when destroyed.
class Message {
 public:
  virtual ~Message() = default;
  // Byte length of the message text (control information excluded).
  virtual size_t TextLength() = 0;
  // Fills the header and up to `count` bytes of the text from its start into
  // `text` (replacing its content). With a null `text` the header alone is
  // read. Returns the number of text bytes, -1 on failure.
  virtual long Read(MessageHeader* header, size_t count, std::string* text) = 0;
  // Writes the message from its start. The lengths count the terminating NUL
  // of the text and of the control text (items each introduced by 0x01).
  // With no text, all lengths 0 and no control text the header alone is
  // rewritten. Returns 0, or -1 on failure.
  virtual long Write(const MessageHeader& header, const char* text, size_t textLength,
                     size_t totalLength, size_t controlLength, const char* control) = 0;
};

// One open message area; closed when destroyed.
class MessageArea {
 public:
  virtual ~MessageArea() = default;
  // The highest message number in the area; 0 when it holds none.
  virtual uint32_t HighestMessage() = 0;
  // The lowest message number above `after` that the area holds, 0 when there
  // is none. Numbers may have gaps (deleted messages); this default knows none.
  virtual uint32_t NextMessage(uint32_t after) { return after < HighestMessage() ? after + 1 : 0; }
  // Opens message `number` (kCreate with 0: a new message); null on failure.
  virtual std::unique_ptr<Message> OpenMessage(MessageOpenMode mode, uint32_t number) = 0;
  // The most messages the area wants to keep, 0 for no limit. The robot never
  // deletes messages to keep within it.
  virtual uint32_t MessageLimit() { return 0; }
};

constexpr int kAreaOpenExisting = 0;  // open an existing area, never create it
constexpr int kAreaTypeStored = 1;    // a directory holding one file per message
constexpr int kAreaTypeSquish = 2;    // a Squish base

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
};

}  // namespace tessaron

#endif  // TESSARON_MSGBASE_MESSAGE_BASE_H_
