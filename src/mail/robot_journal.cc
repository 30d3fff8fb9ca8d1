/*
 * Encodes the journal's records (answered keys, replies, command begins and ends) as byte strings
 * that each start with a type byte, replays them into memory on Load, and appends new ones through
 * a writer opened on first use. Every Get sequence must mirror its Put sequence field for field.
 * BeginCommand flushes at once, while EndCommand and RecordReply wait for Flush. Compact rebuilds
 * the file from answered_, seen_ and commands_, carries no replies over, and writes nothing when
 * the result equals what was loaded.
 */
#include "mail/robot_journal.h"

#include <algorithm>

#include "base/checksum.h"
#include "base/text_helpers.h"
#include "journal/record_codec.h"
#include "platform/safe_files.h"

namespace tessaron {

namespace {

// Record types, the first byte of every record.
constexpr uint8_t kAnsweredRecord = 'K';
constexpr uint8_t kReplyRecord = 'R';
constexpr uint8_t kBeginRecord = 'B';
constexpr uint8_t kEndRecord = 'E';
// Keys per answered record, so that no record grows with the area.
constexpr size_t kKeysPerRecord = 4096;

// GetKey reads the number and then the fingerprint, the order written here.
void PutKey(RecordWriter& writer, const RequestKey& key) {
  writer.Put32(key.number).Put64(key.fingerprint);
}

RequestKey GetKey(RecordReader& reader) {
  RequestKey key;
  key.number = reader.Get32();
  key.fingerprint = reader.Get64();
  return key;
}

void PutAddress(RecordWriter& writer, const NetAddress& address) {
  writer.Put16(address.zone).Put16(address.net).Put16(address.node).Put16(address.point);
}

NetAddress GetAddress(RecordReader& reader) {
  NetAddress address;
  address.zone = reader.Get16();
  address.net = reader.Get16();
  address.node = reader.Get16();
  address.point = reader.Get16();
  return address;
}

// GetMessage reads these fields in this exact order, so a field added here must be added there at
// the same place.
void PutMessage(RecordWriter& writer, const NetmailMessage& message) {
  const MessageHeader& h = message.header;
  writer.Put32(h.attributes).PutText(h.from).PutText(h.to).PutText(h.subject);
  PutAddress(writer, h.origin);
  PutAddress(writer, h.destination);
  writer.Put16(h.writtenDate).Put16(h.writtenTime).Put16(h.arrivedDate).Put16(h.arrivedTime);
  writer.PutText(message.text).PutText(message.control);
}

NetmailMessage GetMessage(RecordReader& reader) {
  NetmailMessage message;
  MessageHeader& h = message.header;
  h.attributes = reader.Get32();
  h.from = reader.GetText();
  h.to = reader.GetText();
  h.subject = reader.GetText();
  h.origin = GetAddress(reader);
  h.destination = GetAddress(reader);
  h.writtenDate = reader.Get16();
  h.writtenTime = reader.Get16();
  h.arrivedDate = reader.Get16();
  h.arrivedTime = reader.Get16();
  message.text = reader.GetText();
  message.control = reader.GetText();
  return message;
}

// Result is written between lines and sourceCatalog, not in CommandIntent's declared order; Load's
// kBeginRecord branch reads this order, so the two change together.
std::string BeginRecord(const CommandRecord& command) {
  const CommandIntent& i = command.intent;
  RecordWriter writer;
  writer.Put8(kBeginRecord);
  PutKey(writer, command.key);
  writer.Put32(command.index).Put8(static_cast<uint8_t>(i.letter)).PutText(i.line);
  writer.PutText(i.catalog).Put64(i.catalogBefore).Put64(i.catalogAfter);
  writer.PutText(i.source).PutText(i.target).PutText(i.lines).Put8(i.result ? 1 : 0);
  writer.PutText(i.sourceCatalog).Put64(i.sourceBefore).Put64(i.sourceAfter);
  return writer.bytes();
}

// Holds the key and index, not a reference to its begin; Load attaches it to a begin with the same
// pair.
std::string EndRecord(const RequestKey& key, uint32_t index, const CommandEnd& end) {
  RecordWriter writer;
  writer.Put8(kEndRecord);
  PutKey(writer, key);
  writer.Put32(index).Put8(end.complete ? 1 : 0).Put8(end.result ? 1 : 0);
  return writer.bytes();
}

}  // namespace

RequestKey KeyOf(uint32_t number, const NetmailMessage& request) {
  // What the request says, each field with its size so that no two run
  // together; not its attributes (the robot's mark, another program's sent
  // bit) nor its arrival, which change while it stays the same request.
  const MessageHeader& h = request.header;
  RecordWriter fields;
  fields.PutText(h.from).PutText(h.to).PutText(h.subject);
  PutAddress(fields, h.origin);
  PutAddress(fields, h.destination);
  fields.Put16(h.writtenDate).Put16(h.writtenTime);
  fields.PutText(request.text).PutText(request.control);
  // The number is kept beside the fingerprint, so the same request at numbers 3 and 4 gives two
  // keys.
  return {number, Checksum(fields.bytes())};
}

RobotJournal::Opened RobotJournal::Load(FileSystem& files, std::string path) {
  files_ = &files;
  path_ = std::move(path);
  // A journal being replaced by a run that was killed leaves its temporary file.
  RemoveLeftovers(files, DirectoryPart(path_));
  loaded_ = LoadJournal(files, path_);
  if (loaded_.state == JournalContents::State::kForeign) return Opened::kForeign;
  if (loaded_.state == JournalContents::State::kUnreadable) return Opened::kUnreadable;
  for (const std::string& record : loaded_.records) {
    RecordReader reader(record);
    const uint8_t type = reader.Get8();
    if (type == kAnsweredRecord) {
      // The count is capped at kKeysPerRecord; the keys are added only when reader.done() holds
      // after the last one, otherwise none of the record's keys count.
      std::vector<RequestKey> keys(std::min<uint32_t>(reader.Get32(), kKeysPerRecord));
      for (RequestKey& key : keys) key = GetKey(reader);
      if (reader.done()) answered_.insert(keys.begin(), keys.end());
    } else if (type == kReplyRecord) {
      RecordedReply recorded;
      recorded.key = GetKey(reader);
      recorded.reply = GetMessage(reader);
      if (reader.done()) replies_.push_back(std::move(recorded));
    } else if (type == kBeginRecord) {
      CommandRecord command;
      command.key = GetKey(reader);
      command.index = reader.Get32();
      CommandIntent& i = command.intent;
      i.letter = static_cast<char>(reader.Get8());
      i.line = reader.GetText();
      i.catalog = reader.GetText();
      i.catalogBefore = reader.Get64();
      i.catalogAfter = reader.Get64();
      i.source = reader.GetText();
      i.target = reader.GetText();
      i.lines = reader.GetText();
      i.result = reader.Get8() != 0;
      i.sourceCatalog = reader.GetText();
      i.sourceBefore = reader.Get64();
      i.sourceAfter = reader.Get64();
      if (reader.done()) commands_.push_back(std::move(command));
    } else if (type == kEndRecord) {
      const RequestKey key = GetKey(reader);
      const uint32_t index = reader.Get32();
      CommandEnd end;
      end.complete = reader.Get8() != 0;
      end.result = reader.Get8() != 0;
      // The end belongs to the last begin of that command.
      for (auto it = commands_.rbegin(); reader.done() && it != commands_.rend(); ++it) {
        if (it->key == key && it->index == index) {
          it->end = end;
          break;
        }
      }
    }
    // A record of a type this build does not know is left out.
  }
  return Opened::kLoaded;
}

// Only the newest begin for the pair counts: if it has no end, the answer is nullopt even when an
// older begin of that command had one.
std::optional<bool> RobotJournal::ResultOf(const RequestKey& key, uint32_t index) const {
  for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
    if (it->key == key && it->index == index) {
      if (it->end) return it->end->result;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Opened lazily with loaded_, so a run that never writes leaves the file alone; a failed open
// leaves writer_ null and the next Write tries again. error_ converting to true means success.
bool RobotJournal::Write(std::string_view record) {
  if (!writer_) {
    writer_ = JournalWriter::Open(*files_, path_, loaded_, &error_);
    if (!writer_) return false;
  }
  error_ = writer_->Append(record);
  return static_cast<bool>(error_);
}

bool RobotJournal::BeginCommand(const RequestKey& key, uint32_t index, const CommandIntent& intent) {
  CommandRecord command{key, index, intent, std::nullopt};
  // The begin enters commands_ only once flushed; on failure nothing is recorded in memory either.
  if (!Write(BeginRecord(command)) || !Flush()) return false;
  commands_.push_back(std::move(command));
  return true;
}

void RobotJournal::EndCommand(const RequestKey& key, uint32_t index, const CommandEnd& end) {
  // Set in memory whether or not the write below succeeds, so ResultOf and Compact in this run see
  // it.
  for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
    if (it->key == key && it->index == index) {
      it->end = end;
      break;
    }
  }
  // Not written, the next run checks the board instead; nothing is lost.
  (void)Write(EndRecord(key, index, end));
}

bool RobotJournal::RecordReply(const RequestKey& key, const NetmailMessage& reply) {
  RecordWriter writer;
  writer.Put8(kReplyRecord);
  PutKey(writer, key);
  PutMessage(writer, reply);
  return Write(writer.bytes());
}

bool RobotJournal::Flush() {
  // No writer means this run appended nothing.
  if (!writer_) return true;
  error_ = writer_->Flush();
  return static_cast<bool>(error_);
}

bool RobotJournal::Compact() {
  std::vector<std::string> records;
  std::vector<RequestKey> keep;
  // Both sets are ordered by RequestKey's <=>, as set_intersection needs. Example: answered {1,3}
  // and seen {1,2} keep only 1.
  std::set_intersection(answered_.begin(), answered_.end(), seen_.begin(), seen_.end(),
                        std::back_inserter(keep));
  // 9000 keys give records of 4096, 4096 and 808.
  for (size_t start = 0; start < keep.size(); start += kKeysPerRecord) {
    const size_t count = std::min(kKeysPerRecord, keep.size() - start);
    RecordWriter writer;
    writer.Put8(kAnsweredRecord).Put32(static_cast<uint32_t>(count));
    for (size_t i = start; i < start + count; ++i) PutKey(writer, keep[i]);
    records.push_back(writer.bytes());
  }
  // The commands of a request still to be answered are replayed when it is.
  for (const CommandRecord& command : commands_) {
    if (answered_.count(command.key) || !seen_.count(command.key)) continue;
    records.push_back(BeginRecord(command));
    if (command.end) records.push_back(EndRecord(command.key, command.index, *command.end));
  }
  // Skipped when nothing was appended, the load was complete and untorn, and the records match
  // byte for byte; a missing journal with nothing to keep is not created.
  const bool unchanged = !writer_ && loaded_.state == JournalContents::State::kRead &&
                         loaded_.cutBytes == 0 && records == loaded_.records;
  if (unchanged || (records.empty() && loaded_.state == JournalContents::State::kMissing)) {
    return true;
  }
  writer_.reset();
  error_ = ReplaceJournal(*files_, path_, records);
  if (!error_) return false;
  // loaded_ now mirrors the new file, so a second Compact without writes finds it unchanged.
  loaded_.state = JournalContents::State::kRead;
  loaded_.records = std::move(records);
  loaded_.cutBytes = 0;
  return true;
}

}  // namespace tessaron
