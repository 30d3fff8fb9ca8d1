// What the M command may move. A holder of the password may move a file of
// one area to another, whatever the areas' levels (the move is logged with
// both); but only a regular file of the source area's download folder that a
// line of the source catalog names, and never a file the board runs on: a
// catalog of any area or its backup, a descript.ion, or a file the
// configuration names. Everything is checked before anything moves, so a
// refused move moves nothing.
//
// Files are told apart by their folder (the object on disk, whatever spelling
// reaches it: see FileSystem::IdentifyObject) and their name (A to Z folded,
// as the file systems of boards fold it). A move renames, so a name is what it
// can take away or put in place: the source and the target name are both
// checked, and a configured file that does not exist yet cannot be planted.
#ifndef TESSARON_MAIL_MOVE_RULES_H_
#define TESSARON_MAIL_MOVE_RULES_H_

#include <string>
#include <string_view>
#include <vector>

#include "areas/area_table.h"
#include "platform/file_system.h"

namespace tessaron {

// The files the board runs on that the configuration names (every area's
// catalog and its backup are added from the area table by CheckMove).
struct ProtectedFiles {
  std::vector<std::string> files;    // one file each
  std::vector<std::string> folders;  // every file in them (folders of *.msg messages)
  std::vector<std::string> stems;    // every file "stem.*" (a message base's files)
};

enum class MoveRefusal {
  kNone,
  kNotAFile,       // missing, a folder, or no regular file
  kNotCataloged,   // no line of the source catalog names it
  kBoardFile,      // the source or target name is one the board runs on
};

// Whether `fileName` may move from `sourceFolder` to `targetFolder` (both
// download folders, each ending in a separator or empty for the current
// folder); `catalogLines` is the number of lines of the source catalog that
// name the file.
MoveRefusal CheckMove(FileSystem& files, const ProtectedFiles& board, const AreaTable& areas,
                      std::string_view sourceFolder, std::string_view targetFolder,
                      std::string_view fileName, unsigned catalogLines);

// The words the console and the log give a refusal.
const char* RefusalText(MoveRefusal refusal);

}  // namespace tessaron

#endif  // TESSARON_MAIL_MOVE_RULES_H_
