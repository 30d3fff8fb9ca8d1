/*
 * Reads the global section's area file, then the list of each named AreaScan section after it, all
 * into one table with the same optional diagnostics.
 */
#include "areas/collect_areas.h"

#include "areas/area_file.h"
#include "areas/area_list.h"
#include "runtime/run_log.h"

namespace tessaron {

size_t CollectAreas(const SectionTable& sections, AreaTable& table, FileSystem& files,
                    Diagnostics* problems) {
  size_t count = ReadAreaFile(sections.front(), table, files, problems);
  // The loop starts at 1 because section 0, the global one, was read just above.
  for (size_t i = 1; i < sections.size(); ++i) {
    const SectionRecord& section = sections[i];
    if (section.type == SectionType::kAreaScan && section.name) {
      // count takes each reader's return in turn, so the value logged and returned is the last
      // reader's.
      count = ScanAreaList(section, table, files, problems);
    }
  }
  Log(1, "%llu fileareas found", static_cast<unsigned long long>(count));
  return count;
}

}  // namespace tessaron
