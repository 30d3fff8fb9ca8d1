// printf-style formatting into a string of whatever length the result needs.
#ifndef TESSARON_PLATFORM_FORMAT_TEXT_H_
#define TESSARON_PLATFORM_FORMAT_TEXT_H_

#include <cstdarg>
#include <string>

namespace tessaron {

// Appends the formatted text to `out`.
void AppendFormatV(std::string* out, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));

}  // namespace tessaron

#endif  // TESSARON_PLATFORM_FORMAT_TEXT_H_
