#include "runtime/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/format_text.h"

namespace tessaron {

namespace {
unsigned quiet = 0;  // QuietConsole objects alive (the program is single-threaded)
}  // namespace

void Console(const char* format, ...) {
  if (quiet != 0) return;
  std::string text;
  va_list args;
  va_start(args, format);
  AppendFormatV(&text, format, args);
  va_end(args);
  // Deviation (safety): control bytes and escape sequences from names and texts
  // are printed as '?'; raw, they could drive the sysop's terminal or forge lines.
  const std::string_view shape(format);
  const size_t firstText = shape.find_first_not_of('\n');
  const size_t lead = firstText == std::string_view::npos ? shape.size() : firstText;
  const size_t trail = firstText == std::string_view::npos
                           ? 0
                           : shape.size() - shape.find_last_not_of('\n') - 1;
  if (text.size() > lead + trail) MaskControlBytes(&text, lead, text.size() - trail);
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void FlushConsole() { std::fflush(stdout); }

QuietConsole::QuietConsole() { ++quiet; }

QuietConsole::~QuietConsole() { --quiet; }

}  // namespace tessaron
