#include "pool/pool_update.h"

#include <algorithm>
#include <cstdio>

#include "base/compare.h"
#include "base/text_helpers.h"
#include "config/keyword_table.h"
#include "files/description_pool.h"
#include "platform/safe_files.h"
#include "pool/foreign_list.h"
#include "pool/pool_merge.h"
#include "runtime/console.h"
#include "runtime/diagnostics.h"
#include "runtime/run_log.h"
#include "textio/text_lines.h"

namespace tessaron {

namespace {

// A note line: a tab, the date as DD.MM.YY, a blank, the node text.
std::string PoolNoteText(PackedDate noteDate, std::string_view node) {
  char date[16];
  std::snprintf(date, sizeof date, "\t%02u.%02u.%02u ", DayOf(noteDate), MonthOf(noteDate),
                YearOf(noteDate) % 100);
  return date + std::string(node) + "\n";
}

std::vector<std::string> SplitTemplate(std::string_view text) {
  std::vector<std::string> items;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = text.find_first_not_of(" \t\r\n", pos);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
    items.emplace_back(text.substr(start, end - start));
    pos = end;
  }
  return items;
}

enum class MergeFault { kNoName, kBackup, kSameFile, kCreate, kRead, kWrite, kReplace };

// Says on the console (completing the section's line) and in the log why the
// pool was not updated; the log also gets the DescPool line and the system's
// reason, when there is one.
void ReportFault(MergeFault fault, const std::string& pool, const std::string& backup,
                 const SectionRecord& section, std::string_view reason = {}) {
  const char* p = pool.c_str();
  const char* b = backup.c_str();
  switch (fault) {
    case MergeFault::kNoName:
      Console(" no DescPool named, pool not updated");
      Log(1, "No DescPool named, pool not updated");
      break;
    case MergeFault::kBackup:
      Console(" cannot rename %s to %s, pool not updated", p, b);
      Log(1, "Failed to rename pool %s to %s, pool not updated", p, b);
      break;
    case MergeFault::kSameFile:
      Console(" pool %s would be its own backup, pool not updated", p);
      Log(1, "Pool %s would be its own backup, pool not updated", p);
      break;
    case MergeFault::kCreate:
      Console(" cannot create %s, pool not updated", p);
      Log(1, "Failed to create pool %s, pool not updated", p);
      break;
    case MergeFault::kRead:
      Console(" reading old pool %s failed, pool not updated", p);
      Log(1, "Failed to read old pool %s, pool not updated", p);
      break;
    case MergeFault::kWrite:
      Console(" writing %s failed, pool not updated", p);
      Log(1, "Failed to write pool %s, pool not updated", p);
      break;
    case MergeFault::kReplace:
      Console(" cannot put the new %s in place, pool not updated", p);
      Log(1, "Failed to put the new pool %s in place, pool not updated", p);
      break;
  }
  LogWhere(1, PlaceOf(section, LineOf(section, &SectionRecord::DescPool)), "DescPool", reason);
}

}  // namespace

void WritePoolNote(TextWriter& pool, PackedDate noteDate, std::string_view node) {
  pool.Write(PoolNoteText(noteDate, node));
}

bool RestorePool(std::string_view poolPath, FileSystem& files) {
  const std::string pool = files.ExistingName(poolPath);
  const std::string backup = files.ExistingName(ReplaceExtension(pool, "BAK"));
  if (pool.empty() || EqualText(pool, backup) || !RestoreFromBackup(files, pool, backup)) {
    return false;
  }
  Console("Pool %s was missing, restored from %s\n", pool.c_str(), backup.c_str());
  Log(1, "Pool %s was missing, restored from %s", pool.c_str(), backup.c_str());
  return true;
}

