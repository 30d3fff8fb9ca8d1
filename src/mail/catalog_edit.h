// What the D and M commands (and the finishing of a command an interrupted
// run began) share: their arguments, the paths they work on, reading a
// catalog, and the checksum of a file's content by which the journal tells
// a catalog before a command from the catalog after it.
#ifndef TESSARON_MAIL_CATALOG_EDIT_H_
#define TESSARON_MAIL_CATALOG_EDIT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "areas/area_table.h"
#include "config/section_record.h"
#include "files/catalog_replacement.h"
#include "platform/file_system.h"
#include "textio/text_file.h"

namespace tessaron {

constexpr size_t kCatalogPiece = 2047;
// The move paths are built in rooms of 255 bytes, their NUL included.
constexpr size_t kMaxMovePath = 254;

// The arguments "area white-space file white-space rest". The file name may be
// given in double quotes, as in a catalog line, and may then hold blanks.
// False when either word is missing or the line ends right after it.
bool SplitTwoWordsAndRest(std::string_view line, std::string_view* first, std::string_view* second,
                          std::string_view* rest);

// A name that stays in its directory: not empty, not "." or "..", and without
// a drive or directory part.
bool IsPlainFileName(std::string_view name);

// The file name of a catalog line: the quoted name, or else the first word.
std::string_view LineFileName(std::string_view line);

// The folder of an area's files on this machine: its download path (which
// ends in a separator) after the section's DiskRedir, as the file collection
// maps it.
std::string DownloadFolder(const SectionRecord& section, const AreaEntry& area);

bool Exists(std::string_view path, FileSystem& files);

// After "Failed to open" or "Failed to move": the line that named the area's
// source (its AreaDat or AreaScan line) and why `path` cannot be used as
// `access` asks, in the log.
void LogAreaWhere(const SectionRecord& section, const AreaEntry& area, std::string_view what,
                  std::string_view path, Access access, FileSystem& files);

// Reads the catalog piece by piece and hands every piece to `copy` with
// whether it begins a line (the rest of a long line is never taken for a line
// of its own). False on a read error.
template <typename Copy>
bool ForEachCatalogPiece(TextReader& catalog, Copy copy) {
  std::string piece;
  bool lineStart = true;
  while (catalog.ReadLine(kCatalogPiece, &piece)) {
    copy(piece, lineStart);
    lineStart = piece.back() == '\n';
  }
  return !catalog.failed();
}

// A catalog's new content `bytes` written and flushed under its temporary
// name (files/catalog_replacement.h), ready to be put in place; none (and no
// temporary file) when that failed, said on the console.
std::optional<CatalogReplacement> WriteCatalogReplacement(FileSystem& files,
                                                          const std::string& catalog,
                                                          std::string_view bytes);

// The checksum of a file's bytes; kNoFile for a file that is not there.
constexpr uint64_t kNoFile = 0;
// False when the file is there but cannot be read.
bool FileChecksum(FileSystem& files, std::string_view path, uint64_t* checksum);
// Reads a whole file; false when it cannot be read (`missing` set when it is not there).
bool ReadWholeFile(FileSystem& files, std::string_view path, std::string* bytes, bool* missing);

}  // namespace tessaron

#endif  // TESSARON_MAIL_CATALOG_EDIT_H_
