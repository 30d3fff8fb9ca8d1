// What the program says about itself: the banner of every run, and the
// answers to --version and --help, which are given instead of a run.
#ifndef TESSARON_RUN_PROGRAM_INFO_H_
#define TESSARON_RUN_PROGRAM_INFO_H_

#include <string>
#include <string_view>

namespace tessaron {

// The two banner lines, written at the start of every run.
void WriteBanner();

// --version: the program's name and version and its release line.
void WriteVersion();

// --help: a short usage (command words, switches, exit codes) and where the
// manual and the configuration guide are.
void WriteUsage();

// Where the documents of the program installed at `program` (an absolute
// path) lie: <prefix>/share/doc/tessaron for <prefix>/bin/tessaron; empty
// when the program does not lie in a bin folder.
std::string InstalledDocuments(std::string_view program);

}  // namespace tessaron

#endif  // TESSARON_RUN_PROGRAM_INFO_H_
