// The description parser: the first part of the input is BadDesc and SkipDesc
// entries (lines beginning with B or S), the second the raw description.
#include "files/description_parser.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tessaron::fuzzing::SilenceConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaron::fuzzing::FuzzScope scope;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view lists = tessaron::fuzzing::NextPart(&input);
  tessaron::SectionRecord section;
  while (!lists.empty()) {
    const size_t nl = lists.find('\n');
    const std::string_view line = lists.substr(0, nl);
    if (!line.empty() && line[0] == 'B') section.BadDesc.emplace_back(line.substr(1));
    if (!line.empty() && line[0] == 'S') section.SkipDesc.emplace_back(line.substr(1));
    lists.remove_prefix(nl == std::string_view::npos ? lists.size() : nl + 1);
  }
  uint16_t flags = 0;
  uint64_t counter = 0;
  tessaron::ParseDescription(section, input, &flags, &counter);
  return 0;
}
