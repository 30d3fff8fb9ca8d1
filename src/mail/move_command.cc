// The M command: moving a file from one area's download folder to another's
// and adding its catalog lines to the target area's catalog. It touches only
// the two download folders, the target catalog and a hidden temporary file.
//
// Planned before it changes anything: the target catalog with the file's lines
// added is written and flushed under a temporary name, then the journal
// records the command (where the file is before and after, the target
// catalog's checksums before and after, the lines), flushed; only then is the
// file moved and the new target catalog put in place.
#include "base/checksum.h"
#include "base/compare.h"
#include "base/text_helpers.h"
#include "files/catalog_replacement.h"
#include "mail/catalog_commands.h"
#include "mail/catalog_edit.h"
#include "mail/command_words.h"
#include "platform/safe_files.h"
#include "runtime/console.h"

namespace tessaron {

namespace {

// The catalog lines that name `fileName`, as they are on disk (CR LF), the
// last one ended even when the catalog's last line is not. False on a read error.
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
    for (const char c : piece) {
      if (c == '\n') lines->push_back('\r');
      lines->push_back(c);
    }
    lastEnded = piece.back() == '\n';
  });
  // A last catalog line without a line end still gets one, so that the next
  // line added to the target catalog starts a line of its own.
  if (!lastEnded) lines->append("\r\n");
  return read;
}

// Writes `bytes` under `path`, flushed.
bool WriteFlushed(FileSystem& files, const std::string& path, std::string_view bytes) {
  auto sink = files.OpenForWriting(path, WriteMode::kTruncate);
  if (!sink) return false;
  const bool written = sink->Write(bytes.data(), bytes.size()) && sink->Sync();
  return sink->Close() && written;
}

}  // namespace

int MoveAreaFile(const SectionRecord& section, std::string_view line, const AreaTable& areas,
                 ReplyText&, FileSystem& files, CommandLog& log) {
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
  const std::string sourcePath = DownloadFolder(section, *source) + std::string(fileName);
  const std::string targetPath = DownloadFolder(section, *target) + std::string(fileName);
  // Paths that would not fit their rooms are refused before anything is touched.
  if (sourcePath.size() > kMaxMovePath || targetPath.size() > kMaxMovePath) return 0;
  // Deviation (safety): the folders the command changes are locked while it
  // does: another configuration may share them.
  const auto lock = log.LockFolders(
      files, {std::string(DirectoryPart(sourcePath)), std::string(DirectoryPart(targetPath)),
              std::string(DirectoryPart(targetCatalog))});
  if (!lock) return 0;

  // Deviation: the source catalog is read before the target catalog is
  // touched, so a move that cannot happen leaves no empty target catalog;
  // when both fail, the source catalog is the one reported.
  RestoreCatalog(sourceCatalog, files);
  RestoreCatalog(targetCatalog, files);
  TextReader catalog = OpenTextFile(files, sourceCatalog);
  std::string lines;
  unsigned count = 0;
  if (!catalog.is_open() || !LinesNaming(catalog, fileName, &lines, &count)) {
    Console("Failed to open %s\n", sourceCatalog.c_str());
    LogAreaWhere(section, *source, "catalog", sourceCatalog, Access::kReadFile, files);
    return 0;
  }
  // Deviation (safety): the target catalog is written whole with the lines
  // added, under a temporary name, and put in place by a rename (not appended
  // to in place), so that a power cut never leaves a cut line in it.
  const std::string catalogName = files.ExistingName(targetCatalog);
  std::string content;
  bool missing = false;
  if (!ReadWholeFile(files, catalogName, &content, &missing) && !missing) {
    Console("Failed to open %s\n", targetCatalog.c_str());
    LogAreaWhere(section, *target, "catalog", DirectoryPart(targetCatalog), Access::kWriteFolder,
                 files);
    return 0;
  }
  CommandIntent intent;
  intent.letter = 'M';
  intent.line = line;
  intent.catalog = catalogName;
  intent.catalogBefore = missing ? kNoFile : Checksum(content);
  intent.source = sourcePath;
  intent.target = targetPath;
  intent.lines = lines;
  intent.result = count > 0;
  content += lines;
  intent.catalogAfter = lines.empty() ? intent.catalogBefore : Checksum(content);
  const std::string temporary = TemporaryName(catalogName);
  if (!lines.empty()) {
    RemoveLeftovers(files, DirectoryPart(catalogName));
    if (!WriteFlushed(files, temporary, content)) {
      (void)files.Remove(temporary);
      Console("Failed to open %s\n", targetCatalog.c_str());
      return 0;
    }
  }
  if (!log.Begin(intent)) {
    (void)files.Remove(temporary);
    return 0;
  }

  Console("Moving %s to %s\n", sourcePath.c_str(), targetPath.c_str());
  if (!CopyAndDelete(sourcePath, targetPath, files)) {
    Console("Failed to move %s\n", std::string(fileName).c_str());
    if (!files.CheckAccess(sourcePath, Access::kReadFile)) {
      LogAreaWhere(section, *source, "file", sourcePath, Access::kReadFile, files);
    } else {
      LogAreaWhere(section, *target, "download folder", DownloadFolder(section, *target),
                   Access::kWriteFolder, files);
    }
    (void)files.Remove(temporary);
    log.End(false, false);
    return 0;
  }
  log.Touched(DirectoryPart(sourcePath));
  log.Touched(DirectoryPart(targetPath));
  bool listed = true;
  if (!lines.empty()) {
    listed = static_cast<bool>(files.Rename(temporary, catalogName));
    if (!listed) (void)files.Remove(temporary);
    log.Touched(DirectoryPart(catalogName));
  }
  // A file that was moved although no catalog line names it fails the
  // command; the file stays moved.
  log.End(listed, listed && intent.result);
  return listed && intent.result ? 1 : 0;
}

// Deviation: within one file system the file is renamed (never over an
// existing file), not copied and deleted; across file systems the copy is
// made under a temporary name and flushed before it takes the target name,
// so a cut copy is never seen there (see MoveFile).
int CopyAndDelete(std::string_view source, std::string_view target, FileSystem& files) {
  return MoveFile(files, source, target) ? 1 : 0;
}

}  // namespace tessaron
