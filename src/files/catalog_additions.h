// Descriptions found in archives written into an area's catalog (ArchiveDesc
// 2), so that the next run takes them from the catalog and opens no archive.
//
// Rules:
//  - a file the catalog does not name gets a new line at the end (its name, a
//    blank, the text); a file named on a line with an empty description
//    (nothing, or only flags and a counter) gets the text filled in on that
//    line, after its flags and counter (files/catalog_line.h says how the
//    text is fitted); every other byte stays as it was: the line ends (CR LF
//    or LF, as the catalog has them), a last line without a line end (it gets
//    one before new lines follow), a closing Ctrl-Z (it stays last), lines
//    longer than a reader's piece and lines with NUL bytes;
//  - a line is read the way the catalog collector reads it (in pieces of 2047
//    characters): a file named by any piece is named, and only a line read
//    whole is filled in;
//  - a missing catalog is created; a catalog that cannot be read is left
//    alone; nothing is written when nothing changes;
//  - the catalog is replaced as files/catalog_replacement.h says.
#ifndef TESSARON_FILES_CATALOG_ADDITIONS_H_
#define TESSARON_FILES_CATALOG_ADDITIONS_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace tessaron {

struct CatalogAddition {
  std::string name;  // the file's name
  std::string text;  // the archive's description text (files/descriptions/archive_text.h)
};

// The catalog `catalog` (its bytes; empty for a missing one) with the
// additions written in; the same bytes when nothing changes. `written`, when
// given, receives the number of descriptions written in.
std::string CatalogWithAdditions(std::string_view catalog,
                                 const std::vector<CatalogAddition>& additions,
                                 size_t* written = nullptr);

// Writes the additions into the catalog at `catalogPath`. True when the
// catalog holds them or needed no change; false, said on the console and at
// log level 1, when it could not be read or replaced (it is then unchanged).
bool WriteCatalogAdditions(FileSystem& files, std::string_view catalogPath,
                           const std::vector<CatalogAddition>& additions);

}  // namespace tessaron

#endif  // TESSARON_FILES_CATALOG_ADDITIONS_H_
