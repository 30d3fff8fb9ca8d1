#include "mail/reply.h"

#include <cstdio>

#include "msgbase/fidonet/netmail_kludges.h"
#include "runtime/console.h"

namespace tessaron {

namespace {
// The tail is built in a room of 255 bytes, its NUL included.
constexpr size_t kTailRoom = 255;
}  // namespace

std::optional<NetmailMessage> ReadRequest(MessageArea& area, uint32_t number) {
  NetmailMessage message;
  switch (area.ReadMessage(number, &message)) {
    case MessageStatus::kDone:
      break;
    case MessageStatus::kNotOpened:
      Console("Open %u.Msg failed\n", number);
      return std::nullopt;
    default:
      Console("Read %u.Msg failed\n", number);
      return std::nullopt;
  }
  // The robot handles texts as NUL-terminated strings: they end at a NUL.
  const size_t nul = message.text.find('\0');
  if (nul != std::string::npos) message.text.resize(nul);
  return message;
}

int MarkProcessed(MessageArea& area, uint32_t number) {
  switch (area.MarkReceived(number)) {
    case MessageStatus::kDone:
      return 1;
    case MessageStatus::kNotOpened:
      Console("Open %u.Msg failed\n", number);
      return 0;
    case MessageStatus::kNotRead:
      Console("Read %u.Msg failed\n", number);
      return 0;
    case MessageStatus::kNotWritten:
      Console("Write %u.Msg failed\n", number);
      return 0;
  }
  return 0;
}

void PackStamp(std::time_t time, PackedDate* date, PackedTime* packedTime) {
  PackLocalTime(LocalTime(time), date, packedTime);
}

std::string BuildControlText(const NetAddress& origin, std::time_t serial,
                             std::string_view replyTo) {
  char control[255];
  std::snprintf(control, sizeof control, "\x01PID: Tessaron 2.5\x01MSGID: %u:%u/%u %08lx",
                origin.zone, origin.net, origin.node,
                static_cast<unsigned long>(serial) & 0xFFFFFFFFul);
  std::string text = control;
  // Deviation (safety): a reply names the request it answers, so that a robot
  // that takes it for a request can tell (and this one does: IsReplyToRobot).
  if (!replyTo.empty()) text.append("\x01REPLY: ").append(replyTo);
  return text;
}

std::string MessageId(std::string_view control) {
  for (const std::string_view item : ControlItems(control)) {
    if (!item.starts_with("MSGID: ")) continue;
    const std::string_view id = item.substr(7);
    // Only an identifier that another program could have written: printable,
    // and of a sane length (a hostile one is left out, not cut).
    if (id.empty() || id.size() > kMaxMessageIdLength) return {};
    for (const char c : id) {
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) return {};
    }
    return std::string(id);
  }
  return {};
}

std::string BuildTail(std::string_view originText, const NetAddress& origin) {
  if (originText.empty()) return "\r---\r";
  char tail[kTailRoom];
  const std::string_view cut = originText.substr(0, kMaxOriginLength);
  std::snprintf(tail, sizeof tail, "\r---\r * Origin: %.*s (%u:%u/%u)",
                static_cast<int>(cut.size()), cut.data(), origin.zone, origin.net, origin.node);
  return tail;
}

uint32_t ReplySerials::Next(std::time_t now) {
  const auto serial = static_cast<uint32_t>(static_cast<unsigned long>(now) & 0xFFFFFFFFul);
  // Deviation: the serial is raised above the previous reply's; one per second
  // gave every reply written within a second the same MSGID.
  last_ = any_ && serial <= last_ ? last_ + 1 : serial;
  any_ = true;
  return last_;
}

NetmailMessage BuildReply(MessageHeader header, std::string_view body, std::string_view originText,
                          Clock& clock, ReplySerials& serials, std::string_view replyTo) {
  const std::time_t now = clock.Now();
  NetmailMessage reply;
  reply.control = BuildControlText(header.origin, serials.Next(now), replyTo);
  reply.text.assign(body.substr(0, body.find('\0')));
  reply.text += BuildTail(originText, header.origin);
  PackStamp(now, &header.writtenDate, &header.writtenTime);
  header.arrivedDate = header.writtenDate;
  header.arrivedTime = header.writtenTime;
  reply.header = std::move(header);
  return reply;
}

int WriteReply(MessageArea& area, const NetmailMessage& reply) {
  return area.Append(reply) != 0 ? 1 : 0;
}

}  // namespace tessaron
