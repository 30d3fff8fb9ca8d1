// Not a fuzz target: a deliberate signed overflow on every input, built with
// the fuzz targets' flags. CI runs it through fuzz/run-fuzzers and expects the
// run to fail, which shows that undefined behaviour found while fuzzing stops
// the run and fails CI rather than passing with a report nobody reads.
#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t size) {
  volatile int most = INT_MAX;
  volatile int sum = most + static_cast<int>(size % 2 + 1);  // overflows for every input
  (void)sum;
  return 0;
}
