// The robot's journal: what one run of the mail robot leaves in a message
// area for the next, so that every request is answered once and every D and
// M command applied once, whenever a run is killed or the power fails.
//
// It holds (journal/journal_file.h is the file):
//  - the requests answered: a request is known by its number and a
//    fingerprint of what it says (RequestKey). A received mark is not flushed
//    (message_base.h); as long as the request is in the area, the journal
//    remembers that it was answered, so a mark lost in a power cut is made
//    again and the request is not answered twice;
//  - each reply as it is to be written, recorded and flushed before it is
//    appended: a run that finds one whose request is not known as answered
//    for good looks for it in the area (by its MSGID) and appends it when it
//    is not there;
//  - each D and M command: before it changes anything, what it will do and
//    how to tell from the board whether it did (the checksums of the catalog
//    before and after, the file's place before and after), flushed; after
//    it, its result. A run that finds a command without a result checks the
//    board, finishes what is missing, and answers with the result recorded.
// The journal is replaced whole at the end of a run that wrote to it, once
// everything it protected is durable: it then holds only the answered
// requests still in the area and the commands of requests not yet answered.
#ifndef TESSARON_MAIL_ROBOT_JOURNAL_H_
#define TESSARON_MAIL_ROBOT_JOURNAL_H_

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal_file.h"
#include "msgbase/message_base.h"
#include "platform/file_system.h"

namespace tessaron {

// The name of a message area's journal beside the area (MessageAreaCompanion):
// "NETMAIL/.tessaron-journal" for a folder of messages,
// ".NETMAIL.tessaron-journal" beside a base NETMAIL.
constexpr std::string_view kJournalName = "tessaron-journal";

// A request as the journal knows it.
struct RequestKey {
  uint32_t number = 0;
  // Of its names, subject, addresses, date written, text and control items:
  // not of its attributes and arrival, which change as it is marked.
  uint64_t fingerprint = 0;
  friend auto operator<=>(const RequestKey&, const RequestKey&) = default;
};
RequestKey KeyOf(uint32_t number, const NetmailMessage& request);

// What a D or M command records before it changes anything.
struct CommandIntent {
  char letter = 0;      // 'D' or 'M'
  std::string line;     // the command line, to run it again
  std::string catalog;  // D: the catalog it replaces; M: the target catalog
  // Checksums of the catalog's content before and after the command; equal
  // when the command leaves it as it is.
  uint64_t catalogBefore = 0;
  uint64_t catalogAfter = 0;
  std::string source, target;  // M: where the file is before and after
  std::string lines;           // M: the catalog lines it adds to the target catalog
  // M: the source catalog the lines leave, and its checksums before and after
  // (none when the two areas share a catalog, which stays as it is).
  std::string sourceCatalog;
  uint64_t sourceBefore = 0;
  uint64_t sourceAfter = 0;
  bool result = false;         // what the command reports once it is done
};

// What a command recorded once it was done.
struct CommandEnd {
  bool complete = false;  // it reached the state its intent describes
  bool result = false;    // what it reported
};

struct CommandRecord {
  RequestKey key;
  uint32_t index = 0;  // the command's line among the request's lines
  CommandIntent intent;
  std::optional<CommandEnd> end;
};

struct RecordedReply {
  RequestKey key;
  NetmailMessage reply;
};

class RobotJournal {
 public:
  enum class Opened { kLoaded, kForeign, kUnreadable };
  // Reads the journal at `path` (a missing one is empty).
  Opened Load(FileSystem& files, std::string path);
  const std::string& path() const { return path_; }
  // Bytes of a torn tail the load left out.
  uint64_t cutBytes() const { return loaded_.cutBytes; }

  // What an earlier run left: its commands in the order they began, and its
  // replies. Both are resolved by the caller before the scan (request_scan.cc).
  std::vector<CommandRecord>& commands() { return commands_; }
  const std::vector<RecordedReply>& replies() const { return replies_; }

  // True when the request was answered (by this run or an earlier one).
  bool Answered(const RequestKey& key) const { return answered_.count(key) != 0; }
  // The result of a command of an earlier run, once resolved.
  std::optional<bool> ResultOf(const RequestKey& key, uint32_t index) const;

  // Records that a command is about to change the board, and flushes it.
  // False when the journal cannot be written: the command must change nothing.
  bool BeginCommand(const RequestKey& key, uint32_t index, const CommandIntent& intent);
  // Records a command's end (flushed with the next flush).
  void EndCommand(const RequestKey& key, uint32_t index, const CommandEnd& end);
  // Records the reply to a request (flushed with the next flush).
  bool RecordReply(const RequestKey& key, const NetmailMessage& reply);
  // Flushes what was recorded. False when the journal cannot be written.
  bool Flush();
  // Why the last write failed.
  const FileResult& error() const { return error_; }

  // The request is answered and its reply durable.
  void NoteAnswered(const RequestKey& key) { answered_.insert(key); }
  // The request is still in the area (what the next run needs to remember).
  void NoteSeen(const RequestKey& key) { seen_.insert(key); }

  // When this run wrote to the journal (or found it torn, or found answered
  // requests gone), replaces it with what the next run needs. Call only when
  // every change it recorded is durable. False when that failed; the old
  // journal then stays, which costs the next run a few checks.
  bool Compact();

 private:
  bool Write(std::string_view record);

  FileSystem* files_ = nullptr;
  std::string path_;
  JournalContents loaded_;
  std::unique_ptr<JournalWriter> writer_;
  FileResult error_;
  std::set<RequestKey> answered_;
  std::set<RequestKey> seen_;
  std::vector<CommandRecord> commands_;  // of earlier runs and of this one
  std::vector<RecordedReply> replies_;   // of earlier runs
};

}  // namespace tessaron

#endif  // TESSARON_MAIL_ROBOT_JOURNAL_H_
