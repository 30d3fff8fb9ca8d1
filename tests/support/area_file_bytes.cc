/*
 * Builds fixed-layout records in memory for tests. PutWord writes little-endian words in place and
 * PutText writes raw text in place. AreaFileRecord uses both over a zeroed buffer.
 */
#include "support/area_file_bytes.h"

namespace tessaron::testing_support {

void PutText(std::string& bytes, size_t offset, std::string_view text) {
  bytes.replace(offset, text.size(), text);
}

void PutWord(std::string& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

std::string AreaFileRecord(std::string_view name, std::string_view downloadPath, uint16_t length) {
  constexpr size_t kUsed = 838;
  // A length below 838 still yields 838 bytes, though offset 4 then records the smaller length;
  // 900 gives 62 'x' bytes at 838 to 899 and the word 0x0384.
  std::string bytes(length < kUsed ? kUsed : length, '\0');
  for (size_t i = kUsed; i < bytes.size(); ++i) bytes[i] = 'x';
  PutWord(bytes, 4, length);
  PutText(bytes, 8, name);
  PutText(bytes, 398, downloadPath);
  return bytes;
}

}  // namespace tessaron::testing_support
