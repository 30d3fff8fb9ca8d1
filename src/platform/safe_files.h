// Replacing and moving files so that a run killed at any instant (a time
// limit, a power cut) loses nothing.
//
// Rules kept by every operation here:
//  - a file's own name holds either its complete old or its complete new
//    content, never nothing and never a cut file;
//  - new content is written under a temporary name in the file's own folder,
//    flushed, and only then renamed into place; temporary names begin with "."
//    (scans never list them) and carry the process id, so two processes never
//    take each other's files, and the next run removes those of dead processes;
//  - the backup of a replaced file is made by a second name (a hard link) of
//    the old content before the new content takes the file's name, so the
//    backup never holds anything but complete old content.
// The steps go through FileSystem, so tests can stop a run between any two.
#ifndef TESSARON_PLATFORM_SAFE_FILES_H_
#define TESSARON_PLATFORM_SAFE_FILES_H_

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tessaron {

// The temporary name for new content of `path`: ".<name>.tessaron-<pid>.tmp"
// in the same folder.
std::string TemporaryName(std::string_view path);

// Removes from `folder` the temporary files of runs whose process has ended.
// Those that carry this process's id are kept (they may be in use); every
// operation here empties or removes such a file before it uses its name.
void RemoveLeftovers(FileSystem& files, std::string_view folder);

enum class ReplaceFault {
  kNone,
  kBackup,  // the backup could not be made (or not flushed); the file is unchanged
  kRename,  // the new content could not be put in place; the file is unchanged
};

// Whether ReplaceWithBackup flushes the folder once the new file is in place,
// or leaves that to the caller (who flushes each folder once for many files).
enum class FinalFlush { kNow, kByCaller };

// Puts the complete and flushed file `temporary` (in the folder of `path`) in
// place of `path`. The old content of `path`, when there is one, becomes
// `backup`, replacing any older backup in one step; the folder is flushed
// before the new content takes the file's name, so that a power cut never
// keeps the new file and loses the backup that holds the old content. On a
// fault the temporary file is removed and `path` keeps its old content.
ReplaceFault ReplaceWithBackup(FileSystem& files, std::string_view temporary,
                               std::string_view path, std::string_view backup,
                               FinalFlush last = FinalFlush::kNow);

// When `path` is missing and `backup` exists, puts the backup back under the
// file's own name (a missing file is never taken as empty). True when it did.
bool RestoreFromBackup(FileSystem& files, std::string_view path, std::string_view backup);

// Moves a file without ever replacing one: within one file system by a rename
// (nothing copied; the caller flushes the folders); across file systems by a
// flushed copy under a temporary name in the target folder, put in place only
// when the target name is free, the target folder flushed, and only then is
// the source removed (never the other way round). True when the
// file is now at `to` and gone from `from`; on false the source is untouched
// unless the copy was in place and only its removal failed (the file then
// exists in both places).
bool MoveFile(FileSystem& files, std::string_view from, std::string_view to);

}  // namespace tessaron

#endif  // TESSARON_PLATFORM_SAFE_FILES_H_
