// The two open files of a Squish base and the steps that read and change them
// (see squish_base.h for the rules they keep). Used by squish_base.cc only;
// kept apart so that reading and writing stay in short files.
#ifndef TESSARON_MSGBASE_SQUISH_SQUISH_FILES_H_
#define TESSARON_MSGBASE_SQUISH_SQUISH_FILES_H_

#include <memory>
#include <string>
#include <string_view>

#include "msgbase/squish/squish_base.h"
#include "msgbase/squish/squish_format.h"
#include "platform/update_file.h"

namespace tessaron {

struct SquishFiles {
  std::unique_ptr<UpdateFile> data;   // .sqd
  std::unique_ptr<UpdateFile> index;  // .sqi
  BaseLockWait wait;

  // Takes the byte-0 lock of the data file, retrying as `wait` allows.
  bool Lock();
  void Unlock() { data->UnlockFirstByte(); }
  // Reads and checks the base header; `raw` receives its 256 bytes.
  bool ReadHeader(SquishBaseHeader* header, std::string* raw = nullptr);
  // How many messages can be read: the header's count, or fewer when the index
  // is shorter (damage; the missing ones cannot be found).
  bool ReadableCount(const SquishBaseHeader& header, uint32_t* count);
  bool ReadIndexRecord(uint32_t position, SquishIndexRecord* record);
};

// One message as read, with what a later rewrite needs to find it again.
struct SquishLoaded {
  MessageHeader header;
  std::string text;  // kludge lines removed
  std::string control;  // the control items but the addressing ones
  uint32_t uid = 0;  // from the index, which is the authority
  bool decoded = false;  // false: the frame is sound but the text is too long
};

// Reads message `number` (1-based) without the lock; false when the number is
// not in the base or its record or frame does not check.
bool LoadSquishMessage(SquishFiles& files, uint32_t number, const LibraryStartup& startup,
                       SquishLoaded* loaded);

// Appends a new message under the lock; false when nothing was published. The
// frame and the index record are flushed before the base header publishes
// them; the header itself is flushed by the next Sync of the files.
bool AppendSquishMessage(SquishFiles& files, const MessageHeader& header, std::string_view text,
                         std::string_view control, uint32_t* number);

// Rewrites the header of the message with unique id `uid` under the lock:
// only the fields in which `after` differs from `before`, and the read bit of
// its index record, which is written and flushed first (the header itself is
// not flushed, see message_base.h).
bool RewriteSquishHeader(SquishFiles& files, uint32_t uid, const MessageHeader& before,
                         const MessageHeader& after);

}  // namespace tessaron

#endif  // TESSARON_MSGBASE_SQUISH_SQUISH_FILES_H_
