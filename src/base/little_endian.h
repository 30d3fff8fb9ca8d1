// Numbers stored least significant byte first, as the message-base formats
// and the robot's journal keep them: read from and written into a byte
// buffer at an offset the caller has checked to lie within it.
#ifndef TESSARON_BASE_LITTLE_ENDIAN_H_
#define TESSARON_BASE_LITTLE_ENDIAN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaron {

inline uint16_t Get16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               static_cast<unsigned char>(bytes[at + 1]) << 8);
}

inline uint32_t Get32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(Get16(bytes, at)) |
         static_cast<uint32_t>(Get16(bytes, at + 2)) << 16;
}

// The low 16 bits of `value`.
inline void Put16(std::string* bytes, size_t at, uint32_t value) {
  (*bytes)[at] = static_cast<char>(value & 0xFF);
  (*bytes)[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

inline void Put32(std::string* bytes, size_t at, uint32_t value) {
  Put16(bytes, at, value & 0xFFFF);
  Put16(bytes, at + 2, value >> 16);
}

}  // namespace tessaron

#endif  // TESSARON_BASE_LITTLE_ENDIAN_H_
