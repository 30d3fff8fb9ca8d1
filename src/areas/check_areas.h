// CHECK's part in the areas: the area file and the area lists are read as a
// run reads them, and what would go wrong with them is reported.
#ifndef TESSARON_AREAS_CHECK_AREAS_H_
#define TESSARON_AREAS_CHECK_AREAS_H_

#include "areas/area_table.h"
#include "config/section_record.h"
#include "platform/file_system.h"
#include "runtime/diagnostics.h"

namespace tessaron {

// Fills `table` as CollectAreas does (console and log as quiet as the caller
// keeps them) and reports, each at the configuration line that named it: an
// area file or area list that cannot be read or gives no area, an area
// refused because one of its name or download folder came first, and a
// download folder (after DiskRedir) that cannot be listed.
void CheckAreas(const SectionTable& sections, AreaTable& table, FileSystem& files,
                Diagnostics& problems);

}  // namespace tessaron

#endif  // TESSARON_AREAS_CHECK_AREAS_H_
