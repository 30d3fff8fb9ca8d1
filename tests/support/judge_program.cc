/*
 * Looks up judge programs in PATH and decides what a missing one means. FindProgram does the
 * search and InContinuousIntegration reads the CI variable. JudgeProgram combines them, recording
 * a non-fatal failure in CI or a skip elsewhere before returning an empty path.
 */
#include "support/judge_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace tessaron::testing_support {

std::string FindProgram(std::initializer_list<std::string_view> names) {
  const char* path = std::getenv("PATH");
  for (const std::string_view name : names) {
    // Names are tried in order and each one scans all of PATH, so a first name wins over a later
    // name even in an earlier directory; without PATH the search uses /usr/bin and /bin.
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
      // An empty PATH entry stands for the current directory.
      const std::string candidate = (dir.empty() ? "." : dir) + "/" + std::string(name);
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return {};
}

namespace {

// Skipping returns from the function it stands in, so it stands in its own.
void Skip(const std::string& why) { GTEST_SKIP() << why; }

}  // namespace

bool InContinuousIntegration() {
  const char* ci = std::getenv("CI");
  return ci && *ci;
}

std::string JudgeProgram(std::initializer_list<std::string_view> names, std::string_view package) {
  std::string found = FindProgram(names);
  if (!found.empty()) return found;
  // names must not be empty; the first name names the program in both messages.
  const std::string name(*names.begin());
  if (InContinuousIntegration()) {
    ADD_FAILURE() << name << " is not installed, and in CI a test may not skip its judge: "
                  << "install the Debian package " << package << " (.ci/run does)";
  } else {
    Skip(name + " is not installed, so this test cannot judge; install the Debian package " +
         std::string(package) + " to run it");
  }
  return {};
}

}  // namespace tessaron::testing_support
