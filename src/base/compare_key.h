// A number per text whose order is the shared compare's order wherever two
// numbers differ: sorts and merges compare two numbers first and call the
// shared compare only for texts whose first eight bytes agree.
#ifndef TESSARON_BASE_COMPARE_KEY_H_
#define TESSARON_BASE_COMPARE_KEY_H_

#include <cstdint>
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
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) {
    key = key << 8 | (i < text.size() ? FoldCase(static_cast<unsigned char>(text[i])) : 0u);
  }
  return key;
}

}  // namespace tessaron

#endif  // TESSARON_BASE_COMPARE_KEY_H_
