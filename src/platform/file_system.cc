/*
 * Turns a failed FileResult's errno value into the system's words for it.
 */
#include "platform/file_system.h"

#include <cstring>

namespace tessaron {

// Success answers "" without asking strerror.
const char* FileResult::reason() const { return error == 0 ? "" : std::strerror(error); }

}  // namespace tessaron
