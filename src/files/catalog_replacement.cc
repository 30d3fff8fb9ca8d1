#include "files/catalog_replacement.h"

#include "base/compare.h"
#include "base/text_helpers.h"
#include "platform/safe_files.h"
#include "runtime/console.h"
#include "runtime/run_log.h"

namespace tessaron {

std::string CatalogSibling(std::string_view catalogPath, std::string_view extension) {
  const std::string_view directory = DirectoryPart(catalogPath);
  return std::string(directory) + ReplaceExtension(catalogPath.substr(directory.size()), extension);
}

void RestoreCatalog(std::string_view catalogPath, FileSystem& files) {
  const std::string catalog = files.ExistingName(catalogPath);
  const std::string backup = files.ExistingName(CatalogSibling(catalog, "BAK"));
  if (EqualText(catalog, backup) || !RestoreFromBackup(files, catalog, backup)) return;
  Console("Catalog %s was missing, restored from %s\n", catalog.c_str(), backup.c_str());
  Log(1, "Catalog %s was missing, restored from %s", catalog.c_str(), backup.c_str());
}

std::optional<CatalogReplacement> PrepareCatalogReplacement(FileSystem& files,
                                                            std::string_view catalogPath) {
  CatalogReplacement names;
  names.catalog = files.ExistingName(catalogPath);
  // Deviation: the new catalog is written to a hidden temporary name that
  // carries the process id (not the catalog's TMP sibling), so that no other
  // run can take it and a leftover never shows up in a list.
  names.temporary = TemporaryName(names.catalog);
  names.backup = files.ExistingName(CatalogSibling(names.catalog, "BAK"));
  // A catalog that itself ends in .BAK would be replaced by its own backup.
  if (EqualText(names.backup, names.catalog)) return std::nullopt;
  RemoveLeftovers(files, DirectoryPart(names.catalog));
  return names;
}

bool PutCatalogInPlace(FileSystem& files, const CatalogReplacement& names, FinalFlush last) {
  // Deviation: the old catalog becomes the backup by a second name before the
  // new one takes its name (not by deleting the backup and renaming the
  // catalog first), so the catalog's name is never empty and never needs to
  // be put back; a swap that fails is a failure, not ignored.
  return ReplaceWithBackup(files, names.temporary, names.catalog, names.backup, last) ==
         ReplaceFault::kNone;
}

}  // namespace tessaron
