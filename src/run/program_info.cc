#include "run/program_info.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/program_path.h"
#include "platform/real_file_system.h"
#include "runtime/console.h"

// Set by the build: the program's and the documents' folders below the
// installation prefix (relative, as GNUInstallDirs names them), and the
// source tree, whose documents a program run from its build tree names.
#ifndef TESSARON_BIN_DIR
#define TESSARON_BIN_DIR "bin"
#endif
#ifndef TESSARON_DOC_DIR
#define TESSARON_DOC_DIR "share/doc/tessaron"
#endif
#ifndef TESSARON_SOURCE_DIR
#define TESSARON_SOURCE_DIR ""
#endif

namespace tessaron {

namespace {

constexpr const char* kUsage =
    "Usage: tessaron [LIST] [POOL] [SCAN] [CHECK] [-c file] [-p] [-x level]\n"
    "       tessaron --help | --version\n"
    "\n"
    "Command words (any letter case; several run in the order POOL, LIST, SCAN):\n"
    "  LIST       write the configured file lists (the default)\n"
    "  POOL       merge other boards' file lists into the description pool\n"
    "  SCAN       answer netmail requests to the mail robot\n"
    "  CHECK      check the configuration and everything it names, and report\n"
    "             every problem as FILE:LINE: text; writes nothing, runs no job\n"
    "\n"
    "Switches (case sensitive; may begin with / and be grouped, as in -pcMY.CFG):\n"
    "  -c file    the configuration file (default Tessaron.Cfg in the current folder)\n"
    "  -p         take descriptions missing from catalogs from the description pool\n"
    "  -x level   log level: 0 no log, 1 milestones (default) up to 5 every detail\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit codes:\n"
    "  0  the run went through (CHECK: no problem found)\n"
    "  1  LIST: areas were found but no files; no list was written\n"
    "  2  LIST or SCAN: no file area was found (the mail robot still ran)\n"
    "  3  the configuration could not be read\n"
    "  4  CHECK found problems\n"
    "  5  another run holds the board; nothing was done\n"
    "\n";

bool IsFolder(const std::string& path) {
  RealFileSystem files;
  return !path.empty() && files.CheckAccess(path, Access::kReadFolder);
}

// The installation prefix of the program at `program`: its folder without
// the trailing bin folder; empty when it does not lie in one.
std::string PrefixOf(std::string_view program) {
  const size_t slash = program.rfind('/');
  if (slash == std::string_view::npos) return {};
  const std::string_view folder = program.substr(0, slash);
  const std::string_view bin = "/" TESSARON_BIN_DIR;
  if (!folder.ends_with(bin)) return {};
  return std::string(folder.substr(0, folder.size() - bin.size()));
}

}  // namespace

void WriteBanner() {
  Console("Tessaron 2.6a\n");
  Console("Released 16 Dec 2026 by the Tessaron developers\n");
}

void WriteVersion() { WriteBanner(); }

std::string InstalledDocuments(std::string_view program) {
  const std::string prefix = PrefixOf(program);
  return prefix.empty() ? std::string() : prefix + "/" TESSARON_DOC_DIR;
}

// The usage a line at a time: the console keeps only the line ends a format
// has at its end.
void WriteUsage() {
  const std::string_view usage(kUsage);
  for (size_t start = 0; start < usage.size();) {
    const size_t end = std::min(usage.find('\n', start), usage.size());
    Console("%.*s\n", static_cast<int>(end - start), usage.data() + start);
    start = end + 1;
  }
  // The documents are named where they really are: beside the installed
  // program (found from the program's own path, wherever the package put
  // it), or in the source tree of a program run from its build tree.
  const std::string installed = InstalledDocuments(ProgramPath());
  const std::string source = TESSARON_SOURCE_DIR;
  if (!IsFolder(installed) && IsFolder(source + "/doc")) {
    Console("The manual: man %s/doc/tessaron.1\n", source.c_str());
    Console("The configuration guide and the scheduling guide:\n");
    Console("  %s/doc\n", source.c_str());
    Console("The example board:\n");
    Console("  %s/examples/board\n", source.c_str());
    return;
  }
  Console("The manual: man tessaron\n");
  Console("The configuration guide, the scheduling guide and the example board:\n");
  Console("  %s\n", installed.empty() ? "/usr/" TESSARON_DOC_DIR : installed.c_str());
}

}  // namespace tessaron
