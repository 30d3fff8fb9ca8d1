/*
 * Formats printf-style text onto the end of a string, and masks control bytes within a range.
 */
#include "base/format_text.h"

#include <cstdio>

namespace tessaron {

void AppendFormatV(std::string* out, const char* format, va_list args) {
  va_list copy;
  // A va_list can be walked only once, so the sizing pass uses a copy and the write uses the
  // original.
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A format error or an empty result leaves out unchanged.
  if (needed <= 0) return;
  const size_t start = out->size();
  out->resize(start + static_cast<size_t>(needed));
  // The extra byte holds the NUL that vsnprintf writes at the string's end, where std::string
  // keeps its terminator.
  std::vsnprintf(out->data() + start, static_cast<size_t>(needed) + 1, format, args);
}

void MaskControlBytes(std::string* text, size_t from, size_t to) {
  for (size_t i = from; i < to && i < text->size(); ++i) {
    if (IsControlByte(static_cast<unsigned char>((*text)[i]))) (*text)[i] = '?';
  }
}

}  // namespace tessaron
