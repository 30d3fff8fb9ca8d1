/*
 * Implements the shared compare: whole-text folding, a full three-way compare, and a
 * length-limited compare built on it.
 */
#include "base/compare.h"

#include <algorithm>

namespace tessaron {

std::string FoldedText(std::string_view text) {
  std::string folded(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    folded[i] = static_cast<char>(FoldCase(static_cast<unsigned char>(text[i])));
  }
  return folded;
}

int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;  // most bytes of sorted names agree: fold only where they differ
    const int ca = FoldCase(x);
    const int cb = FoldCase(y);
    // The result is the difference of the folded bytes. For "_A" against "a", '_' (95) minus 'a'
    // (97) gives -2.
    if (ca != cb) return ca - cb;
  }
  // All common bytes agree here, so the shorter text sorts first.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareTextPrefix(std::string_view a, std::string_view b, size_t n) {
  // Each text is cut to at most n bytes first. "READ" against "README" with n 6 still gives -1.
  return CompareText(a.substr(0, std::min(n, a.size())), b.substr(0, std::min(n, b.size())));
}

}  // namespace tessaron
