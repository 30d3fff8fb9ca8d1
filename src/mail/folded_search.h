// Finding a text in another with the letters a to z and A to Z taken as equal
// (the shared compare's folding; bytes from 128 up stay as they are), without
// copying or allocating per search: a Horspool search on folded bytes, so that
// most positions of a long text are skipped, not compared.
#ifndef TESSARON_MAIL_FOLDED_SEARCH_H_
#define TESSARON_MAIL_FOLDED_SEARCH_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "run/compare.h"

namespace tessaron {

class FoldedSearch {
 public:
  explicit FoldedSearch(std::string_view needle) {
    for (char c : needle)
      needle_.push_back(static_cast<char>(FoldCase(static_cast<unsigned char>(c))));
    skip_.fill(needle_.size());
    for (size_t i = 0; i + 1 < needle_.size(); ++i) {
      skip_[static_cast<unsigned char>(needle_[i])] = needle_.size() - 1 - i;
    }
  }

  // Position of the first occurrence at or after `from`, or npos. An empty
  // needle is found at `from`.
  size_t Find(std::string_view text, size_t from) const {
    const size_t length = needle_.size();
    if (length == 0) return from <= text.size() ? from : std::string_view::npos;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* needle = reinterpret_cast<const unsigned char*>(needle_.data());
    const size_t last = length - 1;
    for (size_t pos = from; pos + length <= text.size();) {
      const unsigned char tail = FoldCase(bytes[pos + last]);
      if (tail == needle[last]) {
        size_t i = last;
        while (i > 0 && FoldCase(bytes[pos + i - 1]) == needle[i - 1]) --i;
        if (i == 0) return pos;
      }
      pos += skip_[tail];
    }
    return std::string_view::npos;
  }

 private:
  std::string needle_;
  std::array<size_t, 256> skip_;
};

}  // namespace tessaron

#endif  // TESSARON_MAIL_FOLDED_SEARCH_H_
