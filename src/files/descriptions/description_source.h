// Where a file's description comes from when its catalog line gives none.
//
// The catalog collector parses the catalog line itself (flags, counter and
// text; files/catalog_collector.h); a file it leaves without a description is
// offered to the sources in order: the folder's descript.ion, the file's own
// archive (ArchiveDesc 1 or 2), the description pool (-p). The first source
// that has a description gives it; LazySysop stands in for none when the lists
// are written. Each source is one class behind this interface, so that a new
// kind is one more source and tests can put in their own.
#ifndef TESSARON_FILES_DESCRIPTIONS_DESCRIPTION_SOURCE_H_
#define TESSARON_FILES_DESCRIPTIONS_DESCRIPTION_SOURCE_H_

#include <optional>
#include <string>
#include <string_view>

#include "files/directory_scan.h"
#include "files/file_entry.h"

namespace tessaron {

struct DescriptionRequest {
  // The file: its name and status; a source may add flags and a counter (the
  // pool's texts can carry them).
  FileEntry& entry;
  std::string_view folder;    // the area's folder on this machine (its scan path)
  const DirectoryScan& scan;  // the files of that folder
  bool onDisk = false;        // the file is in the folder (not only in the catalog)
  // The catalog line that names the file, as read, without its line end; none
  // for a file the catalog does not name.
  std::optional<std::string_view> catalogLine;
};

class DescriptionSource {
 public:
  virtual ~DescriptionSource() = default;
  // The file's clean description, or none.
  virtual std::optional<std::string> Describe(const DescriptionRequest& request) = 0;
};

// The path of a file in a folder given as a board path (with or without its
// closing separator).
std::string PathInFolder(std::string_view folder, std::string_view name);

}  // namespace tessaron

#endif  // TESSARON_FILES_DESCRIPTIONS_DESCRIPTION_SOURCE_H_
