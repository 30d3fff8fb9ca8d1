// The three open files of a JAM base and the steps that read and change them
// (see jam_base.h for the rules they keep). Used by the JAM area only; kept
// apart so that reading and writing stay in short files.
#ifndef TESSARON_MSGBASE_JAM_JAM_FILES_H_
#define TESSARON_MSGBASE_JAM_JAM_FILES_H_

#include <memory>
#include <string>
#include <string_view>

#include "msgbase/jam/jam_base.h"
#include "msgbase/jam/jam_format.h"
#include "msgbase/jam/jam_message.h"
#include "platform/update_file.h"

namespace tessaron {

struct JamFiles {
  std::string stem;                     // the base's path as configured, for reports
  std::unique_ptr<UpdateFile> headers;  // .jhr
  std::unique_ptr<UpdateFile> texts;    // .jdt
  std::unique_ptr<UpdateFile> index;    // .jdx
  BaseLockWait wait;
  // Why the last step that failed failed, for the log; the first reason of a
  // step wins, since later ones are its consequences.
  std::string failure;

  // Takes the byte-0 lock of the header file, retrying as `wait` allows.
  bool Lock();
  void Unlock() { headers->UnlockFirstByte(); }
  // Notes why a step failed (unless a reason is noted already); false.
  bool Fail(const std::string& why);
  // The file name with `extension`, as the reports show it.
  std::string Name(const char* extension) const { return stem + extension; }

  // Reads and checks the base header; `raw` receives its 1024 bytes.
  bool ReadBaseHeader(JamBaseHeader* header, std::string* raw = nullptr);
  // The number of whole records in the index; `whole` is false when the
  // index ends in a piece of one.
  bool IndexRecords(uint32_t* records, bool* whole = nullptr);
  bool ReadIndexRecord(uint32_t position, JamIndexRecord* record);
  // Reads the fixed header at `offset`; null when it could be read, else what
  // is wrong with it (it lies outside the header file, it has no signature).
  const char* ReadFixedHeader(uint32_t offset, JamMessageHeader* header,
                              std::string* raw = nullptr);
  // True when the last message of the index lies whole inside the header and
  // text files: a base cut short (or a message half written by a program
  // that writes texts last) would have the next append's bytes taken for it.
  bool EndIsWhole(uint32_t records);
};

// The message number of index position `position`; 0 past the last number.
uint32_t JamNumberAt(const JamBaseHeader& base, uint64_t position);
// Whether `number` names a position among `records`, and which.
bool JamPositionOf(const JamBaseHeader& base, uint32_t records, uint32_t number,
                   uint32_t* position);
// Whether a fixed header read through index position `position` is message
// `number`: its own number field says so (in a base whose base number is 0,
// as a writer that takes that 0 literally numbers it, too).
bool JamHeaderIsNumber(const JamBaseHeader& base, const JamMessageHeader& header, uint32_t position,
                       uint32_t number);

// One message as read.
struct JamLoaded {
  MessageHeader header;
  std::string text;      // kludge lines removed
  std::string control;   // the control items but the addressing ones
  bool decoded = false;  // false: the message is sound but its text is too long
};

// Reads message `number` without the lock; false (and a reason, unless the
// number is simply not there) when it cannot be read.
bool LoadJamMessage(JamFiles& files, uint32_t number, const LibraryStartup& startup,
                    JamLoaded* loaded);

// Appends a new message under the lock and gives its number; false when
// nothing was published. The text and the header are flushed before the
// index record and the base header publish them; those two are flushed by
// the next Sync of the area.
bool AppendJamMessage(JamFiles& files, const MessageHeader& header, std::string_view text,
                      std::string_view control, uint32_t* number);

// Under the lock, sets READ in the attribute of message `number` and
// `dateReceived` as its date received, then raises the modification counter.
// Nothing is flushed (see message_base.h). kNotOpened when the message is no
// longer there (deleted by another program, its header damaged), kNotWritten
// when the lock was not had or a write failed.
MessageStatus MarkJamMessage(JamFiles& files, uint32_t number, uint32_t dateReceived);

}  // namespace tessaron

#endif  // TESSARON_MSGBASE_JAM_JAM_FILES_H_
