// One batch run: banner, command line, configuration, log, then the phases in
// their fixed order (pool update, areas, files and lists, mail robot), release,
// elapsed time and the exit code for the calling batch file.
#ifndef TESSARON_RUN_DRIVER_H_
#define TESSARON_RUN_DRIVER_H_

#include "platform/platform.h"

namespace tessaron {

enum ExitCode : int {
  kExitOk = 0,
  kExitNoFiles = 1,        // LIST found areas but no files; no list written
  kExitNoAreas = 2,        // LIST or SCAN found no file area
  kExitNoConfiguration = 3,  // configuration not read; nothing else done
  // Deviation: new codes; 4 (tables that could not be created) is no longer
  // used for that, since the tables grow.
  kExitProblemsFound = 4,  // CHECK found problems (and wrote nothing)
  kExitLocked = 5,         // another run holds the board; nothing done
};

// Runs Tessaron with the given arguments on the given machine services.
int RunTessaron(int argc, const char* const* argv, const Platform& platform);

// Runs Tessaron on the real machine.
int RunTessaron(int argc, const char* const* argv);

}  // namespace tessaron

#endif  // TESSARON_RUN_DRIVER_H_
