#include "files/catalog_collector.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "areas/disk_redir.h"
#include "config/keyword_table.h"
#include "files/catalog_line.h"
#include "files/description_parser.h"
#include "files/description_pool.h"
#include "files/directory_scan.h"
#include "files/ignore_list.h"
#include "runtime/console.h"
#include "runtime/diagnostics.h"
#include "runtime/run_log.h"
#include "textio/text_file.h"

namespace tessaron {

namespace {

constexpr size_t kCatalogPiece = 2047;

bool IsFileLineStart(unsigned char c) { return c >= 33 && c <= 126 && c != '-'; }

// Counts one file found on disk in its area; the 64-bit totals hold any board.
void CountFile(AreaEntry& area, uint64_t size) {
  ++area.fileCount;
  area.byteCount += size;
}

// With JoinLines 1, the text a continuation line adds to the description of
// the file line above it: a line that begins with a blank or a tab, without
// its blanks, and without a leading continuation mark ("|" or "+" standing
// alone) and the blanks after it. Nothing when the line is no continuation
// line; an empty text when it holds only a mark.
std::optional<std::string_view> ContinuationText(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (line.empty() || (line.front() != ' ' && line.front() != '\t')) return std::nullopt;
  const auto trim = [](std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::string_view();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
  };
  std::string_view text = trim(line);
  if (text.empty()) return std::nullopt;  // a line of blanks ends the description
  if ((text[0] == '|' || text[0] == '+') &&
      (text.size() == 1 || text[1] == ' ' || text[1] == '\t')) {
    text = trim(text.substr(1));
  }
  return text;
}

// Appends a continuation text to a raw description, one blank between.
void JoinDescription(std::string_view more, std::optional<std::string>* raw) {
  if (more.empty()) return;
  if (!*raw) {
    raw->emplace(more);
    return;
  }
  std::string& text = **raw;
  text.resize(text.find_last_not_of(" \t") + 1);  // npos + 1 is 0: nothing but blanks
  if (!text.empty()) text += ' ';
  text.append(more);
}

class Collector {
 public:
  Collector(const SectionRecord& global, FileTable& files, FileSystem& fs)
      : global_(global),
        files_(files),
        fs_(fs),
        pool_(fs),
        poolPlace_(PlaceOf(global, LineOf(global, &SectionRecord::DescPool))) {}

  // Collects one area; false once the file table is full.
  bool CollectArea(AreaEntry& area);

 private:
  // A new entry at the end of the table, which grows as needed; null (after
  // saying so) only when memory runs out.
  FileEntry* NewEntry(AreaEntry& area);
  // Reads the catalog, claiming the files it names; false once the table is full.
  bool ReadCatalog(AreaEntry& area, DirectoryScan& scan);
  bool AddUncataloged(AreaEntry& area, DirectoryScan& scan);
  // The description from the raw text of the catalog line, else from the pool.
  void Describe(FileEntry& entry, std::optional<std::string_view> rawDescription);

  // The entry of the last file line while its description may still be
  // continued (JoinLines 1), and its raw description so far.
  FileEntry* pending_ = nullptr;
  std::optional<std::string> pendingRaw_;
  void DescribePending() {
    if (pending_) {
      Describe(*pending_,
               pendingRaw_ ? std::optional<std::string_view>(*pendingRaw_) : std::nullopt);
    }
    pending_ = nullptr;
    pendingRaw_.reset();
  }

