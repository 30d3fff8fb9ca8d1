// JAM message bases as message areas.
//
// A base is the header file "<path>.jhr", the text file ".jdt", the index
// ".jdx" and the lastread file ".jlr", found in any letter case. The area opens
// the first three once and keeps them open for its lifetime, since closing any
// descriptor of the header file would drop the lock below; the lastread file
// must exist (other programs cannot open the base without it, and crashmail
// then creates the whole base anew) but is never opened.
//
// - Never created, never purged, packed, renumbered or trimmed; no file of the
//   base is created, renamed, removed or truncated, and no lastread record is
//   touched.
// - Not opened (the reason kept for the log): a missing file, a header file
//   shorter than its 1024-byte base header or without the signature, an index
//   that is not whole 8-byte records, a last message that does not lie whole
//   inside the files (a base cut short), or a lock another program keeps.
// - Numbers are JAM's own, 32-bit: the base number plus the index position (a
//   base number of 0 is read as 1, and no number runs past 0xFFFFFFFF).
//   A packed base may start far above 32767; its numbers are used as they are.
//   Holes (index records of all ones) and messages flagged deleted are passed
//   over silently. A message whose index record points outside the header
//   file, whose header has no signature, another revision than 1, another
//   number than its place gives (in a base numbered from 0, its position is
//   taken too, as writers that take that 0 literally number it), subfields
//   or a text outside the files, or a text stored encrypted, compressed or
//   escaped, is not opened, and the reason is kept for the log; nor marked.
// - A message as the robot sees it: jam_message.h (names and subject from
//   subfields, the first destination of several, addresses without a zone in
//   the zone of mail within one zone, the robot's date arrived taken from the
//   date processed, kludges from subfields and text).
// - Reading takes no lock (as other readers do) but checks every offset; a
//   message that does not check is read once more under the lock before it is
//   refused, since another program may be in the middle of writing it.
// - Every change is made under the exclusive record lock on byte 0 of the
//   header file that other JAM programs take, retried for a bounded time (the
//   library's BaseLockWait, about five seconds: crashmail waits ten, and
//   holds the lock for one message at a time); without it nothing is written.
// - Marking a request: READ and the date received (now, local seconds) in its
//   76-byte fixed header, rewritten in place, then the base header's
//   modification counter raised. Nothing else of the message changes.
// - A reply is appended as local private netmail: its text at the end of the
//   text file, its header and subfields at the end of the header file (both
//   flushed), its index record at the end of the index, then the base header
//   with the active count and the modification counter raised; Sync flushes
//   the index and the base header, before the robot marks the request. A
//   kill at any moment leaves a base every reader opens (bytes past the last
//   record are skipped by readers and followed by the next append), and a
//   power cut never leaves a numbered message without its bytes. Once the
//   index record is written the message counts as appended, even if the base
//   header could not be written after it (every reader counts by the index).
//   Reply links stay 0; every file stays below 2 GB.
// - A mark is not flushed (message_base.h).
#ifndef TESSARON_MSGBASE_JAM_JAM_BASE_H_
#define TESSARON_MSGBASE_JAM_JAM_BASE_H_

#include <memory>
#include <string>
#include <string_view>

#include "msgbase/message_base.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace tessaron {

// Opens the base at `path` (without extension); null when it cannot be
// opened, and then `failure` (when given) says why. `clock` gives the date a
// request is marked received.
std::unique_ptr<MessageArea> OpenJamArea(FileSystem& files, std::string_view path,
                                         const LibraryStartup& startup, const BaseLockWait& wait,
                                         Clock& clock, std::string* failure = nullptr);

}  // namespace tessaron

#endif  // TESSARON_MSGBASE_JAM_JAM_BASE_H_
