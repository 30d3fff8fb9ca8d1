// FidoNet stored messages: a message area that is a directory holding one
// message per file, "<n>.msg", the format netmail areas of FidoNet software
// still use.
//
// A file is a 190-byte header (numbers little-endian) followed by the text up
// to the first NUL or the end of the file. Text lines end in CR; a line that
// begins with 0x01 is a kludge (control information) and never part of the
// text the robot reads. Zones and points travel in the INTL, FMPT and TOPT
// kludges; without INTL both zones are the library's default zone.
#ifndef TESSARON_PLATFORM_STORED_MESSAGE_H_
#define TESSARON_PLATFORM_STORED_MESSAGE_H_

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/message_base.h"

namespace tessaron {

constexpr size_t kStoredHeaderSize = 190;

// Reads the bytes of a stored message file. The text receives the message text
// with every kludge line removed; INTL, FMPT and TOPT set the zones and points.
// False when the bytes cannot be a message: shorter than the header, or a text
// (before its NUL) longer than kMaxTextLength.
bool DecodeStoredMessage(std::string_view bytes, uint16_t defaultZone, MessageHeader* header,
                         std::string* text);

// The 190 header bytes of a message (zones and points are not part of them).
std::string EncodeStoredHeader(const MessageHeader& header);

// A whole message file: the header, the control items as kludge lines, INTL
// always, FMPT and TOPT for points that are not 0, the text and a NUL.
std::string EncodeStoredMessage(const MessageHeader& header, std::string_view text,
                                std::string_view control);

// Overwrites in `raw` (190 header bytes as read) only the fields in which
// `after` differs from `before`, so that bytes this layer does not model stay
// exactly as other software wrote them.
void PatchStoredHeader(const MessageHeader& before, const MessageHeader& after, std::string* raw);

// The message-base library over stored-message directories (area type 1).
// Area type 2 is not supported: opening it fails.
class StoredMessageLibrary : public MessageBaseLibrary {
 public:
  explicit StoredMessageLibrary(FileSystem& files) : files_(files) {}
  void OpenLibrary(uint16_t defaultZone) override { defaultZone_ = defaultZone; }
  void CloseLibrary() override {}
  std::unique_ptr<MessageArea> OpenArea(std::string_view path, int mode, int type) override;

 private:
  FileSystem& files_;
  uint16_t defaultZone_ = 2;
};

}  // namespace tessaron

#endif  // TESSARON_PLATFORM_STORED_MESSAGE_H_
