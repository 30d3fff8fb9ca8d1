// The message-base formats, and the one place that knows them.
//
// A MailScan section's name names its message area, and its first character
// chooses the format:
//   "$"  a Squish base (squish/): the rest of the name is the base's path
//        without extension;
//   "!"  a JAM base (jam/): the rest of the name is the base's path without
//        extension;
//   any other character: a folder of "<n>.msg" files (stored/), the whole
//        name being the folder.
// Adding a format means a folder of its own beside stored/, squish/ and jam/ and one
// row in kFormats (message_bases.cc): its prefix, its area type, how it opens
// and whether its path is a folder or a base inside one.
#ifndef TESSARON_MSGBASE_MESSAGE_BASES_H_
#define TESSARON_MSGBASE_MESSAGE_BASES_H_

#include <memory>
#include <string>
#include <string_view>

#include "msgbase/message_base.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace tessaron {

// A section name split into the area type its prefix chooses and the path
// that follows the prefix.
struct MessageAreaName {
  int type = kAreaTypeStored;
  std::string_view path;
};
MessageAreaName ParseMessageAreaName(std::string_view sectionName);

// The folder whose lock keeps two runs from changing the area at once: a
// folder of messages itself, or the folder that holds a base's files; of the
// area of `type` at `path` (the section name without its prefix).
std::string MessageAreaFolder(int type, std::string_view path);

// The path of a file the robot keeps beside the area of `type` at `path`,
// hidden (its name begins with "."): "<folder>/.<name>" inside a folder of
// messages, "<folder>/.<base>.<name>" beside a base's files.
std::string MessageAreaCompanion(int type, std::string_view path, std::string_view name);

// The message-base library over every format. `clock` dates the marks of
// formats that keep the moment a message was received (JAM); without one the
// system clock does.
class MessageBases : public MessageBaseLibrary {
 public:
  explicit MessageBases(FileSystem& files);
  MessageBases(FileSystem& files, Clock& clock) : files_(files), clock_(clock) {}
  void OpenLibrary(const LibraryStartup& startup) override { startup_ = startup; }
  void CloseLibrary() override {}
  std::unique_ptr<MessageArea> OpenArea(std::string_view path, int mode, int type) override;
  std::string OpenFailure() override { return failure_; }
  // How long a base locked by another program is waited for.
  void SetLockWait(const BaseLockWait& wait) { wait_ = wait; }

 private:
  FileSystem& files_;
  Clock& clock_;
  LibraryStartup startup_;
  BaseLockWait wait_;
  std::string failure_;
};

}  // namespace tessaron

#endif  // TESSARON_MSGBASE_MESSAGE_BASES_H_
