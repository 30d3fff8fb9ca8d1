/*
 * Turns the program's arguments into RunOptions. FindInfoRequest first looks for --help or
 * --version, stepping over the values of c and x just as ParseCommandLine takes them.
 * ParseCommandLine then sets the configuration file, log level, pool switch and command words.
 * Letters after - or / are read one at a time until a c or x takes the rest of the argument, or
 * the next argument, as its value.
 */
#include "run/command_line.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "base/compare.h"
#include "runtime/console.h"

namespace tessaron {

long ReadDecimal(const char* text) {
  // strtol sets errno only when the value is out of range, so it is cleared first.
  errno = 0;
  const long value = std::strtol(text, nullptr, 10);  // saturates at LONG_MIN/LONG_MAX
  return value;
}

namespace {

unsigned AbsoluteLevel(const char* text) {
  const long value = ReadDecimal(text);
  // Any level from 5 up logs everything; huge values are simply held at the top.
  const unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value)
                                            : static_cast<unsigned long>(value);
  return magnitude > UINT_MAX ? UINT_MAX : static_cast<unsigned>(magnitude);
}

}  // namespace

InfoRequest FindInfoRequest(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") return InfoRequest::kHelp;
    if (arg == "--version") return InfoRequest::kVersion;
    if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) continue;
    // The same walk over a switch group as below: a "c" or "x" that ends its
    // argument takes the next argument as its value.
    for (size_t letter = 1; letter < arg.size(); ++letter) {
      if (arg[letter] != 'c' && arg[letter] != 'x') continue;
      // A c or x that ends its argument takes the next argument, so "-pc --help" skips --help;
      // "-xc" stops at x with c as its value and skips nothing.
      if (letter + 1 == arg.size()) ++i;
      break;
    }
  }
  return InfoRequest::kNone;
}

RunOptions ParseCommandLine(int argc, const char* const* argv) {
  RunOptions options;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] == '-' || arg[0] == '/') {
      for (const char* letter = arg + 1; *letter; ++letter) {
        if (*letter == 'p') {
          options.usePool = true;
          continue;
        }
        if (*letter == 'c' || *letter == 'x') {
          const char* value = nullptr;
          // The value is the rest of the group, or else the next argument; a trailing c or x with
          // nothing after it changes nothing, so "-cA.CFG -c" keeps A.CFG.
          if (letter[1] != '\0') {
            value = letter + 1;
          } else if (i + 1 < argc) {
            value = argv[++i];
          }
          if (value && *letter == 'c') options.configFile = value;
          if (value && *letter == 'x') options.logLevel = AbsoluteLevel(value);
          break;  // the value ends the group
        }
        Console("Unknown switch %c ignored\n", *letter);
        Console("Note that switches are case sensitive\n");
      }
      continue;
    }
    if (EqualText(arg, "SCAN")) {
      options.scan = true;
    } else if (EqualText(arg, "LIST")) {
      options.list = true;
    } else if (EqualText(arg, "POOL")) {
      options.pool = true;
    } else if (EqualText(arg, "CHECK")) {
      options.check = true;
    } else {
      Console("Unknown command %s ignored\n", arg);
    }
  }
  // Without any command word, LIST runs.
  if (!options.scan && !options.list && !options.pool && !options.check) options.list = true;
  return options;
}

}  // namespace tessaron
