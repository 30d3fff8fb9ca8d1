#include "mail/reply.h"

#include <cstdio>

#include "runtime/console.h"

namespace tessaron {

namespace {
// The tail is built in a room of 255 bytes, its NUL included.
constexpr size_t kTailRoom = 255;
}  // namespace

std::optional<std::string> ReadRequest(MessageArea& area, uint32_t number, MessageHeader* header) {
  auto message = area.OpenMessage(MessageOpenMode::kRead, number);
  if (!message) {
    Console("Open %u.Msg failed\n", number);
    return std::nullopt;
  }
  std::string text;
  if (message->Read(header, message->TextLength(), &text) == -1) {
    Console("Read %u.Msg failed\n", number);
    return std::nullopt;
  }
  // The robot handles texts as NUL-terminated strings: they end at a NUL.
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

int MarkProcessed(MessageArea& area, uint32_t number) {
  auto message = area.OpenMessage(MessageOpenMode::kReadWrite, number);
  if (!message) {
    Console("Open %u.Msg failed\n", number);
    return 0;
  }
  MessageHeader header;
  if (message->Read(&header, 0, nullptr) == -1) {
    Console("Read %u.Msg failed\n", number);
    return 0;
  }
  header.attributes |= kAttributeReceived;
  if (message->Write(header, nullptr, 0, 0, 0, nullptr) == -1) {
    Console("Write %u.Msg failed\n", number);
    return 0;
  }
  return 1;
}

void PackStamp(std::time_t time, PackedDate* date, PackedTime* packedTime) {
  PackLocalTime(LocalTime(time), date, packedTime);
}

std::string BuildControlText(const NetAddress& origin, std::time_t serial) {
  char control[255];
  std::snprintf(control, sizeof control, "\x01PID: Tessaron 2.5\x01MSGID: %u:%u/%u %08lx",
                origin.zone, origin.net, origin.node,
                static_cast<unsigned long>(serial) & 0xFFFFFFFFul);
  return control;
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

int WriteReply(MessageArea& area, MessageHeader header, std::string_view body,
               std::string_view originText, Clock& clock, ReplySerials& serials) {
  auto message = area.OpenMessage(MessageOpenMode::kCreate, 0);
  if (!message) return 0;
  const std::time_t now = clock.Now();
  const std::string control = BuildControlText(header.origin, serials.Next(now));
  std::string text(body.substr(0, body.find('\0')));
  text += BuildTail(originText, header.origin);
  PackStamp(now, &header.writtenDate, &header.writtenTime);
  header.arrivedDate = header.writtenDate;
  header.arrivedTime = header.writtenTime;
  const long written = message->Write(header, text.c_str(), text.size() + 1, text.size() + 1,
                                      control.size() + 1, control.c_str());
  return written == -1 ? 0 : 1;
}

}  // namespace tessaron
