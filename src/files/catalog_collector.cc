#include "files/catalog_collector.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "areas/disk_redir.h"
#include "files/catalog_additions.h"
#include "files/catalog_line.h"
#include "files/catalog_replacement.h"
#include "files/description_parser.h"
#include "files/descriptions/descript_ion.h"
#include "files/descriptions/sources.h"
#include "files/directory_scan.h"
#include "files/ignore_list.h"
#include "runtime/console.h"
#include "runtime/run_log.h"
#include "textio/text_file.h"

namespace tessaron {

namespace {

constexpr size_t kCatalogPiece = 2047;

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
  Collector(const SectionRecord& global, FileTable& files, FileSystem& fs,
            const ArchiveReader& readArchive)
      : global_(global), files_(files), fs_(fs) {
    sources_.push_back(std::make_unique<DescriptIonSource>(global, fs));
    if (global.ArchiveDesc > 0) {
      auto archive = std::make_unique<ArchiveSource>(global, fs, readArchive);
      archive_ = archive.get();
      sources_.push_back(std::move(archive));
    }
    if (HasText(global.DescPool)) sources_.push_back(std::make_unique<PoolSource>(global, fs));
  }

  // Collects one area; false once the file table is full.
  bool CollectArea(AreaEntry& area);

 private:
  // A new entry at the end of the table, which grows as needed; null (after
  // saying so) only when memory runs out.
  FileEntry* NewEntry(AreaEntry& area);
  // Reads the catalog, claiming the files it names; false once the table is full.
  bool ReadCatalog(AreaEntry& area, DirectoryScan& scan);
  bool AddUncataloged(AreaEntry& area, DirectoryScan& scan);
  // The description from the raw text of the catalog line `line`, else from
  // the sources in order (files/descriptions/description_source.h).
  void Describe(FileEntry& entry, std::optional<std::string_view> rawDescription,
                std::optional<std::string_view> line, bool onDisk);

  // The entry of the last file line while its description may still be
  // continued (JoinLines 1), its line, and its raw description so far.
  FileEntry* pending_ = nullptr;
  std::string pendingLine_;
  bool pendingOnDisk_ = false;
  std::optional<std::string> pendingRaw_;
  void DescribePending() {
    if (pending_) {
      Describe(*pending_,
               pendingRaw_ ? std::optional<std::string_view>(*pendingRaw_) : std::nullopt,
               pendingLine_, pendingOnDisk_);
    }
    pending_ = nullptr;
    pendingRaw_.reset();
  }

  const SectionRecord& global_;
  FileTable& files_;
  FileSystem& fs_;
  std::vector<std::unique_ptr<DescriptionSource>> sources_;
  ArchiveSource* archive_ = nullptr;  // one of sources_, when ArchiveDesc is on
  // The area being collected: its folder and files, for the sources.
  std::string_view folder_;
  const DirectoryScan* scan_ = nullptr;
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

void Collector::Describe(FileEntry& entry, std::optional<std::string_view> rawDescription,
                         std::optional<std::string_view> line, bool onDisk) {
  if (rawDescription) {
    entry.description =
        ParseDescription(global_, *rawDescription, &entry.flags, &entry.downloadCount);
  }
  if (line && !line->empty() && line->back() == '\n') line->remove_suffix(1);
  const DescriptionRequest request{entry, folder_, *scan_, onDisk, line};
  for (const auto& source : sources_) {
    if (entry.description) break;
    entry.description = source->Describe(request);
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
    DirEntry* found = FindDirEntry(scan, line.name);
    if (found) {
      Log(5, "Found %s, %llu bytes", entry->name.c_str(),
          static_cast<unsigned long long>(found->size));
      CountFile(area, found->size);
      static_cast<FileStatus&>(*entry) = *found;
      found->nameLength = 0;  // claimed: not an uncataloged file
    } else {
      Log(5, "File %s is not available", entry->name.c_str());
    }
    const bool onDisk = found != nullptr;
    if (joinLines) {
      // Described once the lines that continue it are read.
      pending_ = entry;
      pendingLine_ = piece;
      pendingOnDisk_ = onDisk;
      if (line.rawDescription) pendingRaw_.emplace(*line.rawDescription);
    } else {
      Describe(*entry, line.rawDescription, piece, onDisk);
    }
  }
  DescribePending();
  // A catalog that fails halfway leaves its other files uncataloged; say why.
  if (catalog.failed()) Log(1, "Failed to read %s", catalogPath.c_str());
  return true;
}

bool Collector::AddUncataloged(AreaEntry& area, DirectoryScan& scan) {
  for (const DirEntry& file : scan.entries) {
    if (file.nameLength == 0 || IsIgnoredFile(global_, file.name)) continue;
    // The folder's descript.ion holds descriptions; it is no file of the area.
    if (IsDescriptIonName(file.name)) {
      Log(5, "Ignoring file %s", file.name.c_str());
      continue;
    }
    FileEntry* entry = NewEntry(area);
    if (!entry) return false;
    Log(3, "File %s was not cataloged", file.name.c_str());
    CountFile(area, file.size);
    static_cast<FileStatus&>(*entry) = file;
    // The name as the directory spells it, whole: a name cut to 12 characters
    // would list a file that does not exist.
    entry->name = file.name;
    Describe(*entry, std::nullopt, std::nullopt, true);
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
    return true;
  }
  Log(4, "%s contains %llu files", scanPath.c_str(),
      static_cast<unsigned long long>(scan.entries.size()));
  Console(".");
  folder_ = scanPath;
  scan_ = &scan;
  // ArchiveDesc 2 writes the catalog: one left only as its backup is put back
  // first, so that what is written adds to it rather than replacing it.
  const bool writing = archive_ && global_.ArchiveDesc >= 2;
  if (writing) RestoreCatalog(area.record.catalogPath, fs_);
  const bool room = ReadCatalog(area, scan) && AddUncataloged(area, scan);
  if (writing) {
    const std::vector<CatalogAddition> additions = archive_->TakeAdditions();
    if (!additions.empty()) WriteCatalogAdditions(fs_, area.record.catalogPath, additions);
  } else if (archive_) {
    archive_->TakeAdditions();  // ArchiveDesc 1 writes nothing
  }
  folder_ = {};
  scan_ = nullptr;
  return room;
}

}  // namespace

size_t CollectFiles(const SectionRecord& global, AreaTable& areas, FileTable& files,
                    FileSystem& fs) {
  return CollectFiles(global, areas, files, fs, ReadArchiveDescription);
}

size_t CollectFiles(const SectionRecord& global, AreaTable& areas, FileTable& files,
                    FileSystem& fs, const ArchiveReader& readArchive) {
  const size_t before = files.count();
  Console("Collecting files");
  Collector collector(global, files, fs, readArchive);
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
