#include "runtime/console.h"

#include <cstdarg>
#include <cstdio>

namespace tessaron {

void Console(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
}

void FlushConsole() { std::fflush(stdout); }

}  // namespace tessaron
