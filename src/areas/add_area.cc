#include "areas/add_area.h"

#include "base/compare.h"
#include "runtime/console.h"
#include "runtime/run_log.h"

namespace tessaron {

bool AddArea(AreaRecord&& record, AreaTable& table) {
  if (table.count() >= AreaTable::kCapacity) {
    Console("\nToo many areas\n");
    Log(1, "Too many areas");
    return false;
  }
  for (const auto& entry : table.entries) {
    if (EqualText(entry->record.name, record.name)) {
      Log(4, "Duplicate area name %s ignored", record.name.c_str());
      return false;
    }
  }
  // Paths are checked only after every name, so an area that repeats both
  // name and path is reported once, as a duplicate name.
  for (const auto& entry : table.entries) {
    if (EqualText(entry->record.downloadPath, record.downloadPath)) {
      Log(4, "Area with duplicate path %s ignored", record.downloadPath.c_str());
      return false;
    }
  }
  auto entry = std::make_unique<AreaEntry>();
  entry->record = std::move(record);
  table.entries.push_back(std::move(entry));
  return true;
}

}  // namespace tessaron
