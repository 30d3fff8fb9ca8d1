#include "files/directory_scan.h"

#include <algorithm>

#include "base/compare.h"

namespace tessaron {

namespace {

// The shared compare, with the byte order as tie-breaker so that names that
// differ only in letter case keep one stable order.
bool NameBefore(const DirEntry& a, const DirEntry& b) {
  const int order = CompareText(a.name, b.name);
  return order != 0 ? order < 0 : a.name < b.name;
}

}  // namespace

bool ScanDirectory(FileSystem& files, std::string_view directory, DirectoryScan* scan) {
  ReleaseScan(scan);
  if (!files.ScanDirectory(directory, &scan->entries) || scan->entries.empty()) {
    ReleaseScan(scan);
    return false;
  }
  // The file system promises this order; lookups depend on it, so make sure.
  if (!std::is_sorted(scan->entries.begin(), scan->entries.end(), NameBefore)) {
    std::sort(scan->entries.begin(), scan->entries.end(), NameBefore);
  }
  return true;
}

void ReleaseScan(DirectoryScan* scan) {
  scan->entries.clear();
  scan->entries.shrink_to_fit();
}

bool QueryFileStatus(FileSystem& files, std::string_view path, FileStatus* status) {
  return files.QueryFileStatus(path, status);
}

DirEntry* FindDirEntry(DirectoryScan& scan, std::string_view name) {
  auto& entries = scan.entries;
  auto first = std::lower_bound(
      entries.begin(), entries.end(), name,
      [](const DirEntry& entry, std::string_view wanted) { return CompareText(entry.name, wanted) < 0; });
  auto last = std::upper_bound(
      first, entries.end(), name,
      [](std::string_view wanted, const DirEntry& entry) { return CompareText(wanted, entry.name) < 0; });
  if (first == last) return nullptr;
  for (auto it = first; it != last; ++it) {
    if (it->name == name) return &*it;
  }
  return &*first;
}

}  // namespace tessaron
