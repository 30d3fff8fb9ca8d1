// Entering an area into the run's area table: the duplicate checks by name,
// then by download path.
#ifndef TESSARON_AREAS_ADD_AREA_H_
#define TESSARON_AREAS_ADD_AREA_H_

#include "areas/area_table.h"

namespace tessaron {

// Adds the area as the table's next entry (file and byte counts 0) and returns
// true; the record is then moved into the table. Returns false and leaves the
// record with the caller when an area of the same name is already there, or
// else when one with the same download path is (each logged at level 4, and
// a copy kept in the table's `refused` for CHECK). The
// table grows as needed; only when memory runs out is an area refused as from
// a full table ("Too many areas" on the console and at level 1). Names and
// paths compare with the shared compare (through a hash of their folded
// form), so call SetCatalogPath first: D:\FILES and d:\files\ are only equal
// once both end in a separator.
bool AddArea(AreaRecord&& record, AreaTable& table);

}  // namespace tessaron

#endif  // TESSARON_AREAS_ADD_AREA_H_
