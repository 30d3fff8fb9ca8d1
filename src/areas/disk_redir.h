// DiskRedir: prefix replacements that map the board's DOS paths onto this
// machine ("DiskRedir D:\BBS\ /srv/bbs/").
#ifndef TESSARON_AREAS_DISK_REDIR_H_
#define TESSARON_AREAS_DISK_REDIR_H_

#include <string>
#include <string_view>

#include "config/section_record.h"

namespace tessaron {

// Applies the first entry whose prefix word begins `path` (shared compare over
// the prefix's length): the prefix is replaced by the entry's replacement, the
// text after the white space behind the prefix word (it may hold blanks).
// Later entries are not tried. An entry without white space has an empty
// replacement: it strips its prefix, which makes board paths relative to the
// directory Tessaron runs in. Returns the path unchanged when nothing matches.
std::string ApplyDiskRedir(const TextList& redirections, std::string_view path);

}  // namespace tessaron

#endif  // TESSARON_AREAS_DISK_REDIR_H_
