// What the robot's D and M commands tell the journal (robot_journal.h) and the
// scan: before a command changes anything, what it will do (flushed); once it
// is done, what it reached; the folders whose names it changed, which the
// scan flushes before the journal forgets the command; and whether it could
// not run now, so that its request is left for the next run.
#ifndef TESSARON_MAIL_COMMAND_LOG_H_
#define TESSARON_MAIL_COMMAND_LOG_H_

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "mail/robot_journal.h"
#include "platform/file_system.h"

namespace tessaron {

class CommandLog {
 public:
  // A log that records nothing and flushes nothing (a command run alone).
  CommandLog() = default;
  // The log of command `index` of the request `key`.
  CommandLog(RobotJournal& journal, const RequestKey& key, uint32_t index,
             std::set<std::string>& touched)
      : journal_(&journal), key_(key), index_(index), touched_(&touched) {}

  // Records the intent, flushed. False when the journal cannot be written:
  // the command then changes nothing, and its request is left for the next run.
  bool Begin(const CommandIntent& intent);
  // Records that the command is done: whether it reached the state its intent
  // describes, and what it reports.
  void End(bool complete, bool result);
  // A folder whose names the command changed.
  void Touched(std::string_view folder);

  // Takes the locks of the folders the command changes, waiting a bounded
  // time for another run that holds one of them (a configuration that shares
  // catalogs or download folders). Null when they stay taken: then it has
  // said so, and the request is left for the next run.
  std::unique_ptr<RunLock> LockFolders(FileSystem& files, const std::vector<std::string>& folders);
  // How often, and how far apart, a folder held by another run is tried.
  void SetLockWait(int attempts, std::chrono::milliseconds pause) {
    lockAttempts_ = attempts;
    lockPause_ = pause;
  }

  // The command could not run now: its request is left for the next run.
  bool deferred() const { return deferred_; }

 private:
  RobotJournal* journal_ = nullptr;
  RequestKey key_;
  uint32_t index_ = 0;
  std::set<std::string>* touched_ = nullptr;
  bool deferred_ = false;
  int lockAttempts_ = 50;
  std::chrono::milliseconds lockPause_{100};
};

}  // namespace tessaron

#endif  // TESSARON_MAIL_COMMAND_LOG_H_