// Deviation (mended fault): every write, the flush and the close are checked;
// an empty DescPool and a pool that would be its own backup are refused. The
// merge is written to a temporary file and swapped in once it is complete and
// on the disk, the old pool becoming the backup by a second name; deleting the
// backup and renaming the pool first, as the old order did, left no pool (or a
// cut one) when the run was killed between the steps.
bool MergePool(const SectionRecord& section, std::string_view poolPath,
               const std::vector<std::string>& sortedEntries, PackedDate noteDate,
               FileSystem& files) {
  // The backup's name, and the new pool's, follow the pool's spelling on disk.
  std::string pool = files.ExistingName(poolPath);
  std::string backup = ReplaceExtension(pool, "BAK");
  if (pool.empty()) {
    // A section may empty its DescPool; ".BAK" is no backup of anything.
    ReportFault(MergeFault::kNoName, pool, backup, section);
    return false;
  }
  if (EqualText(pool, backup)) {
    // Replacing "the backup" would replace the pool itself.
    ReportFault(MergeFault::kSameFile, pool, backup, section);
    return false;
  }
  // A pool that exists only as its backup is never taken as empty.
  if (RestorePool(pool, files)) pool = files.ExistingName(pool);
  backup = files.ExistingName(backup);
  RemoveLeftovers(files, DirectoryPart(pool));

  FileStatus status;
  const bool hadPool = files.QueryFileStatus(pool, &status);
  const std::string temporary = TemporaryName(pool);
  MergeFault fault = MergeFault::kWrite;
  std::string reason;  // the system's, where it gives one
  bool merged = false;
  // The temporary name is this process's own: a file under it can only be a
  // leftover of a killed run that had the same process id, and is emptied.
  TextWriter out = CreateTextFile(files, temporary, WriteMode::kTruncate);
  if (!out.is_open()) {
    fault = MergeFault::kCreate;
    reason = files.CheckAccess(DirectoryPart(pool), Access::kWriteFolder).reason();
  } else {
    const std::string_view node = TextOf(section.DescNode);
    const std::string note = PoolNoteText(noteDate, node);
    PoolMerge merge(node, std::string_view(note).substr(0, note.size() - 1), sortedEntries, out);
    bool readable = true;
    if (hadPool) {
      WholeText old;
      if (old.Open(files, pool)) merge.MergeOldPool(old.bytes());
      readable = old.is_open() && !old.failed();
    }
    if (!readable) {
      fault = MergeFault::kRead;
      reason = files.CheckAccess(pool, Access::kReadFile).reason();
    } else {
      merge.WriteRest();
      // The new pool counts only once all of it is on the disk.
      const FileResult synced = out.Sync();
      const FileResult closed = out.Close();
      merged = synced && closed;
      if (!merged) reason = (!synced ? synced : closed).reason();
    }
  }
  if (merged) {
    switch (ReplaceWithBackup(files, temporary, pool, backup)) {
      case ReplaceFault::kNone: return true;
      case ReplaceFault::kBackup: fault = MergeFault::kBackup; break;
      case ReplaceFault::kRename: fault = MergeFault::kReplace; break;
    }
  }
  // The pool was never touched; only the temporary file goes.
  (void)out.Close();
  (void)files.Remove(temporary);
  ReportFault(fault, pool, backup, section, reason);
  return false;
}

void ScanForeignList(const SectionRecord& section, FileSystem& files) {
  if (!HasText(section.name)) {
    Console("Name of DescScan missing, skipped.\n");
    return;
  }
  const char* name = section.name->c_str();
  Console("Scanning %s", name);

  FileStatus status;
  const LinePlace place = PlaceOf(section, section.line);
  if (const FileResult found = files.QueryFileStatus(*section.name, &status); !found) {
    Log(1, "Filelist %s not found", name);
    LogWhere(1, place, "DescScan", found.reason());
    Console(": File not found, skipped.\n");
    return;
  }

  const std::string* lineTemplate = FirstTemplate(section);
  const std::vector<std::string> items =
      lineTemplate ? SplitTemplate(*lineTemplate) : std::vector<std::string>();
  if (items.empty()) {
    Console(": FileLine missing or empty, skipped.\n");
    Log(1, "FileLine %s contains no valid items", lineTemplate ? lineTemplate->c_str() : "");
    return;
  }

  PoolEntryTable table;
  {
    WholeText list;
    if (!list.Open(files, *section.name)) {
      Console(": Failed to open %s, skipped!\n", name);
      Log(1, "Failed to open %s, skipped", name);
      LogWhere(1, place, "DescScan", files.CheckAccess(*section.name, Access::kReadFile).reason());
      return;
    }
    Log(2, "Scanning %s", name);
    // A read error ends the list there, as it ends any text file read.
    ParseForeignList(section, list.bytes(), items, &table);
  }
  const unsigned count = static_cast<unsigned>(table.entries.size());
  Log(3, "Found %u entries in %s", count, name);

  if (count == 0) {
    Console(": No descriptions found.\n");
    return;
  }
  Console(": Found %u descriptions, merging...", count);
  SortOneEntryPerName(&table);
  MergePool(section, TextOf(section.DescPool), table.entries, status.writeDate, files);
  Console("\n");
}

}  // namespace tessaron
