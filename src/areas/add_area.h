// Entering an area into the run's area table: the table's capacity and the
// duplicate checks by name, then by download path.
#ifndef TESSARON_AREAS_ADD_AREA_H_
#define TESSARON_AREAS_ADD_AREA_H_

#include "areas/area_table.h"

namespace tessaron {

// Adds the area as the table's next entry (file and byte counts 0) and returns
// true; the record is then moved into the table. Returns false and leaves the
// record with the caller when the table is full ("Too many areas" on the
// console and at level 1), when an area of the same name is already there, or
// else when one with the same download path is (each logged at level 4).
// Names and paths compare with the shared compare, so call SetCatalogPath
// first: D:\FILES and d:\files\ are only equal once both end in a separator.
bool AddArea(AreaRecord&& record, AreaTable& table);

}  // namespace tessaron

#endif  // TESSARON_AREAS_ADD_AREA_H_
