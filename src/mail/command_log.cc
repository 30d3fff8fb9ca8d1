/*
 * Records a robot command in the journal and takes its folder locks. On failure it reports to the
 * console and the run log and marks the command deferred. A default-constructed log has no journal
 * and no touched set, so Begin succeeds and End and Touched do nothing. Begin is meant to come
 * before End.
 */
#include "mail/command_log.h"

#include <thread>

#include "runtime/console.h"
#include "runtime/run_log.h"

namespace tessaron {

bool CommandLog::Begin(const CommandIntent& intent) {
  // Begin fails only when a journal exists and refuses the intent.
  if (!journal_ || journal_->BeginCommand(key_, index_, intent)) return true;
  const std::string& path = journal_->path();
  Console("Cannot write %s (%s), request %u left for the next run\n", path.c_str(),
          journal_->error().reason(), key_.number);
  Log(1, "Cannot write %s (%s), request %u left for the next run", path.c_str(),
      journal_->error().reason(), key_.number);
  deferred_ = true;
  return false;
}

void CommandLog::End(bool complete, bool result) {
  if (journal_) journal_->EndCommand(key_, index_, {complete, result});
}

void CommandLog::Touched(std::string_view folder) {
  // Being a set, `touched_` stores a folder touched twice only once.
  if (touched_) touched_->emplace(folder);
}

std::unique_ptr<RunLock> CommandLog::LockFolders(FileSystem& files,
                                                 const std::vector<std::string>& folders) {
  LockConflict conflict;
  // At least one attempt is made even when the attempt count is zero or less. The pause comes only
  // between attempts, so 50 attempts at 100 ms wait about 4.9 s.
  for (int attempt = 0; attempt < std::max(lockAttempts_, 1); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(lockPause_);
    // Reset on each attempt, so the report names the holder from the last try.
    conflict = LockConflict();
    if (auto lock = files.LockExclusive(folders, &conflict)) return lock;
  }
  // An empty conflict path is shown as ".".
  const char* shown = conflict.path.empty() ? "." : conflict.path.c_str();
  Console("Another run (process %ld) is using %s, request %u left for the next run\n",
          conflict.holder, shown, key_.number);
  Log(1, "Another run (process %ld) is using %s, request %u left for the next run",
      conflict.holder, shown, key_.number);
  deferred_ = true;
  return nullptr;
}

}  // namespace tessaron
