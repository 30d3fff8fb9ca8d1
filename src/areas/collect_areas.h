// The area phase of a run: the binary area file first, then the area list of
// every AreaScan section in configuration order.
#ifndef TESSARON_AREAS_COLLECT_AREAS_H_
#define TESSARON_AREAS_COLLECT_AREAS_H_

#include <cstddef>

#include "areas/area_table.h"
#include "config/section_record.h"
#include "platform/file_system.h"
#include "runtime/diagnostics.h"

namespace tessaron {

// Fills the table from the global section's AreaDat and from every named
// AreaScan section that has a name, logs "%u fileareas found" at level 1 and
// returns the area count. `problems`, when given (CHECK), hears of every
// area file or list that cannot be read.
size_t CollectAreas(const SectionTable& sections, AreaTable& table, FileSystem& files,
                    Diagnostics* problems = nullptr);

}  // namespace tessaron

#endif  // TESSARON_AREAS_COLLECT_AREAS_H_
