// printf-style formatting into a string of whatever length the result needs,
// and the masking of control bytes in text meant for a screen or a log.
#ifndef TESSARON_BASE_FORMAT_TEXT_H_
#define TESSARON_BASE_FORMAT_TEXT_H_

#include <cstdarg>
#include <cstddef>
#include <string>

#include "base/printf_format.h"

namespace tessaron {

// Appends the formatted text to `out`.
void AppendFormatV(std::string* out, const char* format, va_list args)
    TESSARON_PRINTF_FORMAT(2, 0);

// True for a control byte: codes below 32, and 127. Bytes from 128 up are
// letters of the board's code page and never count.
inline bool IsControlByte(unsigned char c) { return c < 32 || c == 127; }

// Turns every control byte of `text` from `from` up to (not including) `to`
// into '?': a text from a message, a list or a file name then cannot move the
// cursor, clear the screen, start a terminal escape sequence (its ESC becomes
// '?') or begin a line of its own.
void MaskControlBytes(std::string* text, size_t from, size_t to);

}  // namespace tessaron

#endif  // TESSARON_BASE_FORMAT_TEXT_H_
