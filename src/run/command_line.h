// The command line: command words SCAN, LIST, POOL and CHECK (any case) and
// the case-sensitive switches -c <file>, -p and -x <level>, also written with
// "/".
#ifndef TESSARON_RUN_COMMAND_LINE_H_
#define TESSARON_RUN_COMMAND_LINE_H_

#include <string>

namespace tessaron {

struct RunOptions {
  // Kept whole whatever its length: a shortened name would open the wrong file.
  std::string configFile = "Tessaron.Cfg";
  bool scan = false;
  bool list = false;  // also on when no command word was given
  bool pool = false;
  // CHECK: the configuration is checked and nothing else is done, whatever
  // other command words say (a check writes nothing; a job would).
  bool check = false;
  bool usePool = false;
  unsigned logLevel = 1;
};

// Reads arguments 1 to argc - 1. Unknown switches and words are reported on
// the console and ignored; nothing is fatal.
RunOptions ParseCommandLine(int argc, const char* const* argv);

// The GNU requests that are answered instead of a run.
enum class InfoRequest { kNone, kHelp, kVersion };

// Looks for "--help" or "--version" anywhere on the command line before it is
// parsed, skipping the values of -c and -x exactly as ParseCommandLine takes
// them (so "-c --help" still names a configuration file). The first request
// found wins; without one the command line is parsed as usual.
InfoRequest FindInfoRequest(int argc, const char* const* argv);

// Reads a decimal number the C way: leading blanks skipped, an optional sign,
// digits up to the first other character, 0 without digits. Values beyond the
// range of long are held at its ends instead of overflowing.
long ReadDecimal(const char* text);

}  // namespace tessaron

#endif  // TESSARON_RUN_COMMAND_LINE_H_
