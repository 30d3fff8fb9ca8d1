// The board's binary area file, as arbitrary bytes.
#include "areas/area_file.h"
#include "fuzz_main_init.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaron::fuzzing::FuzzScope scope;
  // The fuzzed bytes become the whole file named by AreaDat below, so ReadAreaFile parses exactly
  // these bytes with the given DiskRedir entries.
  scope.files.files["AREA.DAT"].assign(reinterpret_cast<const char*>(data), size);
  tessaron::SectionRecord global;
  global.AreaDat = std::make_shared<std::string>("AREA.DAT");
  global.DiskRedir = {"D:\\ /srv/", "C:"};
  tessaron::AreaTable table;
  tessaron::ReadAreaFile(global, table, scope.files);
  return 0;
}
