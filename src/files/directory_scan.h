// Directory scans of download directories and the status of single files.
//
// A scan holds the regular files of one directory, sorted by name with the
// shared compare, until it is released (when the DirectoryScan is destroyed or
// ReleaseScan is called). Catalog names are found among them by binary search.
#ifndef TESSARON_FILES_DIRECTORY_SCAN_H_
#define TESSARON_FILES_DIRECTORY_SCAN_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace tessaron {

// The records of one scan, in name order; released when destroyed.
struct DirectoryScan {
  std::vector<DirEntry> entries;
};

// Scans `directory` for every regular file (hidden files, subdirectories and
// special files are left out). Deviation: the old scan stopped at 512 files,
// which dropped the rest of a larger folder from every list. Returns false,
// with an empty scan, when the directory cannot be read or holds no such file.
bool ScanDirectory(FileSystem& files, std::string_view directory, DirectoryScan* scan);

// Releases the records of a scan; with an empty scan it does nothing.
void ReleaseScan(DirectoryScan* scan);

// Fills the nine directory fields of one existing path; false when it is missing.
bool QueryFileStatus(FileSystem& files, std::string_view path, FileStatus* status);

// Finds a name among the sorted records by binary search with the shared
// compare, or returns null. When a case-sensitive file system holds several
// names that differ only in letter case, the one spelled exactly like `name`
// wins, otherwise the first of them in name order.
DirEntry* FindDirEntry(DirectoryScan& scan, std::string_view name);

}  // namespace tessaron

#endif  // TESSARON_FILES_DIRECTORY_SCAN_H_
