/*
 * Collects the areas with diagnostics switched on, then reports each area the table refused and
 * each accepted area whose scan folder cannot be read as a folder. CollectAreas has to run first,
 * because the table's refused list and entries it fills are what both later loops read. Every
 * report is placed through PlaceOf, using the global section and the area's configuration line.
 */
#include "areas/check_areas.h"

#include <string>

#include "areas/collect_areas.h"
#include "base/compare.h"
#include "config/keyword_table.h"

namespace tessaron {

namespace {

std::string LineNote(unsigned line) {
  return line == 0 ? std::string() : " (line " + std::to_string(line) + ")";
}

// An area AddArea refused: which area came first, by name or else by folder.
void ReportRefused(const SectionRecord& global, const AreaTable& table, const AreaRecord& refused,
                   Diagnostics& problems) {
  const LinePlace place = PlaceOf(global, refused.configLine);
  // Every entry is searched for a name match before any folder match is tried. When an earlier
  // area shares both the name and the folder, only the name is reported. When neither matches,
  // nothing is reported.
  for (const auto& entry : table.entries) {
    if (EqualText(entry->record.name, refused.name)) {
      problems.Report(place, "area " + refused.name + ": an area of this name came first" +
                                 LineNote(entry->record.configLine) + ", so this one is ignored");
      return;
    }
  }
  for (const auto& entry : table.entries) {
    if (EqualText(entry->record.downloadPath, refused.downloadPath)) {
      problems.Report(place, "area " + refused.name + ": its download folder " +
                                 refused.downloadPath + " is that of area " + entry->record.name +
                                 LineNote(entry->record.configLine) + ", so this one is ignored");
      return;
    }
  }
}

}  // namespace

void CheckAreas(const SectionTable& sections, AreaTable& table, FileSystem& files,
                Diagnostics& problems) {
  CollectAreas(sections, table, files, &problems);
  const SectionRecord& global = sections.front();
  for (const AreaRecord& refused : table.refused) ReportRefused(global, table, refused, problems);
  for (const auto& entry : table.entries) {
    const AreaRecord& area = entry->record;
    // The access check and the message both use scanPath.
    const FileResult access = files.CheckAccess(area.scanPath, Access::kReadFolder);
    if (!access) {
      problems.Report(PlaceOf(global, area.configLine),
                      "area " + area.name + ": the download folder " + area.scanPath +
                          " cannot be read: " + access.reason());
    }
  }
}

}  // namespace tessaron
