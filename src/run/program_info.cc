#include "run/program_info.h"

#include <algorithm>
#include <string_view>

#include "runtime/console.h"

// Where `cmake --install` (and the Debian package) puts the documentation; set
// by the build from the installation prefix.
#ifndef TESSARON_DOC_DIR
#define TESSARON_DOC_DIR "/usr/share/doc/tessaron"
#endif

namespace tessaron {

namespace {

constexpr const char* kUsage =
    "Usage: tessaron [LIST] [POOL] [SCAN] [-c file] [-p] [-x level]\n"
    "       tessaron --help | --version\n"
    "\n"
    "Command words (any letter case; several run in the order POOL, LIST, SCAN):\n"
    "  LIST       write the configured file lists (the default)\n"
    "  POOL       merge other boards' file lists into the description pool\n"
    "  SCAN       answer netmail requests to the mail robot\n"
    "\n"
    "Switches (case sensitive; may begin with / and be grouped, as in -pcMY.CFG):\n"
    "  -c file    the configuration file (default Tessaron.Cfg in the current folder)\n"
    "  -p         take descriptions missing from catalogs from the description pool\n"
    "  -x level   log level: 0 no log, 1 milestones (default) up to 5 every detail\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit codes:\n"
    "  0  the run went through\n"
    "  1  LIST: areas were found but no files; no list was written\n"
    "  2  LIST or SCAN: no file area was found (the mail robot still ran)\n"
    "  3  the configuration could not be read\n"
    "  5  another run holds the board; nothing was done\n"
    "\n"
    "The manual: man tessaron\n"
    "The configuration guide, the scheduling guide and the example board:\n"
    "  " TESSARON_DOC_DIR "\n";

}  // namespace

void WriteBanner() {
  Console("Tessaron 2.6a\n");
  Console("Released 16 Dec 2026 by the Tessaron developers\n");
}

void WriteVersion() { WriteBanner(); }

// A line at a time: the console keeps only the line ends a format has at its end.
void WriteUsage() {
  const std::string_view usage(kUsage);
  for (size_t start = 0; start < usage.size();) {
    const size_t end = std::min(usage.find('\n', start), usage.size());
    Console("%.*s\n", static_cast<int>(end - start), usage.data() + start);
    start = end + 1;
  }
}

}  // namespace tessaron
