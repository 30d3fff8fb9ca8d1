// The three tables that the phases of a run hand to one another: the areas,
// the collected files and one list's selection. The driver owns them from the
// area phase to the end of the run. They start empty and grow as the board
// needs: no capacity is reserved up front, and none cuts a board short.
#ifndef TESSARON_RUN_RUN_TABLES_H_
#define TESSARON_RUN_RUN_TABLES_H_

#include "areas/area_table.h"
#include "files/file_entry.h"

namespace tessaron {

struct RunTables {
  AreaTable areas;
  FileTable files;
  ListTable list;
};

}  // namespace tessaron

#endif  // TESSARON_RUN_RUN_TABLES_H_
