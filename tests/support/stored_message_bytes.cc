/*
 * Builds and inspects stored messages made of a fixed 190-byte header followed by NUL-terminated
 * text, with 16-bit fields written little-endian. RequestBytes fills the header and appends an
 * INTL kludge line, the given text and a NUL. MessageText and MessageAttributes read back the text
 * and the 16-bit attribute word at byte 186.
 */
#include "support/stored_message_bytes.h"

namespace tessaron::testing_support {

namespace {

constexpr size_t kHeaderSize = 190;

void Put16(std::string& bytes, size_t at, unsigned value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

std::string RequestBytes(const std::string& to, const std::string& text) {
  std::string bytes(kHeaderSize, '\0');
  bytes.replace(0, 8, "Joe User");
  // to must be at most 36 bytes, or it overwrites the subject field.
  bytes.replace(36, to.size(), to);
  bytes.replace(72, 5, "Files");
  bytes.replace(144, 19, "16 Dec 26  08:00:00");
  Put16(bytes, 166, 100);  // destination node
  Put16(bytes, 168, 5);    // origin node
  Put16(bytes, 172, 240);  // origin net
  Put16(bytes, 174, 240);  // destination net
  Put16(bytes, 176, 0x5B90);
  Put16(bytes, 178, 0x4000);
  Put16(bytes, 180, 0x5B90);
  Put16(bytes, 182, 0x4000);
  Put16(bytes, 186, 0x0001);  // private
  return bytes + "\x01INTL 2:240/100 2:240/5\r" + text + '\0';
}

std::string MessageText(const std::string& bytes) {
  // Returns an empty string both for a header with no text and for input shorter than the header.
  if (bytes.size() <= kHeaderSize) return "";
  const std::string text = bytes.substr(kHeaderSize);
  return text.substr(0, text.find('\0'));
}

unsigned MessageAttributes(const std::string& bytes) {
  // Input too short to hold the attribute word yields 0.
  if (bytes.size() < kHeaderSize) return 0;
  return static_cast<unsigned char>(bytes[186]) | static_cast<unsigned char>(bytes[187]) << 8;
}

}  // namespace tessaron::testing_support
