// Finishing a D or M command that an interrupted run began: the journal holds
// what the command was doing (robot_journal.h); the board shows how far it
// got. What is missing is done now, exactly once; what is done is left alone.
#include <optional>

#include "base/checksum.h"
#include "base/text_helpers.h"
#include "mail/catalog_commands.h"
#include "mail/catalog_edit.h"
#include "mail/catalog_move.h"
#include "platform/safe_files.h"
#include "runtime/console.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

void ReportChanged(const std::string& path) {
  Console("%s changed since an interrupted run began a command, left as it is\n", path.c_str());
  Log(1, "%s changed since an interrupted run began a command, left as it is", path.c_str());
}

bool SameContent(FileSystem& files, std::string_view a, std::string_view b) {
  std::string first, second;
  bool missing = false;
  return ReadWholeFile(files, a, &first, &missing) && ReadWholeFile(files, b, &second, &missing) &&
         first == second;
}

// The file of an M: at its target, gone from its source. False when it is
// neither where it was nor where it goes, or another file of its name stands
// in the target folder.
bool FinishMove(const CommandIntent& intent, FileSystem& files, CommandLog& log) {
  const bool inSource = Exists(intent.source, files);
  const bool inTarget = Exists(intent.target, files);
  if (inSource && !inTarget && !CopyAndDelete(intent.source, intent.target, files)) {
    Console("Failed to move %s\n",
            intent.source.substr(DirectoryPart(intent.source).size()).c_str());
    return false;
  }
  if (inSource && inTarget) {
    // A copy across file systems in place, its source not yet removed.
    if (!SameContent(files, intent.source, intent.target)) {
      ReportChanged(intent.target);
      return false;
    }
    if (!files.Remove(intent.source)) return false;
  }
  if (!inSource && !inTarget) {
    ReportChanged(intent.source);
    return false;
  }
  log.Touched(DirectoryPart(intent.source));
  log.Touched(DirectoryPart(intent.target));
  return true;
}

// Puts `bytes` in place of the catalog in one rename, as the M did.
bool ReplaceCatalog(FileSystem& files, const std::string& catalog, std::string_view bytes,
                    CommandLog& log) {
  const std::optional<CatalogReplacement> names = WriteCatalogReplacement(files, catalog, bytes);
  if (!names) return false;
  if (!files.Rename(names->temporary, names->catalog)) {
    (void)files.Remove(names->temporary);
    return false;
  }
  log.Touched(DirectoryPart(names->catalog));
  return true;
}

// A catalog of an M in the state the intent describes after it: when it is
// as it was before, `change` makes it so now. False when it could not be
// changed, or was changed by another hand before the command was done.
template <typename Change>
bool FinishCatalog(const std::string& catalog, uint64_t before, uint64_t after, bool wasComplete,
                   FileSystem& files, CommandLog& log, Change change) {
  uint64_t now = kNoFile;
  if (!FileChecksum(files, catalog, &now)) return false;
  if (now == after) {
    log.Touched(DirectoryPart(catalog));
    return true;
  }
  if (now != before) {
    if (!wasComplete) ReportChanged(catalog);
    return wasComplete;  // changed by another hand after the command was done
  }
  std::string content;
  bool missing = false;
  if (!ReadWholeFile(files, catalog, &content, &missing) && !missing) return false;
  return ReplaceCatalog(files, catalog, change(content), log);
}

// The target catalog of an M with the lines added, and the source catalog
// without them: the same content the command planned.
bool FinishCatalogs(const CommandIntent& intent, bool wasComplete, FileSystem& files,
                    CommandLog& log) {
  const bool target = FinishCatalog(
      intent.catalog, intent.catalogBefore, intent.catalogAfter, wasComplete, files, log,
      [&](const std::string& content) { return AddCatalogLines(content, intent.lines); });
  if (!target || intent.sourceCatalog.empty()) return target;
  const std::string_view fileName =
      std::string_view(intent.source).substr(DirectoryPart(intent.source).size());
  return FinishCatalog(
      intent.sourceCatalog, intent.sourceBefore, intent.sourceAfter, wasComplete, files, log,
      [&](const std::string& content) { return SplitCatalogLines(content, fileName).kept; });
}

}  // namespace

bool FinishCommand(const SectionRecord& section, const AreaTable& areas,
                   const CommandRecord& command, FileSystem& files, CommandLog& log) {
  const CommandIntent& intent = command.intent;
  // The temporary files the interrupted run left in the folders it worked in.
  RemoveLeftovers(files, DirectoryPart(intent.catalog));
  if (intent.letter == 'M') RemoveLeftovers(files, DirectoryPart(intent.target));
  if (!intent.sourceCatalog.empty()) RemoveLeftovers(files, DirectoryPart(intent.sourceCatalog));
  // A command that stopped short said what it reached; nothing to finish.
  if (command.end && !command.end->complete) return command.end->result;
  const bool complete = command.end.has_value();
  const bool result = complete ? command.end->result : intent.result;
  if (intent.letter == 'M') {
    const bool done = FinishMove(intent, files, log) && FinishCatalogs(intent, complete, files, log);
    return done && result;
  }
  uint64_t now = kNoFile;
  if (!FileChecksum(files, intent.catalog, &now)) return false;
  if (now == intent.catalogAfter && intent.catalogAfter != intent.catalogBefore) {
    log.Touched(DirectoryPart(intent.catalog));
    return result;
  }
  if (now == intent.catalogBefore) {
    // Not in place (or lost with a power cut): the command again, on the
    // catalog it was planned for, gives the same new catalog and backup.
    ReplyText unused;
    return DescribeFile(section, intent.line, areas, unused, files, log) != 0;
  }
  if (!complete) ReportChanged(intent.catalog);
  return complete && result;
}

}  // namespace tessaron