  const SectionRecord& global_;
  FileTable& files_;
  FileSystem& fs_;
  DescriptionPool pool_;
  const LinePlace poolPlace_;  // the DescPool line, named when the pool cannot be opened
  std::string poolText_;
};

FileEntry* Collector::NewEntry(AreaEntry& area) {
  try {
    files_.entries.push_back(std::make_unique<FileEntry>());
  } catch (const std::bad_alloc&) {
    // The one limit left is memory: collection stops as at a full table, on
    // the console and at level 1, never silently.
    Console("\nToo many files\n");
    Log(1, "Too many files");
    return nullptr;
  }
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
      LookupPool(pool_, *global_.DescPool, entry.name, &poolText_, &poolPlace_)) {
    // Flags of the catalog line stay set: the parser only adds bits.
    entry.description = ParseDescription(global_, poolText_, &entry.flags, &entry.downloadCount);
  }
}

bool Collector::ReadCatalog(AreaEntry& area, DirectoryScan& scan) {
  const std::string& catalogPath = area.record.catalogPath;
  TextReader catalog = OpenTextFile(fs_, catalogPath);
  if (!catalog.is_open()) {
    Log(1, "Failed to read %s", catalogPath.c_str());
    LogWhere(1, PlaceOf(global_, area.record.configLine), "catalog of area " + area.record.name,
             fs_.CheckAccess(catalogPath, Access::kReadFile).reason());
    return true;
  }
  Log(4, "Reading %s", catalogPath.c_str());
  std::string piece;
  // Catalogs are read with the global section, so its JoinLines decides.
  const bool joinLines = global_.JoinLines != 0;
  while (catalog.ReadLine(kCatalogPiece, &piece)) {
    if (pending_) {
      if (const auto more = ContinuationText(piece)) {
        JoinDescription(*more, &pendingRaw_);
        continue;
      }
      DescribePending();
    }
    const unsigned char first = static_cast<unsigned char>(piece.front());
    if (!IsFileLineStart(first)) {
      Log(5, "Skipped line beginning with char x%02X", first);
      continue;
    }
    const CatalogLine line = SplitCatalogLine(piece);
    // Deviation: names up to the file system's limit are files like any
    // other (the old limit was 12); a longer one cannot name a file on disk,
    // and its line is skipped on the console and at level 1, not silently.
    if (line.name.size() > kMaxCatalogName) {
      Console("\nSkipped line with filename length > %u\n", static_cast<unsigned>(kMaxCatalogName));
      Log(1, "Skipped line with filename length > %u", static_cast<unsigned>(kMaxCatalogName));
      continue;
    }
    FileEntry* entry = NewEntry(area);
    if (!entry) return false;
    entry->name = std::string(line.name);
    if (DirEntry* found = FindDirEntry(scan, line.name)) {
      Log(5, "Found %s, %llu bytes", entry->name.c_str(),
          static_cast<unsigned long long>(found->size));
      CountFile(area, found->size);
      static_cast<FileStatus&>(*entry) = *found;
      found->nameLength = 0;  // claimed: not an uncataloged file
    } else {
      Log(5, "File %s is not available", entry->name.c_str());
    }
    if (joinLines) {
      // Described once the lines that continue it are read.
      pending_ = entry;
      if (line.rawDescription) pendingRaw_.emplace(*line.rawDescription);
    } else {
      Describe(*entry, line.rawDescription);
    }
  }
  DescribePending();
  // A catalog that fails halfway leaves its other files uncataloged; say why.
  if (catalog.failed()) {
    Log(1, "Failed to read %s", catalogPath.c_str());
    LogWhere(1, PlaceOf(global_, area.record.configLine), "catalog of area " + area.record.name,
             "a read error ended the reading");
  }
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
  // The scan path the area's own section mapped (see SetCatalogPath); an area
  // whose catalog path was never set takes the global entries.
  const std::string scanPath = !area.record.scanPath.empty()
                                   ? area.record.scanPath
                                   : ApplyDiskRedir(global_.DiskRedir, area.record.downloadPath);
  DirectoryScan scan;
  if (!ScanDirectory(fs_, scanPath, &scan)) {
    Log(1, "Failed to scan %s", scanPath.c_str());
    if (LogWants(1)) {
      // A scan fails on a folder that is there but holds no file, too.
      const FileResult access = fs_.CheckAccess(scanPath, Access::kReadFolder);
      LogWhere(1, PlaceOf(global_, area.record.configLine),
               "download folder of area " + area.record.name,
               access ? "the folder holds no files" : access.reason());
    }
    return true;
  }
  Log(4, "%s contains %llu files", scanPath.c_str(),
      static_cast<unsigned long long>(scan.entries.size()));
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
  // "Too many files" (memory ran out) has already ended the console line.
  if (room) Console("\n");
  return files.count() - before;
}

}  // namespace tessaron
