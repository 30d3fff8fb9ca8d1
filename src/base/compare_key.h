// A number per text whose order is the shared compare's order wherever two
// numbers differ: sorts and merges compare two numbers first and call the
// shared compare only for texts whose first eight bytes agree.
#ifndef TESSARON_BASE_COMPARE_KEY_H_
#define TESSARON_BASE_COMPARE_KEY_H_

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/compare.h"

namespace tessaron {

// The first eight bytes of `text`, folded as the shared compare folds them,
// big end first, a shorter text filled up with zero bytes. When the keys of
// two texts differ, their order is the order of CompareText: the first
// differing byte decides in both, and a filled zero sorts before every byte a
// longer text has there (or equals a NUL, and then the keys differ later or
// not at all). Equal keys say nothing: CompareText decides.
inline uint64_t CompareKey(std::string_view text) {
  uint64_t word = 0;  // the bytes in memory order: the first in the lowest byte
  if (text.size() >= 8) {
    std::memcpy(&word, text.data(), 8);
  } else {
    for (size_t i = 0; i < text.size(); ++i) {
      word |= uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    }
  }
  // All eight bytes folded at once: a byte below 128 from A to Z gets 0x20.
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const uint64_t low = word & (0x7F * kOnes);
  const uint64_t atLeastA = low + (0x80 - 'A') * kOnes;        // high bit: >= 'A'
  const uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;       // high bit: > 'Z'
  const uint64_t upper = atLeastA & ~pastZ & ~word & (0x80 * kOnes);
  word |= upper >> 2;
  if constexpr (std::endian::native == std::endian::big) return word;
  return __builtin_bswap64(word);  // the first byte decides first
}

}  // namespace tessaron

#endif  // TESSARON_BASE_COMPARE_KEY_H_
