#include "mail/robot_scan.h"

#include "config/keyword_table.h"
#include "mail/catalog_commands.h"
#include "mail/request_scan.h"
#include "msgbase/fidonet/netmail_kludges.h"
#include "runtime/console.h"
#include "runtime/diagnostics.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

// A batch is written once it holds so many requests or reply bytes.
constexpr size_t kBatchRequests = 1000;
constexpr size_t kBatchBytes = 4u << 20;

// The MSGID item of a control text; empty when it has none.
std::string_view MsgidOf(std::string_view control) {
  constexpr std::string_view kMsgid = "\x01MSGID: ";
  const size_t start = control.find(kMsgid);
  if (start == std::string_view::npos) return {};
  const std::string_view rest = control.substr(start + 1);
  return rest.substr(0, rest.find('\x01'));
}

}  // namespace

bool RobotScan::Holds(const NetmailMessage& reply, uint32_t after) {
  const std::string_view msgid = MsgidOf(reply.control);
  if (msgid.empty()) return false;
  for (uint32_t number = area_.HighestMessage(); number > after; --number) {
    NetmailMessage message;
    if (area_.ReadMessage(number, &message) == MessageStatus::kDone &&
        MsgidOf(message.control) == msgid) {
      return true;
    }
  }
  return false;
}

void RobotScan::Recover() {
  // The commands first, in the order they began: a reply may tell of them.
  const std::vector<CommandRecord> begun = journal_.commands();
  for (const CommandRecord& command : begun) {
    CommandLog log(journal_, command.key, command.index, touched_);
    const bool result = FinishCommand(section_, areas_, command, platform_.files, log);
    if (log.deferred()) {
      JournalFailed();
      return;
    }
    journal_.EndCommand(command.key, command.index, {true, result});
  }
  std::vector<RequestKey> answered;
  unsigned appended = 0;
  for (const RecordedReply& recorded : journal_.replies()) {
    if (!Holds(recorded.reply, recorded.key.number)) {
      if (area_.Append(recorded.reply) == 0) {
        LogFailure();
        continue;  // answered again by the scan
      }
      ++appended;
    }
    answered.push_back(recorded.key);
  }
  if (appended > 0) (void)area_.Sync();
  for (const RequestKey& key : answered) journal_.NoteAnswered(key);
  if (!begun.empty() || !journal_.replies().empty()) {
    const std::string name(TextOf(section_.name));
    Console("Message area %s: finished what an interrupted run began (%zu commands, %u replies)\n",
            name.c_str(), begun.size(), appended);
    Log(1, "Message area %s: finished what an interrupted run began (%zu commands, %u replies)",
        name.c_str(), begun.size(), appended);
  }
  replies_ += appended;
}

void RobotScan::Scan() {
  // Every message up to the highest number, which is read anew each time, so
  // that replies written during the scan are examined too (and passed over).
  // Gaps in the numbering (deleted messages) are passed over silently; a
  // message that is there but cannot be opened or read is reported.
  for (uint32_t number = area_.NextMessage(0); number != 0 && number <= area_.HighestMessage();
       number = area_.NextMessage(number)) {
    const std::optional<NetmailMessage> message = ReadRequest(area_, number);
    if (!message) {
      LogFailure();
      LogWhere(1, PlaceOf(section_, section_.line), "MailScan", "");
      continue;
    }
    const RequestKey key = KeyOf(number, *message);
    journal_.NoteSeen(key);
    if (!IsRequest(section_, message->header)) continue;
    if (journal_.Answered(key)) {
      marks_.push_back(number);  // answered before; its mark was lost with the power
      continue;
    }
    // Later messages are still read: the journal must see every request
    // still in the area, so that it remembers those answered.
    if (stopped_ || RobotTimeIsUp(section_, platform_.clock, run_)) continue;
    if (IsReplyToRobot(section_, message->control)) {
      Console("%u.Msg answers a reply of the robot, not answered\n", number);
      Log(1, "Message %u of %s answers a reply of the robot, not answered", number,
          std::string(TextOf(section_.name)).c_str());
      marks_.push_back(number);
      continue;
    }
    Handle(number, *message);
    if (batch_.size() >= kBatchRequests || batchBytes_ >= kBatchBytes) Commit();
  }
  Commit();
}

