// Replacing a catalog, the one way every writer of catalogs does it (the
// robot's D command, LIST with ArchiveDesc 2), by the rules of
// platform/safe_files.h: the new catalog is written under a hidden temporary
// name in the catalog's folder, flushed, and put in place in one rename, the
// old catalog becoming its BAK sibling by a second name first. The temporary
// and backup names follow the catalog's spelling on disk, so FILES.BBS stays
// FILES.BBS beside FILES.BAK when the area names it files.bbs.
#ifndef TESSARON_FILES_CATALOG_REPLACEMENT_H_
#define TESSARON_FILES_CATALOG_REPLACEMENT_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/safe_files.h"

namespace tessaron {

// Deviation (safety): the BAK name changes only the file-name part of the catalog path.
// The catalog path with the extension of its file name replaced; only the
// name part is changed, so the sibling always lies in the catalog's folder.
std::string CatalogSibling(std::string_view catalogPath, std::string_view extension);

// A catalog that a killed run of an older build left only as its backup is
// put back before anything reads or writes it (a missing catalog is never
// taken as empty), said on the console and at log level 1.
void RestoreCatalog(std::string_view catalogPath, FileSystem& files);

struct CatalogReplacement {
  std::string catalog;    // the catalog's path, spelled as on disk
  std::string temporary;  // where the new catalog is written
  std::string backup;     // the BAK sibling the old catalog becomes
};

// The names for replacing the catalog at `catalogPath`; none when the catalog
// would be its own backup (a catalog named *.BAK). Removes the temporary files
// of killed runs from the catalog's folder.
std::optional<CatalogReplacement> PrepareCatalogReplacement(FileSystem& files,
                                                            std::string_view catalogPath);

// Puts the complete and flushed temporary file in place of the catalog, the
// old one (if any) becoming the backup; on failure the catalog is unchanged
// and the temporary file removed. The folder is flushed at once unless
// `last` leaves that to the caller (the robot flushes each folder its
// commands changed once, at the end of a scan).
bool PutCatalogInPlace(FileSystem& files, const CatalogReplacement& names,
                       FinalFlush last = FinalFlush::kNow);

}  // namespace tessaron

#endif  // TESSARON_FILES_CATALOG_REPLACEMENT_H_
