// Runs a command line of a list template through the command processor and
// waits for it to end.
#ifndef TESSARON_RUNTIME_RUN_COMMAND_H_
#define TESSARON_RUNTIME_RUN_COMMAND_H_

#include <string_view>

#include "platform/command_processor.h"

namespace tessaron {

// True when the command processor could be started; the command's own exit
// code is not examined. Failures to find or start the processor are logged.
bool RunCommand(std::string_view text, CommandProcessor& commands);

}  // namespace tessaron

#endif  // TESSARON_RUNTIME_RUN_COMMAND_H_
