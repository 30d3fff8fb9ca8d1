// The D command: replacing a file's catalog line. It touches only the catalog
// of the named area, its BAK sibling and a hidden temporary file.
//
// Planned before it changes anything: the new catalog is written and flushed
// under a temporary name, then the journal records the command with the
// checksums of the catalog before and after it (flushed), and only then does
// the new catalog take the old one's place, the old one becoming the backup.
#include <optional>

#include "base/checksum.h"
#include "base/compare.h"
#include "base/format_text.h"
#include "base/text_helpers.h"
#include "files/catalog_line.h"
#include "files/catalog_replacement.h"
#include "mail/catalog_commands.h"
#include "mail/catalog_edit.h"
#include "mail/command_words.h"
#include "platform/safe_files.h"
#include "runtime/console.h"

namespace tessaron {

namespace {

constexpr char kEndOfText = 0x1A;  // Ctrl-Z, where DOS programs stop reading a text

// Deviation (safety): a new description's control bytes become blanks; one
// holding ^Z (the end of a text file to DOS programs) is refused, and so is
// one that makes the line longer than a catalog reader's piece, whose rest
// would read as a line of its own: an entry that no D could remove.
// The catalog line `name` and `text` make, or none when it is refused.
std::optional<std::string> DescribedLine(std::string_view name, std::string_view text) {
  if (text.find(kEndOfText) != std::string_view::npos) return std::nullopt;
  std::string line = CatalogName(name) + " ";
  if (line.size() + text.size() > kCatalogPiece) return std::nullopt;
  for (const char c : text) line += IsControlByte(static_cast<unsigned char>(c)) ? ' ' : c;
  return line;
}

// Writes the catalog with every line of `fileName` replaced by `newLine` to
// `output`, flushed. The number of lines replaced, or -1 when the catalog
// could not be read or the file written.
long WriteDescribed(TextReader& catalog, TextWriter& output, std::string_view fileName,
                    std::string_view newLine) {
  long replaced = 0;
  bool replacing = false;  // the rest of a replaced long line is dropped too
  const bool read = ForEachCatalogPiece(catalog, [&](const std::string& piece, bool lineStart) {
    if (lineStart) replacing = EqualText(LineFileName(piece), fileName);
    if (!replacing) {
      output.Write(piece);
    } else if (lineStart) {
      // A name with a blank is written back in quotes, so that it reads back.
      output.WriteLine(newLine);
      ++replaced;
    }
  });
  const bool complete = read && output.Sync() && output.Close();
  return complete ? replaced : -1;
}

}  // namespace

// Deviation (mended fault): every write, the flush and the close are checked before
// the swap; a failed swap leaves the catalog as it was and the command fails.
int DescribeFile(const SectionRecord& section, std::string_view line, const AreaTable& areas,
                 ReplyText&, FileSystem& files, CommandLog& log) {
  std::string_view areaName, fileName, description;
  if (!SplitTwoWordsAndRest(line, &areaName, &fileName, &description)) return 0;
  const std::optional<std::string> newLine = DescribedLine(fileName, description);
  if (!newLine) return 0;
  const AreaEntry* area = FindArea(areas, areaName);
  if (!area) return 0;
  const std::string& catalogPath = area->record.catalogPath;
  // Deviation (safety): the catalog's folder is locked while the command
  // changes it: another configuration may share the catalog.
  const auto lock = log.LockFolders(files, {std::string(DirectoryPart(catalogPath))});
  if (!lock) return 0;

  RestoreCatalog(catalogPath, files);
  uint64_t before = kNoFile;
  TextReader catalog = OpenTextFile(files, catalogPath);
  if (!catalog.is_open() || !FileChecksum(files, catalogPath, &before)) {
    Console("Failed to open %s\n", catalogPath.c_str());
    LogAreaWhere(section, *area, "catalog", catalogPath, Access::kReadFile, files);
    return 0;
  }
  // The new catalog takes the catalog's spelling on disk (see
  // files/catalog_replacement.h).
  const std::optional<CatalogReplacement> names = PrepareCatalogReplacement(files, catalogPath);
  if (!names) return 0;
  const std::string& catalogName = names->catalog;
  const std::string& temporary = names->temporary;
  TextWriter output = CreateTextFile(files, temporary, WriteMode::kTruncate);
  if (!output.is_open()) {
    Console("Failed to open %s\n", temporary.c_str());
    LogAreaWhere(section, *area, "catalog", DirectoryPart(temporary), Access::kWriteFolder,
                 files);
    return 0;
  }
  const long replaced = WriteDescribed(catalog, output, fileName, *newLine);
  catalog = TextReader();
  uint64_t after = kNoFile;
  // A failed or an empty edit leaves the catalog as it was; a leftover
  // temporary file is never read.
  if (replaced <= 0 || !FileChecksum(files, temporary, &after)) {
    (void)files.Remove(temporary);
    return 0;
  }

  CommandIntent intent;
  intent.letter = 'D';
  intent.line = line;
  intent.catalog = catalogName;
  intent.catalogBefore = before;
  intent.catalogAfter = after;
  intent.result = true;
  if (!log.Begin(intent)) {
    (void)files.Remove(temporary);
    return 0;
  }
  // The folder is flushed once at the end of the scan (robot_scan.h).
  const bool swapped = PutCatalogInPlace(files, *names, FinalFlush::kByCaller);
  log.Touched(DirectoryPart(catalogName));
  log.End(swapped, swapped);
  return swapped ? 1 : 0;
}

}  // namespace tessaron
