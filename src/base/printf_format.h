// The compiler's printf format check for our own printf-style functions.
//
// Every console, log and text-writer message goes through a function marked
// with this attribute, so a format that does not fit its arguments is a
// compile-time warning (an error in CI), never a garbled line at run time.
#ifndef TESSARON_BASE_PRINTF_FORMAT_H_
#define TESSARON_BASE_PRINTF_FORMAT_H_

// format_index is the 1-based position of the format argument; first_arg that of
// the first value, or 0 for a va_list function.
#define TESSARON_PRINTF_FORMAT(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))

#endif  // TESSARON_BASE_PRINTF_FORMAT_H_
