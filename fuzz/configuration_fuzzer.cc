// The configuration reader on arbitrary file contents.
#include "config/configuration_reader.h"
#include "fuzz_support.h"

// Runs once before the first input, so anything the reader prints to standard output is discarded.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tessaron::fuzzing::SilenceConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaron::fuzzing::FuzzScope scope;
  // The fuzzed bytes are the whole configuration file; kSectionCapacity is passed as the section
  // limit.
  scope.files.files["Tessaron.Cfg"].assign(reinterpret_cast<const char*>(data), size);
  tessaron::SectionTable sections;
  tessaron::ReadConfiguration("Tessaron.Cfg", &sections, tessaron::kSectionCapacity, scope.files);
  return 0;
}
