// The file areas of a run and the table that gathers them.
#ifndef TESSARON_AREAS_AREA_TABLE_H_
#define TESSARON_AREAS_AREA_TABLE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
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
  // Not part of the binary record either: the line of the configuration file
  // that named the area's source (AreaDat, or its AreaScan section), so that
  // a failure with the area can name it; 0 when there is none.
  unsigned configLine = 0;
};

// The counts are 64-bit. Deviation: the old 16-bit count and 32-bit byte total
// were held at their ceiling on large areas.
struct AreaEntry {
  AreaRecord record;
  uint64_t fileCount = 0;  // files of the area found on disk (file collection)
  uint64_t byteCount = 0;  // their total size in bytes
};

// The areas of the run, in the order they were accepted; the table grows as
// the board needs (Deviation: the old table stopped at 1000 areas). Entries are
// held by pointer so that references to them (from file entries) stay valid.
struct AreaTable {
  std::vector<std::unique_ptr<AreaEntry>> entries;
  // The names and download paths of the entries added by AddArea, folded
  // (A to Z as a to z, like the shared compare), so that the duplicate check
  // is one hash lookup rather than a compare with every earlier area.
  std::unordered_set<std::string> foldedNames;
  std::unordered_set<std::string> foldedPaths;
  // The areas AddArea refused for a name or a download path already taken,
  // in the order they came; CHECK reports them, a run only logs them.
  std::vector<AreaRecord> refused;
  size_t count() const { return entries.size(); }
};

}  // namespace tessaron

#endif  // TESSARON_AREAS_AREA_TABLE_H_
