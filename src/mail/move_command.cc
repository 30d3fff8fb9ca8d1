// The M command: moving a file from one area's download folder to another's,
// its catalog lines leaving the source catalog as they enter the target
// catalog (mail/catalog_move.h). It touches only the two download folders,
// the two catalogs, their BAK siblings and hidden temporary files.
//
// Both new catalogs are written and flushed under temporary names before the
// file moves; then the target catalog is put in place, then the source
// catalog. A run killed on the way leaves the file moved and its lines in one
// catalog or in both; the request, answered again, finishes the move.
#include <optional>

#include "base/compare.h"
#include "files/catalog_replacement.h"
#include "mail/catalog_commands.h"
#include "mail/catalog_edit.h"
#include "mail/catalog_move.h"
#include "mail/command_words.h"
#include "mail/move_rules.h"
#include "platform/safe_files.h"
#include "runtime/console.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

// True when both paths reach one file.
bool SameFile(FileSystem& files, std::string_view a, std::string_view b) {
  ObjectIdentity first, second;
  if (files.IdentifyObject(a, &first) && files.IdentifyObject(b, &second)) {
    return first.key == second.key;
  }
  return EqualText(files.ExistingName(a), files.ExistingName(b));
}

// The catalog's bytes; a missing catalog is empty when `mayBeMissing`.
// Says so on the console when it cannot be read.
std::optional<std::string> ReadCatalog(FileSystem& files, const std::string& path,
                                       bool mayBeMissing) {
  std::string bytes;
  bool missing = false;
  if (ReadWholeFile(files, path, &bytes, &missing) || (missing && mayBeMissing)) return bytes;
  Console("Failed to open %s\n", path.c_str());
  return std::nullopt;
}

// The new catalog `bytes` written and flushed under its temporary name, ready
// to be put in place; none (and no temporary file) when that failed.
std::optional<CatalogReplacement> WriteReplacement(FileSystem& files, const std::string& catalog,
                                                   std::string_view bytes) {
  std::optional<CatalogReplacement> names = PrepareCatalogReplacement(files, catalog);
  if (!names) return std::nullopt;
  auto sink = files.OpenForWriting(names->temporary, WriteMode::kTruncate);
  bool written = sink && sink->Write(bytes.data(), bytes.size()) && sink->Sync();
  written = sink && sink->Close() && written;
  if (written) return names;
  (void)files.Remove(names->temporary);
  Console("Failed to open %s\n", names->temporary.c_str());
  return std::nullopt;
}

// True when the split has a line of the catalog's `bytes` name the file.
bool Lists(std::string_view bytes, std::string_view fileName) {
  return SplitCatalogLines(bytes, fileName).count > 0;
}

}  // namespace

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
  const std::optional<std::string> sourceBytes = ReadCatalog(files, sourceCatalog, false);
  if (!sourceBytes) return 0;
  const CatalogSplit split = SplitCatalogLines(*sourceBytes, fileName);
  // A move a killed run left half done: the file is in the target folder and
  // gone from the source folder, and the source catalog still names it.
  const bool interrupted =
      split.count > 0 && !Exists(sourcePath, files) && Exists(targetPath, files);
  // Deviation (safety): only a regular file of the source area that its
  // catalog names, and no file the board runs on, is moved; all checked
  // before anything moves. It moved folders, catalogs and the configuration.
  const MoveRefusal refusal =
      interrupted ? CheckMove(files, board, areas, targetFolder, targetFolder, fileName, 1)
                  : CheckMove(files, board, areas, sourceFolder, targetFolder, fileName,
                              split.count);
  if (refusal != MoveRefusal::kNone) {
    Console("Not moved: %s %s\n", sourcePath.c_str(), RefusalText(refusal));
    Log(1, "Not moved: %s %s", sourcePath.c_str(), RefusalText(refusal));
    return 0;
  }

  // Deviation (mended fault): the lines leave the source catalog as they
  // enter the target catalog; they were copied, so that moving a file back
  // and forth doubled its lines each time. Two areas that share a catalog
  // keep it as it is.
  const bool oneCatalog = SameFile(files, sourceCatalog, targetCatalog);
  std::optional<CatalogReplacement> newTarget, newSource;
  if (!oneCatalog) {
    const std::optional<std::string> targetBytes = ReadCatalog(files, targetCatalog, true);
    if (!targetBytes) return 0;
    // A move finished but for the source catalog adds no second copy.
    const std::string lines = interrupted && Lists(*targetBytes, fileName) ? "" : split.lines;
    if (!lines.empty()) {
      newTarget = WriteReplacement(files, targetCatalog, AddCatalogLines(*targetBytes, lines));
      if (!newTarget) return 0;
    }
    newSource = WriteReplacement(files, sourceCatalog, split.kept);
    if (!newSource) {
      if (newTarget) (void)files.Remove(newTarget->temporary);
      return 0;
    }
  }

  Console("Moving %s to %s\n", sourcePath.c_str(), targetPath.c_str());
  if (!interrupted && !CopyAndDelete(sourcePath, targetPath, files)) {
    Console("Failed to move %s\n", std::string(fileName).c_str());
    if (newTarget) (void)files.Remove(newTarget->temporary);
    if (newSource) (void)files.Remove(newSource->temporary);
    return 0;
  }
  // Deviation (safety): every move is logged, with the levels of both areas.
  Log(1, "Moved %s from %s (level %d) to %s (level %d)", std::string(fileName).c_str(),
      source->record.name.c_str(), source->record.privilege, target->record.name.c_str(),
      target->record.privilege);
  if (oneCatalog) return kCommandDone;

  // Deviation (mended fault): the reply says what happened to a file that
  // moved; it said "Command failed" for a move that was made.
  if (newTarget && !PutCatalogInPlace(files, *newTarget)) {
    (void)files.Remove(newSource->temporary);
    Console("Catalog %s not changed for the moved %s\n", targetCatalog.c_str(),
            std::string(fileName).c_str());
    Log(1, "Catalog %s not changed for the moved %s", targetCatalog.c_str(),
        std::string(fileName).c_str());
    reply.Append("Error: The file was moved, but its catalog lines were not\r");
    return kCommandPartlyDone;
  }
  if (!PutCatalogInPlace(files, *newSource)) {
    Console("Catalog %s not changed for the moved %s\n", sourceCatalog.c_str(),
            std::string(fileName).c_str());
    Log(1, "Catalog %s not changed for the moved %s", sourceCatalog.c_str(),
        std::string(fileName).c_str());
    reply.Append("Error: The file was moved, but its lines stay in the source catalog too\r");
    return kCommandPartlyDone;
  }
  return kCommandDone;
}

// Deviation: within one file system the file is renamed (never over an
// existing file), not copied and deleted; across file systems the copy is
// made under a temporary name and flushed before it takes the target name,
// so a cut copy is never seen there (see MoveFile).
int CopyAndDelete(std::string_view source, std::string_view target, FileSystem& files) {
  return MoveFile(files, source, target) ? 1 : 0;
}

}  // namespace tessaron
