/*
 * Works out which files and folders a run must hold exclusively, from the run options and the
 * section table, and asks the file system to lock them all in one call. Paths that the file system
 * cannot lock are reported and left unlocked while the run goes on. A path held by another process
 * makes the lock fail, and that holder is reported so the caller can stop.
 */
#include "run/run_lock.h"

#include "base/text_helpers.h"
#include "mail/request_scan.h"
#include "msgbase/message_bases.h"
#include "platform/safe_files.h"
#include "runtime/console.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

// Adds the folder part of a named file, so "BBS\\FAREA.DAT" adds "BBS\\"; an unset (empty) name
// adds nothing.
void AddFolderOf(std::string_view path, std::vector<std::string>* paths) {
  if (!path.empty()) paths->emplace_back(DirectoryPart(path));
}

}  // namespace

std::vector<std::string> RunLockPaths(const RunOptions& options, const SectionTable& sections) {
  std::vector<std::string> paths{options.configFile};
  // Entry 0 is the global section, so the table must not be empty; the loop below starts at 1 for
  // that reason.
  const SectionRecord& global = sections.front();
  // The catalogs are changed by SCAN's D and M, and by LIST with ArchiveDesc 2.
  const bool catalogs = options.scan || (options.list && global.ArchiveDesc >= 2);
  if (options.pool) AddFolderOf(TextOf(global.DescPool), &paths);
  if (catalogs) AddFolderOf(TextOf(global.AreaDat), &paths);
  for (size_t i = 1; i < sections.size(); ++i) {
    const SectionRecord& section = sections[i];
    const std::string_view name = TextOf(section.name);
    if (options.pool && section.type == SectionType::kDescScan) {
      AddFolderOf(TextOf(section.DescPool), &paths);
    }
    if (catalogs && section.type == SectionType::kAreaScan) AddFolderOf(name, &paths);
    if (options.list && section.type == SectionType::kList) AddFolderOf(name, &paths);
    // A MailScan without a name is skipped; otherwise the lock goes on the folder of its message
    // base, so "$SQUISH\\NET" locks "SQUISH\\".
    if (options.scan && section.type == SectionType::kMailScan && !name.empty()) {
      const MailArea area = MailAreaOf(section);
      paths.push_back(MessageAreaFolder(area.type, area.path));
    }
  }
  return paths;
}

std::unique_ptr<RunLock> TakeRunLock(const RunOptions& options, const SectionTable& sections,
                                     FileSystem& files) {
  LockConflict conflict;
  auto lock = files.LockExclusive(RunLockPaths(options, sections), &conflict);
  for (const auto& [path, error] : conflict.unlockable) {
    const char* reason = FileResult::Failed(error).reason();
    Console("Cannot lock %s (%s); runs over it are not kept apart\n", path.c_str(), reason);
    Log(1, "Cannot lock %s (%s); runs over it are not kept apart", path.c_str(), reason);
  }
  if (lock) return lock;
  // When the conflicting path is unknown, the configuration file is named instead. A holder of 0
  // means the process is unknown, and the message then leaves out the process id.
  const std::string& path = conflict.path.empty() ? options.configFile : conflict.path;
  const char* shown = path.empty() ? "." : path.c_str();
  if (conflict.holder != 0) {
    Console("Another run (process %ld) is using %s, nothing done\n", conflict.holder, shown);
    Log(1, "Another run (process %ld) is using %s, nothing done", conflict.holder, shown);
  } else {
    Console("Another run is using %s, nothing done\n", shown);
    Log(1, "Another run is using %s, nothing done", shown);
  }
  return nullptr;
}

}  // namespace tessaron
