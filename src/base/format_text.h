// printf-style formatting into a string of whatever length the result needs.
#ifndef TESSARON_BASE_FORMAT_TEXT_H_
#define TESSARON_BASE_FORMAT_TEXT_H_

#include <cstdarg>
#include <string>

#include "base/printf_format.h"

namespace tessaron {

// Appends the formatted text to `out`.
void AppendFormatV(std::string* out, const char* format, va_list args)
    TESSARON_PRINTF_FORMAT(2, 0);

}  // namespace tessaron

#endif  // TESSARON_BASE_FORMAT_TEXT_H_
