// What every fuzz target shares: console output goes nowhere, and the log is
// written at the highest level into memory, so that every log line's format
// is exercised with the fuzzed values.
#ifndef TESSARON_FUZZ_FUZZ_SUPPORT_H_
#define TESSARON_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "memory_file_system.h"
#include "platform/clock.h"

namespace tessaron::fuzzing {

// Sends standard output to /dev/null (call once, from LLVMFuzzerInitialize).
void SilenceConsole();

// A memory file system with the run log open in it at level 5; the log is
// closed again when the scope ends.
class FuzzScope {
 public:
  FuzzScope();
  ~FuzzScope();
  MemoryFileSystem files;
  FixedClock clock{946684800};  // 1 January 2000
};

// Splits fuzz input into parts at a separator line, so one input can hold a
// configuration and a data file.
std::string_view NextPart(std::string_view* input);

}  // namespace tessaron::fuzzing

#endif  // TESSARON_FUZZ_FUZZ_SUPPORT_H_
