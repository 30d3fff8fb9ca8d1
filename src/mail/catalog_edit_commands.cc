// The D command: replacing a file's catalog line. It touches only the named
// area's catalog, its BAK sibling and a hidden temporary file.
#include <optional>

#include "base/format_text.h"
#include "base/text_helpers.h"
#include "files/catalog_line.h"
#include "files/catalog_replacement.h"
#include "mail/catalog_commands.h"
#include "mail/catalog_edit.h"
#include "mail/command_words.h"
#include "platform/safe_files.h"
#include "runtime/console.h"
#include "runtime/run_log.h"
#include "textio/text_file.h"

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

}  // namespace

// Deviation (mended fault): every write, the flush and the close are checked before
// the swap; a failed swap puts the catalog back and the command fails.
int DescribeFile(const SectionRecord&, std::string_view line, const AreaTable& areas, ReplyText&,
                 FileSystem& files) {
  std::string_view areaName, fileName, description;
  if (!SplitTwoWordsAndRest(line, &areaName, &fileName, &description)) return 0;
  const std::optional<std::string> newLine = DescribedLine(fileName, description);
  if (!newLine) return 0;
  const AreaEntry* area = FindArea(areas, areaName);
  if (!area) return 0;
  const std::string& catalogPath = area->record.catalogPath;

  RestoreCatalog(catalogPath, files);
  TextReader catalog = OpenTextFile(files, catalogPath);
  if (!catalog.is_open()) {
    Console("Failed to open %s\n", catalogPath.c_str());
    return 0;
  }
  // The new catalog takes the catalog's spelling on disk (see
  // files/catalog_replacement.h).
  const std::optional<CatalogReplacement> names = PrepareCatalogReplacement(files, catalogPath);
  if (!names) return 0;
  const std::string& temporary = names->temporary;
  TextWriter output = CreateTextFile(files, temporary, WriteMode::kTruncate);
  if (!output.is_open()) {
    Console("Failed to open %s\n", temporary.c_str());
    return 0;
  }

  unsigned replaced = 0;
  bool replacing = false;  // the rest of a replaced long line is dropped too
  const bool read = ForEachCatalogPiece(catalog, [&](const std::string& piece, bool lineStart) {
    if (lineStart) replacing = EqualText(LineFileName(piece), fileName);
    if (!replacing) {
      output.Write(piece);
    } else if (lineStart) {
      // A name with a blank is written back in quotes, so that it reads back.
      output.WriteLine(*newLine);
      ++replaced;
    }
  });
  catalog = TextReader();

  // The catalog is swapped only for a complete, durable temporary file; on
  // any error the temporary file goes and the catalog stays as it was.
  const bool complete = read && output.Sync() && output.Close();
  if (!complete || replaced == 0) {
    (void)output.Close();  // already failed, or nothing to replace
    (void)files.Remove(temporary);  // a leftover temporary file is never read
    return 0;
  }
  return PutCatalogInPlace(files, *names) ? 1 : 0;
}

}  // namespace tessaron
