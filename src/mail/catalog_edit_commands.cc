// The commands that change the board's file areas: replacing a file's catalog
// line and moving a file between areas. They touch only the catalogs of the
// named areas, their BAK siblings and hidden temporary files, and files in the
// areas' download folders.
#include <optional>

#include "areas/disk_redir.h"
#include "base/format_text.h"
#include "base/text_helpers.h"
#include "files/catalog_line.h"
#include "files/catalog_replacement.h"
#include "mail/catalog_commands.h"
#include "mail/command_words.h"
#include "mail/move_rules.h"
#include "platform/safe_files.h"
#include "runtime/console.h"
#include "runtime/run_log.h"
#include "textio/text_file.h"

namespace tessaron {

namespace {

constexpr size_t kCatalogPiece = 2047;
constexpr char kEndOfText = 0x1A;  // Ctrl-Z, where DOS programs stop reading a text
// The move paths are built in rooms of 255 bytes, their NUL included.
constexpr size_t kMaxMovePath = 254;

// The arguments "area white-space file white-space rest". The file name may be
// given in double quotes, as in a catalog line, and may then hold blanks.
// False when either word is missing or the line ends right after it.
bool SplitTwoWordsAndRest(std::string_view line, std::string_view* first, std::string_view* second,
                          std::string_view* rest) {
  size_t pos = ArgumentStart(line);
  size_t end = SkipWord(line, pos);
  if (end == pos || end == line.size()) return false;
  *first = line.substr(pos, end - pos);
  pos = SkipWhiteSpace(line, end);
  size_t quotedEnd = 0;
  if (const auto quoted = QuotedCatalogName(line.substr(pos), &quotedEnd)) {
    *second = *quoted;
    end = pos + quotedEnd;
  } else {
    end = SkipWord(line, pos);
    *second = line.substr(pos, end - pos);
  }
  if (end == pos || end == line.size()) return false;
  *rest = line.substr(SkipWhiteSpace(line, end));
  return true;
}

// Deviation (safety): "." and ".." and an empty name are refused, and "/" counts as a separator.
// A name that stays in its directory: not empty, not "." or "..", and without
// a drive or directory part.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/:") == std::string_view::npos;
}

// The file name of a catalog line: the quoted name, or else the first word.
std::string_view LineFileName(std::string_view line) {
  return QuotedCatalogName(line).value_or(FirstWord(line));
}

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

// The folder of an area's files on this machine: its download path (which
// ends in a separator) after the section's DiskRedir, as the file collection
// maps it.
std::string DownloadFolder(const SectionRecord& section, const AreaEntry& area) {
  return ApplyDiskRedir(section.DiskRedir, area.record.downloadPath);
}

bool Exists(std::string_view path, FileSystem& files) {
  FileStatus status;
  return files.QueryFileStatus(path, &status);
}

// Deviation: a move that a killed run made but could not finish (the file is
// gone from the source folder and in the target folder, and the target
// catalog does not list it) is finished by appending the catalog lines, so
// that the request, answered again, does not leave the file unlisted.
bool MoveWasInterrupted(std::string_view sourcePath, std::string_view targetPath,
                        std::string_view targetCatalog, std::string_view fileName,
                        FileSystem& files) {
  if (Exists(sourcePath, files) || !Exists(targetPath, files)) return false;
  TextReader catalog = OpenTextFile(files, targetCatalog);
  bool listed = false;
  const bool read = !catalog.is_open() ||
                    ForEachCatalogPiece(catalog, [&](const std::string& piece, bool lineStart) {
                      if (lineStart && EqualText(FirstWord(piece), fileName)) listed = true;
                    });
  return read && !listed;
}

// The catalog lines that name `fileName` (each with its line end, the last
// one ended even when the catalog's last line is not) and their number.
// False on a read error.
bool LinesNaming(TextReader& catalog, std::string_view fileName, std::string* lines,
                 unsigned* count) {
  bool copying = false;
  bool lastEnded = true;
  const bool read = ForEachCatalogPiece(catalog, [&](const std::string& piece, bool lineStart) {
    if (lineStart) {
      copying = EqualText(LineFileName(piece), fileName);
      if (copying) ++*count;
    }
    if (!copying) return;
    lines->append(piece);
    lastEnded = piece.back() == '\n';
  });
  // A last catalog line without a line end still gets one, so that the next
  // line appended to the target catalog starts a line of its own.
  if (!lastEnded) lines->push_back('\n');
  return read;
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

int MoveAreaFile(const SectionRecord& section, std::string_view line, const AreaTable& areas,
                 ReplyText& reply, FileSystem& files, const ProtectedFiles& board) {
  std::string_view sourceName, fileName, targetName;
  if (!SplitTwoWordsAndRest(line, &sourceName, &fileName, &targetName)) return 0;
  if (!IsPlainFileName(fileName) || targetName.empty()) return 0;
  const AreaEntry* source = FindArea(areas, sourceName);
  const AreaEntry* target = FindArea(areas, targetName);
  if (!source || !target) return 0;
  const std::string& sourceCatalog = source->record.catalogPath;
  const std::string& targetCatalog = target->record.catalogPath;

  // Deviation: the file moves between the areas' download folders, the folders
  // LIST scans; the catalogs' folders differ for a catalog kept elsewhere, where
  // the file would not be found or would vanish from the lists.
  const std::string sourceFolder = DownloadFolder(section, *source);
  const std::string targetFolder = DownloadFolder(section, *target);
  const std::string sourcePath = sourceFolder + std::string(fileName);
  const std::string targetPath = targetFolder + std::string(fileName);
  // Paths that would not fit their rooms are refused before anything is touched.
  if (sourcePath.size() > kMaxMovePath || targetPath.size() > kMaxMovePath) return 0;

  // Deviation: the source catalog is read before the target catalog is
  // touched, so a move that cannot happen leaves no empty target catalog;
  // when both fail, the source catalog is the one reported.
  RestoreCatalog(sourceCatalog, files);
  RestoreCatalog(targetCatalog, files);
  TextReader catalog = OpenTextFile(files, sourceCatalog);
  std::string lines;
  unsigned named = 0;
  if (!catalog.is_open() || !LinesNaming(catalog, fileName, &lines, &named)) {
    Console("Failed to open %s\n", sourceCatalog.c_str());
    return 0;
  }
  const bool interrupted = MoveWasInterrupted(sourcePath, targetPath, targetCatalog, fileName, files);
  // Deviation (safety): only a regular file of the source area that its
  // catalog names, and no file the board runs on, is moved; all checked
  // before anything moves. It moved folders, catalogs and the configuration.
  if (interrupted && named == 0) return 0;
  const MoveRefusal refusal =
      interrupted ? MoveRefusal::kNone
                  : CheckMove(files, board, areas, sourceFolder, targetFolder, fileName, named);
  if (refusal != MoveRefusal::kNone) {
    Console("Not moved: %s %s\n", sourcePath.c_str(), RefusalText(refusal));
    Log(1, "Not moved: %s %s", sourcePath.c_str(), RefusalText(refusal));
    return 0;
  }
  TextWriter output = CreateTextFile(files, targetCatalog, WriteMode::kAppend);
  if (!output.is_open()) {
    Console("Failed to open %s\n", targetCatalog.c_str());
    return 0;
  }

  Console("Moving %s to %s\n", sourcePath.c_str(), targetPath.c_str());
  if (!interrupted && !CopyAndDelete(sourcePath, targetPath, files)) {
    Console("Failed to move %s\n", std::string(fileName).c_str());
    return 0;
  }
  // Deviation (safety): every move is logged, with the levels of both areas.
  Log(1, "Moved %s from %s (level %d) to %s (level %d)", std::string(fileName).c_str(),
      source->record.name.c_str(), source->record.privilege, target->record.name.c_str(),
      target->record.privilege);

  output.Write(lines);
  // The appended lines are flushed: the file is already in the target area.
  const bool synced = output.Sync();
  if (output.Close() && synced) return kCommandDone;
  // Deviation (mended fault): the reply says that the file moved; it said
  // "Command failed" for a move that was made.
  Console("Catalog %s not changed for the moved %s\n", targetCatalog.c_str(),
          std::string(fileName).c_str());
  Log(1, "Catalog %s not changed for the moved %s", targetCatalog.c_str(),
      std::string(fileName).c_str());
  reply.Append("Error: The file was moved, but its catalog lines were not\r");
  return kCommandPartlyDone;
}

// Deviation: within one file system the file is renamed (never over an
// existing file), not copied and deleted; across file systems the copy is
// made under a temporary name and flushed before it takes the target name,
// so a cut copy is never seen there (see MoveFile).
int CopyAndDelete(std::string_view source, std::string_view target, FileSystem& files) {
  return MoveFile(files, source, target) ? 1 : 0;
}

}  // namespace tessaron
