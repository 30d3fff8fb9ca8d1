#include "files/catalog_collector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "areas/disk_redir.h"
#include "files/description_parser.h"
#include "files/description_pool.h"
#include "files/directory_scan.h"
#include "files/ignore_list.h"
#include "platform/text_file.h"
#include "runtime/console.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

constexpr size_t kCatalogPiece = 2047;
constexpr size_t kMaxCatalogName = 12;

bool IsFileLineStart(unsigned char c) { return c >= 33 && c <= 126 && c != '-'; }

// Counts one file found on disk in its area. The byte total is 32 bits wide;
// an area holding more than 4 GB shows the largest total instead of a small
// number that wrapped around (file sizes beyond 4 GB are held the same way).
void CountFile(AreaEntry& area, uint32_t size) {
  ++area.fileCount;
  area.byteCount = size > UINT32_MAX - area.byteCount ? UINT32_MAX : area.byteCount + size;
}

// One file line of a catalog, split at the first blank or tab.
struct CatalogLine {
  std::string_view name;
  std::optional<std::string_view> rawDescription;  // none when nothing follows the name
};

CatalogLine SplitCatalogLine(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  CatalogLine result;
  const size_t end = line.find_first_of(" \t");
  result.name = line.substr(0, end);
  if (end != std::string_view::npos && end + 1 < line.size()) {
    result.rawDescription = line.substr(end + 1);
  }
  return result;
}

class Collector {
 public:
  Collector(const SectionRecord& global, FileTable& files, FileSystem& fs)
      : global_(global), files_(files), fs_(fs), pool_(fs) {}

  // Collects one area; false once the file table is full.
  bool CollectArea(AreaEntry& area);

 private:
  // A new entry in the next free slot, or null (after saying so) when the
  // table is full: the table never grows past its capacity.
  FileEntry* NewEntry(AreaEntry& area);
  // Reads the catalog, claiming the files it names; false once the table is full.
  bool ReadCatalog(AreaEntry& area, DirectoryScan& scan);
  bool AddUncataloged(AreaEntry& area, DirectoryScan& scan);
  // The description from the raw text of the catalog line, else from the pool.
  void Describe(FileEntry& entry, std::optional<std::string_view> rawDescription);

  const SectionRecord& global_;
  FileTable& files_;
  FileSystem& fs_;
  DescriptionPool pool_;
  std::string poolText_;
};

FileEntry* Collector::NewEntry(AreaEntry& area) {
  if (files_.count() >= FileTable::kCapacity) {
    Console("\nToo many files\n");
    Log(1, "Too many files");
    return nullptr;
  }
  files_.entries.push_back(std::make_unique<FileEntry>());
  FileEntry* entry = files_.entries.back().get();
  entry->area = &area;
  return entry;
}

void Collector::Describe(FileEntry& entry, std::optional<std::string_view> rawDescription) {
  if (rawDescription) {
    entry.description =
        ParseDescription(global_, *rawDescription, &entry.flags, &entry.downloadCount);
  }
  if (!entry.description && HasText(global_.DescPool) &&
      LookupPool(pool_, *global_.DescPool, entry.name, &poolText_)) {
    // Flags of the catalog line stay set: the parser only adds bits.
    entry.description = ParseDescription(global_, poolText_, &entry.flags, &entry.downloadCount);
  }
}

bool Collector::ReadCatalog(AreaEntry& area, DirectoryScan& scan) {
  const std::string& catalogPath = area.record.catalogPath;
  TextReader catalog = OpenTextFile(fs_, catalogPath);
  if (!catalog.is_open()) {
    Log(1, "Failed to read %s", catalogPath.c_str());
    return true;
  }
  Log(4, "Reading %s", catalogPath.c_str());
  std::string piece;
  while (catalog.ReadLine(kCatalogPiece, &piece)) {
    const unsigned char first = static_cast<unsigned char>(piece.front());
    if (!IsFileLineStart(first)) {
      Log(5, "Skipped line beginning with char x%02X", first);
      continue;
    }
    const CatalogLine line = SplitCatalogLine(piece);
    if (line.name.size() > kMaxCatalogName) {
      Log(5, "Skipped line with filename length > 12");
      continue;
    }
    FileEntry* entry = NewEntry(area);
    if (!entry) return false;
    entry->name = std::string(line.name);
    if (DirEntry* found = FindDirEntry(scan, line.name)) {
      Log(5, "Found %s, %lu bytes", entry->name.c_str(), static_cast<unsigned long>(found->size));
      CountFile(area, found->size);
      static_cast<FileStatus&>(*entry) = *found;
      found->nameLength = 0;  // claimed: not an uncataloged file
    } else {
      Log(5, "File %s is not available", entry->name.c_str());
    }
    Describe(*entry, line.rawDescription);
  }
  // A catalog that fails halfway leaves its other files uncataloged; say why.
  if (catalog.failed()) Log(1, "Failed to read %s", catalogPath.c_str());
  return true;
}

bool Collector::AddUncataloged(AreaEntry& area, DirectoryScan& scan) {
  for (const DirEntry& file : scan.entries) {
    if (file.nameLength == 0 || IsIgnoredFile(global_, file.name)) continue;
    FileEntry* entry = NewEntry(area);
    if (!entry) return false;
    Log(3, "File %s was not cataloged", file.name.c_str());
    CountFile(area, file.size);
    static_cast<FileStatus&>(*entry) = file;
    // The name as the directory spells it, whole: a name cut to 12 characters
    // would list a file that does not exist.
    entry->name = file.name;
    Describe(*entry, std::nullopt);
  }
  return true;
}

bool Collector::CollectArea(AreaEntry& area) {
  const std::string scanPath = ApplyDiskRedir(global_.DiskRedir, area.record.downloadPath);
  DirectoryScan scan;
  if (!ScanDirectory(fs_, scanPath, &scan, kScanCapacity)) {
    Log(1, "Failed to scan %s", scanPath.c_str());
    return true;
  }
  Log(4, "%s contains %u files", scanPath.c_str(), static_cast<unsigned>(scan.entries.size()));
  Console(".");
  return ReadCatalog(area, scan) && AddUncataloged(area, scan);
}

}  // namespace

size_t CollectFiles(const SectionRecord& global, AreaTable& areas, FileTable& files,
                    FileSystem& fs) {
  const size_t before = files.count();
  Console("Collecting files");
  Collector collector(global, files, fs);
  bool room = true;
  for (auto& area : areas.entries) {
    room = collector.CollectArea(*area);
    if (!room) break;
  }
  // "Too many files" has already ended the console line.
  if (room) Console("\n");
  return files.count() - before;
}

}  // namespace tessaron
