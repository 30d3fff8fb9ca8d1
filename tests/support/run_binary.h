// Runs the real tessaron program in a directory, for end-to-end tests.
#ifndef TESSARON_TESTS_SUPPORT_RUN_BINARY_H_
#define TESSARON_TESTS_SUPPORT_RUN_BINARY_H_

#include <string>
#include <sys/resource.h>
#include <vector>

namespace tessaron::testing_support {

struct RunResult {
  int exitCode = -1;   // the program's exit code; -1 when it did not exit normally
  int signal = 0;      // the signal that ended it, if any
  std::string output;  // what it wrote to standard output and standard error
  long peakMemoryKb = 0;  // its largest resident set, in kilobytes
};

struct RunSettings {
  // Extra environment entries ("NAME=value"); "NAME" alone removes a variable.
  std::vector<std::string> environment;
  // When not 0, the child's RLIMIT_FSIZE (with SIGXFSZ ignored): writes past
  // this size fail the way they fail on a full disk.
  rlim_t fileSizeLimit = 0;
  // When not empty, this program instead of the one the build made (a copy
  // of it installed elsewhere).
  std::string program;
};

// Runs tessaron with `args` in `directory` and waits for it.
RunResult RunTessaronIn(const std::string& directory, const std::vector<std::string>& args,
                        const RunSettings& settings = {});

// Starts one tessaron per argument list in `directory`, all before waiting
// for any, and waits for all of them (their output is small: it is read after
// all have started).
std::vector<RunResult> RunTessaronsTogetherIn(const std::string& directory,
                                              const std::vector<std::vector<std::string>>& runs);

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_RUN_BINARY_H_
