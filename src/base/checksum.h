// A 64-bit check of a text (FNV-1a): the journal's check of each record, and
// the fingerprints by which the robot recognises a request and tells a
// catalog's old content from its new one. Not a defence against someone who
// crafts collisions on purpose; a chance collision is one in 2^64.
#ifndef TESSARON_BASE_CHECKSUM_H_
#define TESSARON_BASE_CHECKSUM_H_

#include <cstdint>
#include <string_view>

namespace tessaron {

constexpr uint64_t kChecksumStart = 0xcbf29ce484222325ull;

// The check of `text`, continued from `start` (the check of the texts before it).
constexpr uint64_t Checksum(std::string_view text, uint64_t start = kChecksumStart) {
  uint64_t value = start;
  for (const char c : text) {
    value ^= static_cast<unsigned char>(c);
    value *= 0x100000001b3ull;
  }
  return value;
}

}  // namespace tessaron

#endif  // TESSARON_BASE_CHECKSUM_H_
