// The mail robot's walk through one MailScan section's message area: it finds
// the requests addressed to the robot, runs their command lines, writes the
// replies and marks the requests as handled, exactly once each (robot_scan.h).
#ifndef TESSARON_MAIL_REQUEST_SCAN_H_
#define TESSARON_MAIL_REQUEST_SCAN_H_

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "areas/area_table.h"
#include "config/section_record.h"
#include "mail/command_log.h"
#include "mail/pool_cache.h"
#include "mail/reply.h"
#include "mail/robot_journal.h"
#include "mail/robot_run.h"
#include "msgbase/message_base.h"
#include "platform/platform.h"

namespace tessaron {

// Scans the message area the section names. 1 when the area could be opened
// and scanned, 0 when not: the area cannot be opened, the section has no
// MailNode, or the robot's time in the run is up. `run` holds what the robot
// keeps across the sections of the run.
int ScanMailSection(const SectionRecord& section, const AreaTable& areas, const Platform& platform,
                    MessageBaseLibrary& library, RobotRun& run);

// The message area a MailScan section names: the type its name's prefix
// chooses, and the path after the prefix with the section's DiskRedir entries
// applied (a base named D:\FIDO\NETMAIL is found on this machine as a
// download path is).
struct MailArea {
  int type = kAreaTypeStored;
  std::string path;
};
MailArea MailAreaOf(const SectionRecord& section);

// The start-up of the message-base library for a section: the default zone 2,
// and the section's MailNode addresses that have a zone.
LibraryStartup MailStartup(const SectionRecord& section);

// The tests that make a message a request: to one of the robot's names, at one
// of its addresses (MailNode; none without one), not received yet, and not from one
// of the robot's own names (the robot never answers what it could have written
// itself, so its replies never start a chain of replies).
bool IsRequest(const SectionRecord& section, const MessageHeader& header);

// True when the message's control items hold a REPLY that names a MSGID this
// robot wrote: one of its MailNode addresses and a serial of eight
// hexadecimal digits. Such a message is marked received and not answered.
bool IsReplyToRobot(const SectionRecord& section, std::string_view control);

// True once the robot's time in the run (MailTime) is up; says so on the
// console and in the log the first time.
bool RobotTimeIsUp(const SectionRecord& section, Clock& clock, RobotRun& run);

// The journal's side of one request's D and M commands: the results of those
// an earlier run did (they are not run again), and a log for those run now.
// Without a journal every command runs and nothing is recorded.
class RequestCommands {
 public:
  RequestCommands() = default;
  RequestCommands(RobotJournal& journal, const RequestKey& key, std::set<std::string>& touched)
      : journal_(&journal), key_(key), touched_(&touched) {}
  // The recorded result of the command on line `index`, when there is one.
  std::optional<bool> Recorded(uint32_t index) const;
  CommandLog LogFor(uint32_t index);
  // A command could not run now: the request is left for the next run.
  void Defer() { deferred_ = true; }
  bool deferred() const { return deferred_; }

 private:
  RobotJournal* journal_ = nullptr;
  RequestKey key_;
  std::set<std::string>* touched_ = nullptr;
  bool deferred_ = false;
};

// Runs the command lines of one request's text and returns the reply body;
// nothing when a command could not run now (its request is left for the next
// run). The pool searches use the pool that `pool` holds (read at the first
// search). At most kMaxCommandsPerRequest lines run, and none after three
// wrong passwords or from an address that gave too many in the run
// (robot_run.h).
std::optional<std::string> AnswerRequest(const SectionRecord& section, const AreaTable& areas,
                                         const NetAddress& sender, std::string_view text,
                                         FileSystem& files, PoolCache& pool, RobotRun& run,
                                         RequestCommands& commands);

}  // namespace tessaron

#endif  // TESSARON_MAIL_REQUEST_SCAN_H_
