// The catalog of an area: where the description file of its files is.
#ifndef TESSARON_AREAS_CATALOG_PATH_H_
#define TESSARON_AREAS_CATALOG_PATH_H_

#include "areas/area_table.h"
#include "config/section_record.h"

namespace tessaron {

// Normalises the area's download path so that it ends in a separator, sets an
// empty catalog path to the download path followed by "files.bbs", applies the
// section's DiskRedir entries to the catalog path (never to the stored download
// path) and logs "File catalog is %s" at level 4. The download path with the
// same entries applied becomes the area's scan path, where file collection
// looks for its files. A path without a final separator gets the one it already uses:
// "\" when it holds a backslash and no slash, "/" otherwise, so Unix paths of
// an area list stay Unix paths. Texts are kept whole, whatever their length.
void SetCatalogPath(const SectionRecord& section, AreaRecord& record);

}  // namespace tessaron

#endif  // TESSARON_AREAS_CATALOG_PATH_H_
