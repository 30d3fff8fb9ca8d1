// FidoNet stored messages: a message area that is a directory holding one
// message per file, "<n>.msg", the format netmail areas of FidoNet software
// still use.
//
// A file is a 190-byte header (numbers little-endian) followed by the text up
// to the first NUL or the end of the file. Text lines end in CR; a line that
// begins with 0x01 is a kludge (control information) and never part of the
// text the robot reads. Zones and points travel in the INTL, FMPT and TOPT
// kludges; without INTL the message stays within one zone (ZoneWithinZone).
#ifndef TESSARON_MSGBASE_STORED_STORED_MESSAGE_H_
#define TESSARON_MSGBASE_STORED_STORED_MESSAGE_H_

#include <memory>
#include <string>
#include <string_view>

#include "msgbase/message_base.h"
#include "platform/file_system.h"

namespace tessaron {

constexpr size_t kStoredHeaderSize = 190;

// Reads the bytes of a stored message file. The text receives the message text
// with every kludge line removed; INTL, FMPT and TOPT set the zones and points,
// and the other kludges go to `control` when it is given (see NetmailMessage).
// False when the bytes cannot be a message: shorter than the header, or a text
// (before its NUL) longer than kMaxTextLength.
bool DecodeStoredMessage(std::string_view bytes, const LibraryStartup& startup,
                         MessageHeader* header, std::string* text,
                         std::string* control = nullptr);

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

// Opens the stored-message directory at `path` as a message area (it is never
// created); null when it is not a directory.
std::unique_ptr<MessageArea> OpenStoredArea(FileSystem& files, std::string_view path,
                                            const LibraryStartup& startup);

}  // namespace tessaron

#endif  // TESSARON_MSGBASE_STORED_STORED_MESSAGE_H_
