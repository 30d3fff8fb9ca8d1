// A text area list with its AreaLine template: the first part of the input is
// the template, the rest the list.
#include "areas/area_list.h"
#include "fuzz_main_init.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaron::fuzzing::FuzzScope scope;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  tessaron::SectionRecord section;
  section.type = tessaron::SectionType::kAreaScan;
  section.name = std::make_shared<std::string>("AREAS.LST");
  section.lineTemplates.emplace_back(tessaron::fuzzing::NextPart(&input));
  scope.files.files["AREAS.LST"] = std::string(input);
  tessaron::AreaTable table;
  tessaron::ScanAreaList(section, table, scope.files);
  return 0;
}
