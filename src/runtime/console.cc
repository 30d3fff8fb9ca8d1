#include "runtime/console.h"

#include <cstdarg>
#include <cstdio>

namespace tessaron {

namespace {
unsigned quiet = 0;  // QuietConsole objects alive (the program is single-threaded)
}  // namespace

void Console(const char* format, ...) {
  if (quiet != 0) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
}

void FlushConsole() { std::fflush(stdout); }

QuietConsole::QuietConsole() { ++quiet; }

QuietConsole::~QuietConsole() { --quiet; }

}  // namespace tessaron
