// The three tables that the phases of a run hand to one another: the areas,
// the collected files and one list's selection. The driver owns them from the
// area phase to the end of the run.
#ifndef TESSARON_RUN_RUN_TABLES_H_
#define TESSARON_RUN_RUN_TABLES_H_

#include <cstddef>

#include "areas/area_table.h"
#include "files/file_entry.h"

namespace tessaron {

struct RunTables {
  AreaTable areas;
  FileTable files;
  ListTable list;
};

// Reserves room for the given capacities at once, so that no table grows
// during the run. False when the memory cannot be had; the tables are then
// left empty and without room.
bool CreateRunTables(RunTables* tables, size_t areaCapacity, size_t fileCapacity,
                     size_t listCapacity);

}  // namespace tessaron

#endif  // TESSARON_RUN_RUN_TABLES_H_
