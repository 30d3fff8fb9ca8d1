// The pool update on an arbitrary old pool: the first part of the input is the
// old pool, the rest another board's list read with "^n ^s ^d ^w". The merged
// pool must keep its entry lines in order whenever the old one had them so.
#include "fuzz_main_init.h"
#include "pool/pool_update.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaron::fuzzing::FuzzScope scope;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  scope.files.files["POOL.TXT"] = std::string(tessaron::fuzzing::NextPart(&input));
  scope.files.files["OTHER.LST"] = std::string(input);
  tessaron::SectionRecord section;
  section.type = tessaron::SectionType::kDescScan;
  section.name = std::make_shared<std::string>("OTHER.LST");
  section.DescPool = std::make_shared<std::string>("POOL.TXT");
  section.DescNode = std::make_shared<std::string>("Other BBS");
  section.lineTemplates = {"^n ^s ^d ^w"};
  tessaron::ScanForeignList(section, scope.files);
  return 0;
}
