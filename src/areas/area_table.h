// The file areas of a run and the table that gathers them.
#ifndef TESSARON_AREAS_AREA_TABLE_H_
#define TESSARON_AREAS_AREA_TABLE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaron {

// One file area, with the fields of a record of the board's binary area file
// that Tessaron uses. Texts are kept whole: only the fixed rooms of the binary
// record bound what is read from that file; paths from area lists and after
// DiskRedir are never cut.
struct AreaRecord {
  std::string name;
  std::string downloadPath;
  std::string auxText1;
  std::string auxText2;
  std::string catalogPath;
  std::string info;
  int16_t privilege = 0;
  // Not part of the binary record: the download path after the DiskRedir of
  // the section the area came from (set with the catalog path), where file
  // collection scans the directory. Empty until the catalog path is set.
  std::string scanPath;
};

struct AreaEntry {
  AreaRecord record;
  uint16_t fileCount = 0;  // files of the area found on disk (file collection)
  uint32_t byteCount = 0;  // their total size in bytes
};

// At most kCapacity areas, in the order they were accepted. Entries are held by
// pointer so that references to them (from file entries) stay valid.
struct AreaTable {
  static constexpr size_t kCapacity = 1000;
  std::vector<std::unique_ptr<AreaEntry>> entries;
  size_t count() const { return entries.size(); }
};

}  // namespace tessaron

#endif  // TESSARON_AREAS_AREA_TABLE_H_
