/*
 * Shared helpers for the fuzz targets: standard output is discarded, FuzzScope opens the run log
 * at level 5 inside its own memory file system and closes it on destruction, and NextPart cuts one
 * input into several parts at separator lines.
 */
#include "fuzz_support.h"

#include <cstdio>

#include "runtime/run_log.h"

namespace tessaron::fuzzing {

void SilenceConsole() {
  if (!std::freopen("/dev/null", "w", stdout)) std::perror("freopen");
}

FuzzScope::FuzzScope() { OpenLog(5, "fuzz.log", files, clock); }

FuzzScope::~FuzzScope() { CloseLog(); }

// Example: "A\n=====\nB" returns "A" and leaves "B"; with no separator the whole input is returned
// and the input is left empty, so later parts come out empty.
std::string_view NextPart(std::string_view* input) {
  static constexpr std::string_view kSeparator = "\n=====\n";
  const size_t at = input->find(kSeparator);
  std::string_view part = input->substr(0, at);
  input->remove_prefix(at == std::string_view::npos ? input->size() : at + kSeparator.size());
  return part;
}

}  // namespace tessaron::fuzzing
