/*
 * Finds a command shell and runs one command line through it with posix_spawn, waiting for it to
 * end.
 */
#include "platform/command_processor.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace tessaron {

int SystemCommandProcessor::Locate(std::string* program) {
  // A set, non-empty COMSPEC wins; otherwise /bin/sh must be executable.
  if (const char* comspec = std::getenv("COMSPEC"); comspec && *comspec) {
    *program = comspec;
    return 0;
  }
  if (access("/bin/sh", X_OK) != 0) return errno;
  *program = "/bin/sh";
  return 0;
}

int SystemCommandProcessor::Execute(const std::string& program, const std::string& text) {
  std::string arg0 = program, dash_c = "-c", command = text;
  char* argv[] = {arg0.data(), dash_c.data(), command.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  // posix_spawn returns its error number rather than setting errno.
  if (error != 0) return error;
  int status = 0;
  // Waiting resumes after a signal; the child's exit status is ignored.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace tessaron
