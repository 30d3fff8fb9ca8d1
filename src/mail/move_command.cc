// The M command: moving a file from one area's download folder to another's,
// its catalog lines leaving the source catalog as they enter the target
// catalog (mail/catalog_move.h). It touches only the two download folders,
// the two catalogs and hidden temporary files.
//
// Planned before it changes anything: both new catalogs are written and
// flushed under temporary names, then the journal records the command (where
// the file is before and after, each catalog's checksums before and after,
// the lines), flushed; only then does the file move, and the target catalog,
// then the source catalog, take their new content, each in one rename. An interrupted move is
// finished from the journal (finish_command.cc).
#include <optional>

#include "base/checksum.h"
#include "base/compare.h"
#include "base/text_helpers.h"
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
                                       bool mayBeMissing, bool* missing) {
  std::string bytes;
  if (ReadWholeFile(files, path, &bytes, missing) || (*missing && mayBeMissing)) return bytes;
  Console("Failed to open %s\n", path.c_str());
  return std::nullopt;
}

// Removes the temporary files of replacements not put in place.
void Discard(FileSystem& files, const std::optional<CatalogReplacement>& a,
             const std::optional<CatalogReplacement>& b) {
  if (a) (void)files.Remove(a->temporary);
  if (b) (void)files.Remove(b->temporary);
}

// Renames a written replacement over its catalog; on failure it is removed.
bool PutInPlace(FileSystem& files, const CatalogReplacement& names) {
  if (files.Rename(names.temporary, names.catalog)) return true;
  (void)files.Remove(names.temporary);
  return false;
}

void ReportCatalogNotChanged(const std::string& catalog, std::string_view fileName) {
  Console("Catalog %s not changed for the moved %s\n", catalog.c_str(),
          std::string(fileName).c_str());
  Log(1, "Catalog %s not changed for the moved %s", catalog.c_str(),
      std::string(fileName).c_str());
}

}  // namespace

std::optional<CatalogReplacement> WriteCatalogReplacement(FileSystem& files,
                                                          const std::string& catalog,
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

int MoveAreaFile(const SectionRecord& section, std::string_view line, const AreaTable& areas,
                 ReplyText& reply, FileSystem& files, CommandLog& log,
                 const ProtectedFiles& board) {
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
  // Deviation (safety): the folders the command changes are locked while it
  // does: another configuration may share them.
  const auto lock = log.LockFolders(
      files, {std::string(DirectoryPart(sourcePath)), std::string(DirectoryPart(targetPath)),
              std::string(DirectoryPart(sourceCatalog)),
              std::string(DirectoryPart(targetCatalog))});
  if (!lock) return 0;

  // Deviation: the source catalog is read before the target catalog is
  // touched, so a move that cannot happen leaves no empty target catalog;
  // when both fail, the source catalog is the one reported.
  RestoreCatalog(sourceCatalog, files);
  RestoreCatalog(targetCatalog, files);
  bool missing = false;
  const std::optional<std::string> sourceBytes =
      ReadCatalog(files, sourceCatalog, false, &missing);
  if (!sourceBytes) {
    LogAreaWhere(section, *source, "catalog", sourceCatalog, Access::kReadFile, files);
    return 0;
  }
  const CatalogSplit split = SplitCatalogLines(*sourceBytes, fileName);
  // Deviation (safety): only a regular file of the source area that its
  // catalog names, and no file the board runs on, is moved; all checked
  // before anything moves. It moved folders, catalogs and the configuration.
  const MoveRefusal refusal =
      CheckMove(files, board, areas, sourceFolder, targetFolder, fileName, split.count);
  if (refusal != MoveRefusal::kNone) {
    Console("Not moved: %s %s\n", sourcePath.c_str(), RefusalText(refusal));
    Log(1, "Not moved: %s %s", sourcePath.c_str(), RefusalText(refusal));
    return 0;
  }

  // Deviation (mended fault): the lines leave the source catalog as they
  // enter the target catalog; they were copied, so that moving a file back
  // and forth doubled its lines each time. Two areas that share a catalog
  // keep it as it is.
  const std::string targetOnDisk = files.ExistingName(targetCatalog);
  const std::optional<std::string> targetBytes =
      ReadCatalog(files, targetOnDisk, true, &missing);
  if (!targetBytes) {
    LogAreaWhere(section, *target, "catalog", targetOnDisk, Access::kReadFile, files);
    return 0;
  }
  CommandIntent intent;
  intent.letter = 'M';
  intent.line = line;
  intent.catalog = targetOnDisk;
  intent.catalogBefore = missing ? kNoFile : Checksum(*targetBytes);
  intent.catalogAfter = intent.catalogBefore;
  intent.source = sourcePath;
  intent.target = targetPath;
  intent.result = true;
  std::optional<CatalogReplacement> newTarget, newSource;
  if (!SameFile(files, sourceCatalog, targetCatalog)) {
    const std::string added = AddCatalogLines(*targetBytes, split.lines);
    newTarget = WriteCatalogReplacement(files, targetOnDisk, added);
    if (newTarget) newSource = WriteCatalogReplacement(files, sourceCatalog, split.kept);
    if (!newTarget || !newSource) {
      Discard(files, newTarget, newSource);
      return 0;
    }
    intent.lines = split.lines;
    intent.catalogAfter = Checksum(added);
    intent.sourceCatalog = newSource->catalog;
    intent.sourceBefore = Checksum(*sourceBytes);
    intent.sourceAfter = Checksum(split.kept);
  }
  if (!log.Begin(intent)) {
    Discard(files, newTarget, newSource);
    return 0;
  }

  Console("Moving %s to %s\n", sourcePath.c_str(), targetPath.c_str());
  if (!CopyAndDelete(sourcePath, targetPath, files)) {
    Console("Failed to move %s\n", std::string(fileName).c_str());
    if (!files.CheckAccess(sourcePath, Access::kReadFile)) {
      LogAreaWhere(section, *source, "file", sourcePath, Access::kReadFile, files);
    } else {
      LogAreaWhere(section, *target, "download folder", targetFolder, Access::kWriteFolder, files);
    }
    Discard(files, newTarget, newSource);
    log.End(false, false);
    return 0;
  }
  log.Touched(DirectoryPart(sourcePath));
  log.Touched(DirectoryPart(targetPath));
  // Deviation (safety): every move is logged, with the levels of both areas.
  Log(1, "Moved %s from %s (level %d) to %s (level %d)", std::string(fileName).c_str(),
      source->record.name.c_str(), source->record.privilege, target->record.name.c_str(),
      target->record.privilege);
  if (!newTarget) {
    log.End(true, true);
    return kCommandDone;
  }

  // Each new catalog takes its catalog's name in one rename (no backup: the
  // journal knows both contents); the folders are flushed once at the end of
  // the scan (robot_scan.h).
  // Deviation (mended fault): the reply says what happened to a file that
  // moved; it said "Command failed" for a move that was made.
  const bool listed = PutInPlace(files, *newTarget);
  log.Touched(DirectoryPart(newTarget->catalog));
  if (!listed) {
    Discard(files, newSource, std::nullopt);
    ReportCatalogNotChanged(targetCatalog, fileName);
    reply.Append("Error: The file was moved, but its catalog lines were not\r");
    log.End(false, false);
    return kCommandPartlyDone;
  }
  const bool unlisted = PutInPlace(files, *newSource);
  log.Touched(DirectoryPart(newSource->catalog));
  log.End(unlisted, unlisted);
  if (!unlisted) {
    ReportCatalogNotChanged(sourceCatalog, fileName);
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
