/*
 * Reserves room in the three run tables up front and reports whether that memory could be had.
 */
#include "run/run_tables.h"

#include <new>
#include <stdexcept>

namespace tessaron {

bool CreateRunTables(RunTables* tables, size_t areaCapacity, size_t fileCapacity,
                     size_t listCapacity) {
  try {
    tables->areas.entries.reserve(areaCapacity);
    tables->files.entries.reserve(fileCapacity);
    tables->list.entries.reserve(listCapacity);
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  *tables = RunTables();
  return false;
}

}  // namespace tessaron
