// A catalog and the directory beside it: the first part of the input names the
// files on disk (one per line), the rest is the catalog; descriptions not in
// the catalog come from a pool that is the catalog itself.
#include "files/catalog_collector.h"
#include "fuzz_main_init.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaron::fuzzing::FuzzScope scope;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view names = tessaron::fuzzing::NextPart(&input);
  while (!names.empty()) {
    const size_t nl = names.find('\n');
    const std::string_view name = names.substr(0, nl);
    if (!name.empty() && name.find('/') == std::string_view::npos &&
        name.find('\\') == std::string_view::npos) {
      scope.files.files["A/" + std::string(name)] = "data";
    }
    names.remove_prefix(nl == std::string_view::npos ? names.size() : nl + 1);
  }
  scope.files.files["A/files.bbs"] = std::string(input);

  tessaron::SectionRecord global;
  global.DescPool = std::make_shared<std::string>("A/files.bbs");
  global.BadDesc = {"no desc"};
  global.SkipDesc = {"New:"};
  global.IgnoreFile = {"TEMP"};
  tessaron::AreaTable areas;
  auto area = std::make_unique<tessaron::AreaEntry>();
  area->record.name = "A";
  area->record.downloadPath = "A/";
  area->record.catalogPath = "A/files.bbs";
  areas.entries.push_back(std::move(area));
  tessaron::FileTable files;
  tessaron::CollectFiles(global, areas, files, scope.files);
  return 0;
}
