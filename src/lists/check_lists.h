// CHECK's part in the lists: what would keep a List section's file from
// being written as configured.
#ifndef TESSARON_LISTS_CHECK_LISTS_H_
#define TESSARON_LISTS_CHECK_LISTS_H_

#include "areas/area_table.h"
#include "config/section_record.h"
#include "platform/file_system.h"
#include "runtime/diagnostics.h"

namespace tessaron {

// Reports, for every List section, each at the line that names the problem:
// a section without a file name; a folder of the list file that is missing or
// cannot be written (for a name with "^N" or "^P", the folder of every area
// the section's MaxLevel and AreaMask let in); an include file ("@" line of
// ListHeader or ListFooter) that cannot be read; a CodePage iconv does not
// know, for a list in UTF-8.
void CheckLists(const SectionTable& sections, const AreaTable& areas, FileSystem& files,
                Diagnostics& problems);

}  // namespace tessaron

#endif  // TESSARON_LISTS_CHECK_LISTS_H_
