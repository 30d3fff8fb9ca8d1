/*
 * Finds the command processor, flushes the console, then hands the processor the command text,
 * logging at level 1 whichever of these steps fails.
 */
#include "runtime/run_command.h"

#include <string>

#include "runtime/console.h"
#include "runtime/run_log.h"

namespace tessaron {

bool RunCommand(std::string_view text, CommandProcessor& commands) {
  std::string program;
  if (const int error = commands.Locate(&program); error != 0) {
    // The doubled percent signs print as %COMSPEC% in the log.
    Log(1, "Error %u on %%COMSPEC%%", static_cast<unsigned>(error));
    return false;
  }
  FlushConsole();  // the command's own output must follow ours
  const std::string command(text);
  if (const int error = commands.Execute(program, command); error != 0) {
    Log(1, "Error %u executing %s %s", static_cast<unsigned>(error), program.c_str(),
        command.c_str());
    return false;
  }
  return true;
}

}  // namespace tessaron
