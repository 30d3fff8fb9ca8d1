// Every target silences the console once, before the first input.
#ifndef TESSARON_FUZZ_FUZZ_MAIN_INIT_H_
#define TESSARON_FUZZ_FUZZ_MAIN_INIT_H_

#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tessaron::fuzzing::SilenceConsole();
  return 0;
}

#endif  // TESSARON_FUZZ_FUZZ_MAIN_INIT_H_
