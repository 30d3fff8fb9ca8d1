// One scan of a message area by the mail robot, exactly once: every request
// answered once, with the reply the commands gave; every D and M applied
// once; whenever the run is killed or the power fails.
//
// The order of one scan:
//  1. Recover: what an interrupted run left in the journal (robot_journal.h)
//     is finished: each D and M it began is checked against the board and
//     what is missing is done (finish_command.cc); each reply it recorded is
//     looked for in the area by its MSGID and appended when it is not there.
//  2. Scan: each request not answered yet has its commands run (a D or M
//     flushes its plan to the journal before it changes anything) and its
//     reply recorded in the journal. Requests go in batches: the journal is
//     flushed once for the batch, the replies are appended, the area's new
//     messages flushed (Sync), and only then are the requests marked. A
//     request the journal knows as answered whose mark was lost (a power cut)
//     is marked again, not answered again.
//  3. Finish: the folders the commands changed are flushed, once each, and
//     the journal is compacted to the answered requests still in the area.
// What is flushed: the journal before a D or M changes anything and once per
// batch; each reply's content (by the message area); the area's new names
// once per batch; each folder a command changed once per scan; the journal
// when it is compacted. Marks are never flushed: the journal remembers.
#ifndef TESSARON_MAIL_ROBOT_SCAN_H_
#define TESSARON_MAIL_ROBOT_SCAN_H_

#include <set>
#include <string>
#include <vector>

#include "areas/area_table.h"
#include "config/section_record.h"
#include "mail/pool_cache.h"
#include "mail/reply.h"
#include "mail/robot_journal.h"
#include "mail/robot_run.h"
#include "msgbase/message_base.h"
#include "platform/platform.h"

namespace tessaron {

class RobotScan {
 public:
  RobotScan(const SectionRecord& section, const AreaTable& areas, const Platform& platform,
            MessageArea& area, RobotJournal& journal, RobotRun& run)
      : section_(section),
        areas_(areas),
        platform_(platform),
        area_(area),
        journal_(journal),
        run_(run) {}

  void Recover();
  void Scan();
  void Finish();
  // Replies written by this scan.
  unsigned replies() const { return replies_; }

 private:
  struct Answer {
    RequestKey key;
    NetmailMessage reply;
  };

  void Handle(uint32_t number, const NetmailMessage& request);
  // Writes the batch's replies and marks its requests.
  void Commit();
  // The journal cannot be written: nothing more is answered in this scan.
  void JournalFailed();
  // Logs what the area can say about its last failure.
  void LogFailure();
  // True when the area holds a message with the MSGID of `reply` above `after`.
  bool Holds(const NetmailMessage& reply, uint32_t after);

  const SectionRecord& section_;
  const AreaTable& areas_;
  const Platform& platform_;
  MessageArea& area_;
  RobotJournal& journal_;
  RobotRun& run_;  // the limits of the run and its MSGID serials
  // The pool is read at the first F or S command of the scan and kept for the
  // later ones: no command of the robot changes it.
  PoolCache pool_;
  std::vector<Answer> batch_;
  size_t batchBytes_ = 0;
  std::vector<uint32_t> marks_;       // requests marked without an answer now
  std::set<std::string> touched_;     // folders changed by D and M
  bool stopped_ = false;              // the journal cannot be written
  unsigned replies_ = 0;
};

}  // namespace tessaron

#endif  // TESSARON_MAIL_ROBOT_SCAN_H_
