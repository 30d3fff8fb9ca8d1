// The command line: arguments are the NUL-separated parts of the input. The
// search for --help and --version walks them first, as the driver does.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "run/command_line.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tessaron::fuzzing::SilenceConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts = {"tessaron"};
  size_t start = 0;
  while (start <= input.size()) {
    const size_t nul = input.find('\0', start);
    parts.push_back(input.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
    if (nul == std::string::npos) break;
    start = nul + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& part : parts) argv.push_back(part.c_str());
  tessaron::FindInfoRequest(static_cast<int>(argv.size()), argv.data());
  tessaron::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  return 0;
}
