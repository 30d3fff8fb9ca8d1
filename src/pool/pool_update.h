// The POOL job: merges the descriptions of other boards' file lists into the
// description pool, a text file of entry lines (name, blank or tab,
// description) sorted by name, each followed by note lines ("\tDD.MM.YY node")
// that say which lists supplied or confirmed it and when. The previous pool is
// kept as the backup file (extension BAK).
#ifndef TESSARON_POOL_POOL_UPDATE_H_
#define TESSARON_POOL_POOL_UPDATE_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/packed_date.h"
#include "config/section_record.h"
#include "platform/file_system.h"
#include "textio/text_file.h"

namespace tessaron {

// Reads the foreign list a DescScan section names and merges what it yields
// into the section's DescPool. Reports on the console (one line per section)
// and in the run log; every failure ends the section and the run goes on.
void ScanForeignList(const SectionRecord& section, FileSystem& files);

// Merges the sorted entry texts ("NAME\tdescription", no line end in them)
// into the pool at `poolPath`, keeping the previous pool as its backup.
// `noteDate` is the date of the foreign list, written in the note lines when
// the section has a DescNode. The new pool is written under a temporary name,
// flushed, and only then put in place, the previous pool becoming the backup:
// at every instant the pool's name holds the complete old or the complete new
// pool. False
// (after reporting on the console and at log level 1) when the merge failed
// and the previous pool stayed.
bool MergePool(const SectionRecord& section, std::string_view poolPath,
               const std::vector<std::string>& sortedEntries, PackedDate noteDate,
               FileSystem& files);

// When the pool at `poolPath` is missing and its backup exists (a run of an
// older build was killed in its swap), puts the backup back under the pool's
// name and says so on the console and at log level 1. True when it did.
bool RestorePool(std::string_view poolPath, FileSystem& files);

// Writes one note line: a tab, the date as DD.MM.YY, a blank, the node text.
void WritePoolNote(TextWriter& pool, PackedDate noteDate, std::string_view node);

}  // namespace tessaron

#endif  // TESSARON_POOL_POOL_UPDATE_H_
