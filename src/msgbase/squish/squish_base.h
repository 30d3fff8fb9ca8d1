// Squish message bases (message-area type 2) as message areas.
//
// A base is the data file "<path>.sqd" and the index "<path>.sqi" (any letter
// case); the lastread file ".sql" is never touched. The area opens both files
// once and keeps them open for its lifetime, since closing any descriptor of
// the data file would drop the lock below.
//
// - Never created: a missing, damaged or unlockable base is not opened.
// - Message n is index record n - 1; numbers run from 1 to the base header's
//   message count with no gaps. The count is read anew whenever it is asked.
// - Reading takes no lock (as other readers do) but checks every offset,
//   signature and length; a message that does not check is read once more
//   under the lock before it is refused.
// - Every change is made under the exclusive record lock on byte 0 of the
//   data file that other FidoNet programs take, retried for a bounded time;
//   a base that stays locked is not written.
// - A request is marked by rewriting its header in place, after the read bit
//   of its index record (flushed, so that the two never disagree for good),
//   after finding it again by its unique id under the lock, since another
//   program may have renumbered the base.
// - A new message is appended at the logical end of the data: the frame first,
//   then the link from the previous frame (both flushed), the index record
//   (flushed), and the base header last, so that a crash or a power cut at any
//   step leaves the base as it was; the header is flushed by Sync. Free frames
//   are never reused, and the base is never trimmed to its message limit:
//   deleting old netmail could delete requests not yet answered.
#ifndef TESSARON_MSGBASE_SQUISH_SQUISH_BASE_H_
#define TESSARON_MSGBASE_SQUISH_SQUISH_BASE_H_

#include <memory>
#include <string_view>

#include "msgbase/message_base.h"
#include "platform/file_system.h"

namespace tessaron {

// Opens the base at `path` (without extension); null when it cannot be opened.
std::unique_ptr<MessageArea> OpenSquishArea(FileSystem& files, std::string_view path,
                                            const LibraryStartup& startup,
                                            const BaseLockWait& wait = {});

}  // namespace tessaron

#endif  // TESSARON_MSGBASE_SQUISH_SQUISH_BASE_H_
