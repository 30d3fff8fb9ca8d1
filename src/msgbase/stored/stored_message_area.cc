// Stored-message directories as message areas.
//
// The area learns its messages from one directory scan when it is opened and
// keeps track of the messages it adds itself; messages that other programs add
// while the robot runs are seen by the next run (the robot takes no lock).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "base/compare.h"
#include "msgbase/stored/stored_message.h"
#include "platform/safe_files.h"

namespace tessaron {

namespace {

// The file a new message is written to before it is renamed to its number is
// TemporaryName of this: hidden, without the .msg extension other software
// looks for, and with the process id, so two runs never share it.
constexpr const char* kNewMessage = "new.msg";

// Renaming to a number that another program took in the meantime fails; so
// many higher numbers are tried before the write is given up.
constexpr uint32_t kCreateAttempts = 64;

// The number of a message file name "<n>.msg" (any letter case, 1 to
// kMaxMessageNumber); 0 for every other name.
uint32_t MessageNumberOf(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot > 5 ||
      !EqualText(name.substr(dot), ".msg")) {
    return 0;
  }
  uint32_t number = 0;
  for (size_t i = 0; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + static_cast<uint32_t>(name[i] - '0');
  }
  return number <= kMaxMessageNumber ? number : 0;
}

// The directory and a name in it, with the separator the directory uses.
std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '\\' && path.back() != '/') {
    const bool dos = path.find('\\') != std::string::npos && path.find('/') == std::string::npos;
    path += dos ? '\\' : '/';
  }
  path.append(name);
  return path;
}

// Reads at most `limit` bytes of a file; false when it cannot be read.
bool ReadFileStart(FileSystem& files, const std::string& path, size_t limit, std::string* bytes) {
  auto source = files.OpenForReading(path);
  if (!source) return false;
  bytes->clear();
  char buffer[8192];
  while (bytes->size() < limit) {
    const long got = source->Read(buffer, std::min(sizeof buffer, limit - bytes->size()));
    if (got < 0) return false;
    if (got == 0) break;
    bytes->append(buffer, static_cast<size_t>(got));
  }
  return true;
}

// Writes `bytes` to `path`; with `flush`, onto the disk before it returns.
bool WriteWhole(FileSystem& files, const std::string& path, WriteMode mode,
                std::string_view bytes, bool flush) {
  auto sink = files.OpenForWriting(path, mode);
  if (!sink) return false;
  const bool written = sink->Write(bytes.data(), bytes.size()) && (!flush || sink->Sync());
  const bool closed = sink->Close();
  return closed && written;
}

class StoredArea : public MessageArea {
 public:
  StoredArea(FileSystem& files, std::string directory, const LibraryStartup& startup)
      : files_(files), directory_(std::move(directory)), startup_(startup) {}

  // Learns the messages of the directory; false when it is not a directory.
  bool Scan() {
    FileStatus status;
    if (!files_.QueryFileStatus(directory_, &status) || !(status.attributes & 0x10)) return false;
    std::vector<DirEntry> entries;
    RemoveLeftovers(files_, directory_);  // replies a killed run did not finish
    files_.ScanDirectory(directory_, &entries);  // false also for an empty directory
    for (const DirEntry& entry : entries) {
      const uint32_t number = MessageNumberOf(entry.name);
      if (number != 0) names_.emplace(number, entry.name);  // the first spelling wins
    }
    return true;
  }

  uint32_t HighestMessage() override { return names_.empty() ? 0 : names_.rbegin()->first; }

  uint32_t NextMessage(uint32_t after) override {
    const auto next = names_.upper_bound(after);
    return next == names_.end() ? 0 : next->first;
  }

  MessageStatus ReadMessage(uint32_t number, NetmailMessage* message) override {
    std::string bytes;
    const MessageStatus loaded = Load(number, &bytes);
    if (loaded != MessageStatus::kDone) return loaded;
    NetmailMessage read;
    if (!DecodeStoredMessage(bytes, startup_, &read.header, &read.text, &read.control)) {
      return MessageStatus::kNotRead;
    }
    *message = std::move(read);
    return MessageStatus::kDone;
  }

  // Only the header's attribute word is rewritten, in place; the text stays
  // untouched, and so does every byte this layer does not model.
  MessageStatus MarkReceived(uint32_t number) override {
    std::string bytes;
    const MessageStatus loaded = Load(number, &bytes);
    if (loaded != MessageStatus::kDone) return loaded;
    MessageHeader before;
    std::string text;
    if (!DecodeStoredMessage(bytes, startup_, &before, &text)) return MessageStatus::kNotRead;
    MessageHeader after = before;
    after.attributes |= kAttributeReceived;
    std::string raw = bytes.substr(0, kStoredHeaderSize);
    PatchStoredHeader(before, after, &raw);
    // The mark is not flushed: see Sync.
    if (!WriteWhole(files_, PathOf(number), WriteMode::kUpdate, raw, false)) {
      return MessageStatus::kNotWritten;
    }
    return MessageStatus::kDone;
  }

  uint32_t Append(const NetmailMessage& message) override {
    return AddMessage(EncodeStoredMessage(message.header, message.text, message.control));
  }

  // The new messages' names; a message's data were flushed before it got its
  // name. Marks are not flushed (message_base.h).
  bool Sync() override {
    if (!appended_) return true;
    appended_ = false;
    return files_.SyncDirectory(directory_);
  }

  uint32_t MessageLimit() override { return 0; }

 private:
  std::string PathOf(uint32_t number) const { return JoinPath(directory_, names_.at(number)); }

  // Reads the file of message `number`; one byte more than the longest
  // message shows a text that is too long.
  MessageStatus Load(uint32_t number, std::string* bytes) {
    if (names_.find(number) == names_.end()) return MessageStatus::kNotOpened;
    if (!ReadFileStart(files_, PathOf(number), kStoredHeaderSize + kMaxTextLength + 1, bytes)) {
      return MessageStatus::kNotOpened;
    }
    return MessageStatus::kDone;
  }

  // Writes a new message under the next free number; its number, 0 when it fails.
  uint32_t AddMessage(std::string_view bytes) {
    const std::string temporary = TemporaryName(JoinPath(directory_, kNewMessage));
    // A reply is on the disk before it gets its number, so that a crash never
    // leaves a cut message under a message name.
    if (!WriteWhole(files_, temporary, WriteMode::kTruncate, bytes, true)) {
      (void)files_.Remove(temporary);  // a leftover temporary is no message
      return 0;
    }
    uint32_t number = HighestMessage() + 1;
    for (uint32_t attempt = 0; attempt < kCreateAttempts && number <= kMaxMessageNumber;
         ++attempt, ++number) {
      const std::string name = std::to_string(number) + ".msg";
      // Never over an existing message, whoever wrote it.
      if (files_.RenameNew(temporary, JoinPath(directory_, name))) {
        names_[number] = name;
        appended_ = true;
        return number;
      }
    }
    (void)files_.Remove(temporary);  // a leftover temporary is no message
    return 0;
  }

  FileSystem& files_;
  std::string directory_;
  LibraryStartup startup_;
  std::map<uint32_t, std::string> names_;
  bool appended_ = false;  // a name was added since the last Sync
};

}  // namespace

std::unique_ptr<MessageArea> OpenStoredArea(FileSystem& files, std::string_view path,
                                            const LibraryStartup& startup) {
  auto area = std::make_unique<StoredArea>(files, std::string(path), startup);
  if (!area->Scan()) return nullptr;
  return area;
}

}  // namespace tessaron
