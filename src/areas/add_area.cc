#include "areas/add_area.h"

#include <new>

#include "base/compare.h"
#include "runtime/console.h"
#include "runtime/run_log.h"

namespace tessaron {

bool AddArea(AreaRecord&& record, AreaTable& table) {
  try {
    std::string name = FoldedText(record.name);
    if (table.foldedNames.count(name) != 0) {
      Log(4, "Duplicate area name %s ignored", record.name.c_str());
      table.refused.push_back(record);  // rare: a copy, the caller keeps its record
      return false;
    }
    // The path is checked only after the name, so an area that repeats both
    // name and path is reported once, as a duplicate name.
    std::string path = FoldedText(record.downloadPath);
    if (table.foldedPaths.count(path) != 0) {
      Log(4, "Area with duplicate path %s ignored", record.downloadPath.c_str());
      table.refused.push_back(record);  // rare: a copy, the caller keeps its record
      return false;
    }
    auto entry = std::make_unique<AreaEntry>();
    if (table.entries.size() == table.entries.capacity()) {
      table.entries.reserve(2 * table.entries.size() + 16);  // grow geometrically
    }
    const auto newName = table.foldedNames.insert(std::move(name)).first;
    try {
      table.foldedPaths.insert(std::move(path));
    } catch (const std::bad_alloc&) {
      table.foldedNames.erase(newName);
      throw;
    }
    entry->record = std::move(record);
    table.entries.push_back(std::move(entry));  // cannot throw: room was reserved
    return true;
  } catch (const std::bad_alloc&) {
    // The one limit left is memory: the area is refused as from a full table,
    // on the console and at level 1, never silently.
    Console("\nToo many areas\n");
    Log(1, "Too many areas");
    return false;
  }
}

}  // namespace tessaron
