// The command handlers of the mail robot: help, the two pool searches, the
// password check, replacing a file's catalog line and moving a file between
// areas. Each gets the whole command line (command word included, except H),
// appends its output to the reply, and returns non-zero for success.
#ifndef TESSARON_MAIL_CATALOG_COMMANDS_H_
#define TESSARON_MAIL_CATALOG_COMMANDS_H_

#include <string>
#include <string_view>

#include "areas/area_table.h"
#include "config/section_record.h"
#include "mail/command_log.h"
#include "mail/move_rules.h"
#include "mail/pool_cache.h"
#include "mail/reply_text.h"
#include "msgbase/message_base.h"
#include "platform/file_system.h"

namespace tessaron {

// The help file of a section: MailHelp, or "Tessaron.Use" in the current folder.
std::string HelpFilePath(const SectionRecord& section);

// What a handler returns: non-zero for success. M returns kCommandPartlyDone
// when the file moved but a catalog could not be replaced; it says so in the
// reply itself.
constexpr int kCommandFailed = 0;
constexpr int kCommandDone = 1;
constexpr int kCommandPartlyDone = 2;

// H: appends the help file.
int SendHelp(const SectionRecord& section, ReplyText& reply, FileSystem& files);

// F: appends the pool entries whose name begins with the search text. The
// PoolCache reads the pool on its first search and answers the later ones.
int FindInPool(const SectionRecord& section, std::string_view line, ReplyText& reply,
               FileSystem& files, PoolCache& pool);

// S: appends the pool entries that contain the search text anywhere.
int SearchPool(const SectionRecord& section, std::string_view line, ReplyText& reply,
               FileSystem& files, PoolCache& pool);

// P: checks the password against the MailPasswd entry of the sender's address.
// The password is never written anywhere.
int CheckPassword(const SectionRecord& section, std::string_view line, const NetAddress& sender,
                  ReplyText& reply);

// D: replaces the catalog line of a file in an area's catalog. `log` hears
// what it will change before it changes anything (command_log.h).
int DescribeFile(const SectionRecord& section, std::string_view line, const AreaTable& areas,
                 ReplyText& reply, FileSystem& files, CommandLog& log);

// M: moves a file from one area's download folder to another's, its catalog
// lines leaving the source catalog as they enter the target catalog; never a
// file that `board` or the rules of move_rules.h hold back. `log` hears what
// it will change before it changes anything.
int MoveAreaFile(const SectionRecord& section, std::string_view line, const AreaTable& areas,
                 ReplyText& reply, FileSystem& files, CommandLog& log, const ProtectedFiles& board);

// Finishes a D or M command that an interrupted run began (finish_command.cc):
// what the board shows as not done is done now; the command's result.
bool FinishCommand(const SectionRecord& section, const AreaTable& areas,
                   const CommandRecord& command, FileSystem& files, CommandLog& log);

// Copies the file without overwriting, then deletes the source; non-zero when
// both succeeded.
int CopyAndDelete(std::string_view source, std::string_view target, FileSystem& files);

}  // namespace tessaron

#endif  // TESSARON_MAIL_CATALOG_COMMANDS_H_
