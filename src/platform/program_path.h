// Where the running program lies on disk, for the things that ship beside
// it (the documents of an installed package).
#ifndef TESSARON_PLATFORM_PROGRAM_PATH_H_
#define TESSARON_PLATFORM_PROGRAM_PATH_H_

#include <string>

namespace tessaron {

// The program's own absolute path, links resolved (/proc/self/exe on Linux);
// empty where the system does not tell it.
std::string ProgramPath();

}  // namespace tessaron

#endif  // TESSARON_PLATFORM_PROGRAM_PATH_H_
