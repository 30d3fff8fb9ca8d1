// Message I/O of the mail robot: reading a request, marking it handled, and
// writing a reply with its control text, tear line and origin line.
#ifndef TESSARON_MAIL_REPLY_H_
#define TESSARON_MAIL_REPLY_H_

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "base/packed_date.h"
#include "msgbase/message_base.h"
#include "platform/clock.h"

namespace tessaron {

// Reads message `number` with its text and control items. Nothing (and a
// console line) when the message cannot be opened or read.
std::optional<NetmailMessage> ReadRequest(MessageArea& area, uint32_t number);

// Sets the received attribute of message `number`; 1 on success, 0 on failure.
int MarkProcessed(MessageArea& area, uint32_t number);

// The MSGID serials of the replies of one run. A serial is the clock's
// seconds, raised to one above the previous reply's serial when it is not
// greater, so that no two replies of a run share one (software that checks
// for duplicates by MSGID would drop all but the first).
class ReplySerials {
 public:
  uint32_t Next(std::time_t now);

 private:
  bool any_ = false;
  uint32_t last_ = 0;
};

// A reply: `header` as filled by the scan with the dates of this moment, the
// control text with the next serial, `body` followed by the tail with
// `originText`.
// `replyTo` is the request's MSGID, named in a REPLY item (none when empty).
NetmailMessage BuildReply(MessageHeader header, std::string_view body, std::string_view originText,
                          Clock& clock, ReplySerials& serials, std::string_view replyTo = {});

// Writes a reply built by BuildReply. 1 when written, 0 when not.
int WriteReply(MessageArea& area, const NetmailMessage& reply);

// Stores a calendar time as local packed date and time words.
void PackStamp(std::time_t time, PackedDate* date, PackedTime* packedTime);

// The control text of a reply: PID and MSGID items, and a REPLY item naming
// `replyTo` when it is not empty, each introduced by 0x01.
std::string BuildControlText(const NetAddress& origin, std::time_t serial,
                             std::string_view replyTo = {});

// The MSGID of a message from its control items ("2:240/5 12345678"); empty
// when it has none, or one longer than kMaxMessageIdLength or holding a
// control byte (such a one is not repeated in a reply).
constexpr size_t kMaxMessageIdLength = 128;
std::string MessageId(std::string_view control);

// The tail of a reply: the tear line, and the origin line when `originText`
// is not empty. An origin text longer than kMaxOriginLength is cut to fit.
constexpr size_t kMaxOriginLength = 218;
std::string BuildTail(std::string_view originText, const NetAddress& origin);

}  // namespace tessaron

#endif  // TESSARON_MAIL_REPLY_H_
