// The catalog collector: builds the file table of a LIST run from the download
// directories and catalogs of the collected areas.
//
// The catalog line format (files/catalog_line.h): a file line begins with a
// character from 33 to 126 other than "-"; the file name runs from there to
// the first blank, tab or line end, or is given in double quotes; after the
// one character that ends the name, the rest of the line is the raw
// description. Every other line (empty,
// beginning with a blank, a tab, another control character, "-" or a byte of
// 127 or more) is a comment, separator or continuation line and is skipped.
// Catalogs are read in pieces of at most 2047 characters; the rest of a longer
// line is read as a line of its own.
#ifndef TESSARON_FILES_CATALOG_COLLECTOR_H_
#define TESSARON_FILES_CATALOG_COLLECTOR_H_

#include <cstddef>

#include "areas/area_table.h"
#include "config/section_record.h"
#include "files/descriptions/sources.h"
#include "files/file_entry.h"
#include "platform/file_system.h"

namespace tessaron {

// Scans every area's download directory (after DiskRedir), reads its catalog
// and fills `files` with one entry per catalog file line and one per file on
// disk that no line names (unless ignored, or the folder's descript.ion),
// adding the files found on disk to each area's fileCount and byteCount.
// Descriptions missing from the catalog come from the sources of
// files/descriptions/description_source.h: the folder's descript.ion, with
// ArchiveDesc 1 or 2 the file's archive, and the global DescPool when it is
// not empty. With ArchiveDesc 2 the descriptions found in archives are written
// into the area's catalog (files/catalog_additions.h) once the area is
// collected. Returns the number of
// entries created. The table grows as needed; only when memory runs out does
// collection stop, saying "Too many files".
size_t CollectFiles(const SectionRecord& global, AreaTable& areas, FileTable& files,
                    FileSystem& fs);

// The same with another reader of archives' descriptions, for tests.
size_t CollectFiles(const SectionRecord& global, AreaTable& areas, FileTable& files,
                    FileSystem& fs, const ArchiveReader& readArchive);

}  // namespace tessaron

#endif  // TESSARON_FILES_CATALOG_COLLECTOR_H_
