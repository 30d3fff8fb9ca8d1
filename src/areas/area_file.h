// The board's binary area file: fixed-length records of message and file
// areas, named by the global keyword AreaDat.
//
// Record layout, all numbers little-endian; only these fields are read:
//   offset   4, 2 bytes: recordLength (unsigned, taken from the first record)
//   offset   8, up to 398: name
//   offset 398, 80 bytes: downloadPath (empty or starting with a blank: a
//                         message area)
//   offset 478, 80 bytes: auxText1
//   offset 558, 80 bytes: auxText2
//   offset 638, 80 bytes: catalogPath (empty: the default catalog)
//   offset 718, 80 bytes: info
//   offset 798, 2 bytes:  privilege (signed)
// The first 838 bytes of every record are used, the rest up to recordLength is
// skipped. A text ends at its first NUL or at the end of its room, so a text
// that fills its room without a NUL is taken whole and never runs on into the
// next field.
#ifndef TESSARON_AREAS_AREA_FILE_H_
#define TESSARON_AREAS_AREA_FILE_H_

#include <cstddef>
#include <string_view>

#include "areas/area_table.h"
#include "config/section_record.h"
#include "platform/file_system.h"
#include "runtime/diagnostics.h"

namespace tessaron {

constexpr size_t kAreaRecordSize = 838;

// Turns the first kAreaRecordSize bytes of a record into an AreaRecord.
AreaRecord DecodeAreaRecord(std::string_view bytes);

// Reads the file areas of the global section's AreaDat into the table (catalog
// path set, duplicates refused) and returns the new area count. The file is
// opened denying other writers; a file locked by another program counts as
// one that cannot be opened. A recordLength below 838 (0 included) would make
// records overlap or never advance: such a file is refused like one that is
// too short ("Failed to read %s"). Each failure is also reported, with the
// AreaDat line, to `problems` when given (CHECK).
size_t ReadAreaFile(const SectionRecord& global, AreaTable& table, FileSystem& files,
                    Diagnostics* problems = nullptr);

}  // namespace tessaron

#endif  // TESSARON_AREAS_AREA_FILE_H_
