// Finishing a D or M command that an interrupted run began: the journal holds
// what the command was doing (robot_journal.h); the board shows how far it
// got. What is missing is done now, exactly once; what is done is left alone.
#include "base/checksum.h"
#include "base/text_helpers.h"
#include "mail/catalog_commands.h"
#include "mail/catalog_edit.h"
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

// The target catalog of an M with the lines added.
bool FinishTargetCatalog(const CommandIntent& intent, bool wasComplete, FileSystem& files,
                         CommandLog& log) {
  uint64_t now = kNoFile;
  if (!FileChecksum(files, intent.catalog, &now)) return false;
  if (now == intent.catalogAfter) {
    log.Touched(DirectoryPart(intent.catalog));
    return true;
  }
  if (now != intent.catalogBefore) {
    if (!wasComplete) ReportChanged(intent.catalog);
    return wasComplete;  // changed by another hand after the command was done
  }
  std::string content;
  bool missing = false;
  if (!ReadWholeFile(files, intent.catalog, &content, &missing) && !missing) return false;
  content += intent.lines;
  const std::string temporary = TemporaryName(intent.catalog);
  auto sink = files.OpenForWriting(temporary, WriteMode::kTruncate);
  bool written = sink && sink->Write(content.data(), content.size()) && sink->Sync();
  written = sink && sink->Close() && written && files.Rename(temporary, intent.catalog);
  if (!written) {
    (void)files.Remove(temporary);
    return false;
  }
  log.Touched(DirectoryPart(intent.catalog));
  return true;
}

}  // namespace

bool FinishCommand(const SectionRecord& section, const AreaTable& areas,
                   const CommandRecord& command, FileSystem& files, CommandLog& log) {
  const CommandIntent& intent = command.intent;
  // The temporary files the interrupted run left in the folders it worked in.
  RemoveLeftovers(files, DirectoryPart(intent.catalog));
  if (intent.letter == 'M') RemoveLeftovers(files, DirectoryPart(intent.target));
  // A command that stopped short said what it reached; nothing to finish.
  if (command.end && !command.end->complete) return command.end->result;
  const bool complete = command.end.has_value();
  const bool result = complete ? command.end->result : intent.result;
  if (intent.letter == 'M') {
    const bool done = FinishMove(intent, files, log) &&
                      FinishTargetCatalog(intent, complete, files, log);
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
