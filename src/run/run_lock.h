// One run at a time over a board.
//
// A run locks, after reading its configuration and before changing anything,
// the configuration file itself and the folders of what other configurations
// may share and this run's jobs change:
//   - always the configuration file (two runs of one configuration);
//   - POOL: the folder of every DescPool (the pool, its backup and temporary
//     files live there);
//   - SCAN: every MailScan folder (a netmail folder; for a "$" or "!" base, the
//     folder of its files; after the section's DiskRedir), and the folders of
//     the area file (AreaDat) and of every AreaScan list, through which the
//     catalogs that D and M change are found;
//   - LIST: the folder of every List section's list file; with ArchiveDesc 2,
//     which writes catalogs, also the folders of the area file and the
//     AreaScan lists, as SCAN does.
// The locks are advisory locks of the system on the existing files and folders
// (no lock file is made, none is left behind); the system drops them when the
// process ends, however it ends, so a killed run never blocks the next one.
// Reading is not locked: every file a run replaces is replaced in one rename,
// so a reader sees the old or the new content.
#ifndef TESSARON_RUN_RUN_LOCK_H_
#define TESSARON_RUN_RUN_LOCK_H_

#include <memory>
#include <string>
#include <vector>

#include "config/section_record.h"
#include "platform/file_system.h"
#include "run/command_line.h"

namespace tessaron {

// The files and folders a run over `sections` with `options` locks.
std::vector<std::string> RunLockPaths(const RunOptions& options, const SectionTable& sections);

// Takes the run's locks; null when another process holds one of them, which
// is then reported on the console and at log level 1. A path on a file system
// that takes no locks is reported the same way and left unlocked: the run goes
// on, since no other run can be told from such a file system.
std::unique_ptr<RunLock> TakeRunLock(const RunOptions& options, const SectionTable& sections,
                                     FileSystem& files);

}  // namespace tessaron

#endif  // TESSARON_RUN_RUN_LOCK_H_