void RobotScan::Handle(uint32_t number, const NetmailMessage& message) {
  const RequestKey key = KeyOf(number, message);
  const MessageHeader& request = message.header;
  RequestCommands commands(journal_, key, touched_);
  const std::optional<std::string> body =
      AnswerRequest(section_, areas_, request.origin, message.text, platform_.files, pool_, run_,
                    commands);
  if (!body) return;  // left for the next run, which replays what was done
  MessageHeader header;
  header.attributes = kAttributeLocal;
  header.from = request.to;
  header.to = request.from;
  header.subject = request.subject;
  header.origin = request.destination;
  header.destination = request.origin;
  NetmailMessage reply = BuildReply(header, *body, TextOf(section_.MailOrigin), platform_.clock,
                                    run_.serials(), MessageId(message.control));
  if (!journal_.RecordReply(key, reply)) {
    JournalFailed();
    return;
  }
  batchBytes_ += reply.text.size();
  batch_.push_back({key, std::move(reply)});
}

void RobotScan::Commit() {
  // The replies are in the journal before any of them is written: a reply
  // that a power cut keeps is never written a second time.
  if (!batch_.empty() && !journal_.Flush()) {
    batch_.clear();
    JournalFailed();
  }
  std::vector<bool> written;
  for (const Answer& answer : batch_) {
    written.push_back(WriteReply(area_, answer.reply));
    replies_ += written.back() ? 1 : 0;
    LogFailure();
  }
  // Deviation (mended fault): a request is marked only once its reply is on
  // the disk under its name, so that a power cut never keeps a mark and loses
  // the reply.
  if (!batch_.empty()) (void)area_.Sync();
  for (size_t i = 0; i < batch_.size(); ++i) {
    const Answer& answer = batch_[i];
    // Deviation (mended fault): a request whose reply could not be written is
    // not marked received; the next run writes the reply the journal holds
    // (its commands are not run again). It was marked and never answered.
    if (!written[i]) {
      Console("Reply to %u.Msg not written, request left for the next run\n", answer.key.number);
      Log(1, "Reply to message %u of %s not written, request left for the next run",
          answer.key.number, std::string(TextOf(section_.name)).c_str());
      continue;
    }
    const int marked = MarkProcessed(area_, answer.key.number);
    LogFailure();
    if (marked == 0) LogWhere(1, PlaceOf(section_, section_.line), "MailScan", "");
    journal_.NoteAnswered(answer.key);
  }
  for (const uint32_t number : marks_) {
    MarkProcessed(area_, number);
    LogFailure();
  }
  batch_.clear();
  batchBytes_ = 0;
  marks_.clear();
}

// Deviation: the log says what went wrong with a message that could not be
// read, marked or answered, where the format can tell.
void RobotScan::LogFailure() {
  const std::string why = area_.TakeFailure();
  if (!why.empty()) {
    Log(1, "Message area %s: %s", std::string(TextOf(section_.name)).c_str(), why.c_str());
  }
}

void RobotScan::JournalFailed() {
  if (stopped_) return;
  stopped_ = true;
  const std::string& path = journal_.path();
  Console("Cannot write %s (%s), the rest of message area %s is left for the next run\n",
          path.c_str(), journal_.error().reason(), std::string(TextOf(section_.name)).c_str());
  Log(1, "Cannot write %s (%s), the rest of message area %s is left for the next run",
      path.c_str(), journal_.error().reason(), std::string(TextOf(section_.name)).c_str());
}

void RobotScan::Finish() {
  Commit();
  // Every change the journal recorded is durable before it forgets them.
  bool durable = true;
  for (const std::string& folder : touched_) {
    durable = platform_.files.SyncDirectory(folder) && durable;
  }
  if (!durable || !journal_.Compact()) {
    Log(1, "Journal %s kept as it is; the next run checks what it holds",
        journal_.path().c_str());
  }
}

}  // namespace tessaron
