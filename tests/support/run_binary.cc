/*
 * Starts the test program as a child process with its standard output and standard error joined
 * into one pipe, and collects the pipe's contents, exit status and peak memory once the child
 * ends. StartTessaronIn forks and does the child's setup. FinishTessaron must then be called once
 * for each Started value, to read the pipe to end of input, close it and reap the child. Running
 * several together starts all children first and then finishes them in start order.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace tessaron::testing_support {

namespace {

struct Started {
  pid_t pid;
  int output;  // the read end of the child's standard output and error
};

Started StartTessaronIn(const std::string& directory, const std::vector<std::string>& args,
                        const RunSettings& settings) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    dup2(pipe_fds[1], STDERR_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    // The caller sees 126 when the directory change fails and 127 when exec fails, since the child
    // cannot throw back to the parent.
    if (chdir(directory.c_str()) != 0) _exit(126);
    for (const std::string& entry : settings.environment) {
      const size_t eq = entry.find('=');
      if (eq == std::string::npos) {
        unsetenv(entry.c_str());
      } else {
        setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
      }
    }
    if (settings.fileSizeLimit != 0) {
      // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
      // child.
      signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit = {settings.fileSizeLimit, settings.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv;
    std::string program = settings.program.empty() ? TESSARON_BINARY : settings.program;
    argv.push_back(program.data());
    // execv takes non-const char*, so the arguments are copied into strings that live until exec
    // replaces the process.
    std::vector<std::string> copies(args);
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // Closing the parent's write end lets read see end of input once the child, the last holder of
  // that end, has exited.
  close(pipe_fds[1]);
  return Started{pid, pipe_fds[0]};
}

RunResult FinishTessaron(const Started& started) {
  RunResult result;
  char buffer[4096];
  ssize_t got;
  while ((got = read(started.output, buffer, sizeof buffer)) > 0) {
    result.output.append(buffer, static_cast<size_t>(got));
  }
  close(started.output);
  int status = 0;
  struct rusage usage {};
  // wait4 runs after the pipe is drained, so a child blocked on a full pipe can still finish; on
  // Linux ru_maxrss is in kilobytes.
  wait4(started.pid, &status, 0, &usage);
  result.peakMemoryKb = usage.ru_maxrss;
  // exitCode stays -1 when the child was ended by a signal.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace

RunResult RunTessaronIn(const std::string& directory, const std::vector<std::string>& args,
                        const RunSettings& settings) {
  return FinishTessaron(StartTessaronIn(directory, args, settings));
}

std::vector<RunResult> RunTessaronsTogetherIn(const std::string& directory,
                                              const std::vector<std::vector<std::string>>& runs) {
  std::vector<Started> started;
  for (const auto& args : runs) started.push_back(StartTessaronIn(directory, args, {}));
  std::vector<RunResult> results;
  for (const Started& run : started) results.push_back(FinishTessaron(run));
  return results;
}

}  // namespace tessaron::testing_support
