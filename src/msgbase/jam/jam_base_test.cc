#include "msgbase/jam/jam_base.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "msgbase/message_bases.h"
#include "platform/real_file_system.h"
#include "support/forwarding_file_system.h"
#include "support/jam_base_bytes.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::BuildJamBase;
using testing_support::JamRequest;
using testing_support::JamTestBase;
using testing_support::JamTestMessage;
using testing_support::TempDir;

// 16 Dec 2026 09:30:04 UTC; the tests run with the zone three hours east, so
// local seconds are 12:30:04 read as UTC.
constexpr std::time_t kNow = 0x6B225A1C;
constexpr uint32_t kNowLocal = 0x6B225A1C + 3 * 3600;

class JamBaseTest : public ::testing::Test {
 protected:
  JamBaseTest() {
    const char* zone = std::getenv("TZ");
    if (zone) savedZone_ = zone;
    hadZone_ = zone != nullptr;
    setenv("TZ", "UTC-3", 1);
    tzset();
  }
  ~JamBaseTest() override {
    if (hadZone_) {
      setenv("TZ", savedZone_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  void Write(const JamTestBase& base) {
    const auto files = BuildJamBase(base);
    dir.Write("net.jhr", files.jhr);
    dir.Write("net.jdt", files.jdt);
    dir.Write("net.jdx", files.jdx);
    dir.Write("net.jlr", files.jlr);
  }
  std::unique_ptr<MessageArea> Open(int attempts = 3) {
    MessageBases library(*through, clock);
    LibraryStartup startup;
    startup.ownAddresses = {{1, 240, 100, 0}};
    library.OpenLibrary(startup);
    library.SetLockWait({attempts, std::chrono::milliseconds(20)});
    auto area = library.OpenArea(dir.Path("net"), kAreaOpenExisting, kAreaTypeJam);
    failure = library.OpenFailure();
    return area;
  }
  testing_support::JamReadBack Back() {
    return testing_support::ReadJamBase(dir.Read("net.jhr"), dir.Read("net.jdt"),
                                        dir.Read("net.jdx"));
  }
  // Reads message `number`; the text, or "(none)" / "(unread)".
  std::string Text(MessageArea& area, uint32_t number, MessageHeader* header = nullptr,
                   std::string* control = nullptr) {
    NetmailMessage message;
    switch (area.ReadMessage(number, &message)) {
      case MessageStatus::kDone:
        break;
      case MessageStatus::kNotRead:
        return "(unread)";
      default:
        return "(none)";
    }
    if (header) *header = message.header;
    if (control) *control = message.control;
    return message.text;
  }
  // Every number the robot's scan visits.
  std::vector<uint32_t> Numbers(MessageArea& area) {
    std::vector<uint32_t> numbers;
    for (uint32_t n = area.NextMessage(0); n != 0 && n <= area.HighestMessage();
         n = area.NextMessage(n)) {
      numbers.push_back(n);
    }
    return numbers;
  }
  // Appends a reply; its number, 0 when it was not written.
  uint32_t Reply(MessageArea& area, const std::string& to, const std::string& text) {
    NetmailMessage reply;
    reply.header.attributes = kAttributeLocal;
    reply.header.from = "Tessaron";
    reply.header.to = to;
    reply.header.subject = "Files";
    reply.header.origin = {2, 240, 100, 0};
    reply.header.destination = {2, 240, 5, 3};
    reply.header.writtenDate = reply.header.arrivedDate = MakePackedDate(16, 12, 2026);
    reply.header.writtenTime = reply.header.arrivedTime = MakePackedTime(12, 30, 4);
    reply.control = "\x01PID: Tessaron 2.5\x01MSGID: 2:240/100 6b225a1c";
    reply.text = text;
    return area.Append(reply);
  }
  // The base's four files as they are.
  std::string Files() {
    return dir.Read("net.jhr") + "|" + dir.Read("net.jdt") + "|" + dir.Read("net.jdx") + "|" +
           dir.Read("net.jlr");
  }

  TempDir dir;
  RealFileSystem real;
  FileSystem* through = &real;  // what the area opens its files through
  FixedClock clock{kNow};
  std::string failure;

 private:
  std::string savedZone_;
  bool hadZone_ = false;
};

TEST_F(JamBaseTest, OpensOnlyAWholeSoundBaseAndSaysWhyNot) {
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(failure, dir.Path("net") + ".jhr: missing");
  JamTestBase base;
  base.messages = {JamRequest("Tessaron", "H\r"), JamRequest("Tessaron", "F x\r")};
  Write(base);
  ASSERT_NE(Open(), nullptr);
  const std::string jhr = dir.Read("net.jhr"), jdt = dir.Read("net.jdt"), jdx = dir.Read("net.jdx");
  const struct {
    const char* what;
    std::string jhr, jdt, jdx;
    const char* missing;
    std::string failure;
  } refused[] = {
      {"no text file", jhr, jdt, jdx, "net.jdt", ".jdt: missing"},
      {"no index", jhr, jdt, jdx, "net.jdx", ".jdx: missing"},
      {"no lastread file", jhr, jdt, jdx, "net.jlr",
       ".jlr: missing (other JAM programs cannot open the base without it)"},
      {"cut base header", jhr.substr(0, 1000), "", "", nullptr,
       ".jhr: shorter than its 1024-byte base header"},
      {"wrong signature", "JAN" + jhr.substr(3), jdt, jdx, nullptr, ".jhr: no JAM signature"},
      {"torn index record", jhr, jdt, jdx + "\xFF\xFF", nullptr, ".jdx: not whole 8-byte records"},
      {"headers cut short", jhr.substr(0, jhr.size() - 5), jdt, jdx, nullptr,
       ".jhr: cut short (the header of message 2 does not lie inside it)"},
      {"index past the headers", jhr, jdt,
       jdx + jdx.substr(0, 4) + std::string("\x00\x10\x00\x00", 4), nullptr,
       ".jhr: cut short (the header of message 3 does not lie inside it)"},
      {"texts cut short", jhr, jdt.substr(0, jdt.size() - 1), jdx, nullptr,
       ".jdt: cut short (the text of message 2 ends past its end)"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    Write(base);
    dir.Write("net.jhr", c.jhr);
    dir.Write("net.jdt", c.jdt);
    dir.Write("net.jdx", c.jdx);
    if (c.missing) std::remove(dir.Path(c.missing).c_str());
    const std::string before = Files();
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(failure, dir.Path("net") + c.failure);
    EXPECT_EQ(Files(), before);  // never written to
  }
  // Any letter case of the files, and an empty base.
  Write({});
  for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"}) {
    std::string upper = ext;
    for (char& ch : upper) ch = static_cast<char>(toupper(ch));
    std::rename(dir.Path(std::string("net") + ext).c_str(), dir.Path("NET" + upper).c_str());
  }
  auto empty = Open();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->HighestMessage(), 0u);
  EXPECT_EQ(Numbers(*empty), std::vector<uint32_t>{});
}

TEST_F(JamBaseTest, ReadsMessagesAsTossersAndEditorsStoreThem) {
  JamTestMessage deleted = JamRequest("Tessaron", "D\r");
  deleted.attribute |= 0x80000000;
  JamTestMessage hole;
  hole.hole = true;
  JamTestMessage editor = JamRequest("tessaron", "\x01MSGID: 2:240/5 1\rS x\r");
  editor.subfields = {{2, "Ann"}, {3, "tessaron"}, {6, "Hi"}, {0, "240/7"}, {1, "240/100"}};
  editor.attribute = 0x00000005 | 0x00000008;  // local, private, read
  editor.gapBefore = 13;                       // a dead header's room before it
  JamTestMessage empty = JamRequest("Tessaron", std::string(1, '\0'));  // crashmail's empty text
  JamTestBase base;
  base.messages = {JamRequest("Tessaron", "H\rF arc\r"), deleted, hole, editor, empty};
  Write(base);
  auto area = Open();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->HighestMessage(), 5u);
  EXPECT_EQ(Numbers(*area), (std::vector<uint32_t>{1, 4, 5}));  // holes passed over
  MessageHeader header;
  EXPECT_EQ(Text(*area, 1, &header), "H\rF arc\r");
  EXPECT_EQ(header.from, "Joe User");
  EXPECT_EQ(header.to, "Tessaron");
  EXPECT_EQ(header.subject, "Files");
  EXPECT_EQ(header.origin, (NetAddress{2, 240, 5, 0}));
  EXPECT_EQ(header.destination, (NetAddress{2, 240, 100, 0}));
  EXPECT_EQ(header.attributes, 0x0009u);  // private, sent: not received
  EXPECT_EQ(header.writtenDate, MakePackedDate(16, 12, 2026));
  EXPECT_EQ(header.writtenTime, MakePackedTime(19, 52, 40));
  EXPECT_EQ(Text(*area, 4, &header), "S x\r");
  EXPECT_EQ(header.attributes, 0x0105u);                 // local, private, received
  EXPECT_EQ(header.origin, (NetAddress{1, 240, 7, 0}));  // zone of the own address
  EXPECT_EQ(Text(*area, 5), "");
  for (uint32_t gone : {0u, 2u, 3u, 6u}) EXPECT_EQ(Text(*area, gone), "(none)") << gone;
  EXPECT_EQ(area->TakeFailure(), "");  // gaps are not failures
}

TEST_F(JamBaseTest, NumbersAreTheBasesOwnEvenFarAbove32767) {
  JamTestBase base;
  base.baseNumber = 70000;  // a base packed for years
  base.messages = {JamRequest("Tessaron", "H\r"), JamRequest("Tessaron", "F a\r")};
  Write(base);
  auto area = Open();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(Numbers(*area), (std::vector<uint32_t>{70000, 70001}));
  EXPECT_EQ(Text(*area, 70001), "F a\r");
  ASSERT_EQ(area->MarkReceived(70001), MessageStatus::kDone);
  ASSERT_EQ(Reply(*area, "Joe User", "x"), 70002u);
  EXPECT_EQ(area->HighestMessage(), 70002u);
  EXPECT_EQ(Back().problem, "");
  EXPECT_EQ(Back().messages[2].number, 70002u);

  // Base number 0 reads as 1; a header may be numbered either way (1 as an
  // editor numbers it, or its position as a writer that takes the 0 literally
  // does); the base number stays 0.
  base.baseNumber = 0;
  base.messages[0].number = 1;
  Write(base);  // message 2's header says 1: its position
  area = Open();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(Numbers(*area), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(Text(*area, 1), "H\r");
  EXPECT_EQ(Text(*area, 2), "F a\r");
  ASSERT_EQ(Reply(*area, "Joe User", "x"), 3u);
  const auto back = Back();
  EXPECT_EQ(back.baseNumber, 0u);
  ASSERT_EQ(back.messages.size(), 3u);
  EXPECT_EQ(back.messages[2].number, 3u);

  // No number past 0xFFFFFFFF: the last one is read, nothing is appended.
  base.baseNumber = 0xFFFFFFFE;
  base.messages[0].number = 0;
  Write(base);
  area = Open();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(Numbers(*area), (std::vector<uint32_t>{0xFFFFFFFE, 0xFFFFFFFF}));
  const std::string before = Files();
  EXPECT_EQ(Reply(*area, "Joe User", "x"), 0u);
  EXPECT_EQ(area->TakeFailure(), dir.Path("net") + ": no message number left");
  EXPECT_EQ(Files(), before);
}

uint32_t Word(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
         static_cast<unsigned char>(bytes[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

TEST_F(JamBaseTest, AppendsAReplyThatOtherJamProgramsRead) {
  JamTestBase base;
  base.modCounter = 7;
  base.messages = {JamRequest("Tessaron", "H\r")};
  Write(base);
  const std::string jhr = dir.Read("net.jhr"), jdt = dir.Read("net.jdt"), jlr = dir.Read("net.jlr");
  auto area = Open();
  ASSERT_NE(area, nullptr);
  const std::string text = "\r    H\rHelp\r\r---\r";
  ASSERT_EQ(Reply(*area, "Joe User", text), 2u);
  EXPECT_TRUE(area->Sync());
  EXPECT_EQ(area->HighestMessage(), 2u);

  const auto back = Back();
  ASSERT_EQ(back.problem, "");
  ASSERT_EQ(back.messages.size(), 2u);
  // Counters raised, every other byte of the base header kept.
  EXPECT_EQ(back.modCounter, 8u);
  EXPECT_EQ(back.activeMessages, 2u);
  EXPECT_EQ(back.passwordCrc, 0xFEFEFEFFu);
  EXPECT_EQ(back.dateCreated, 0x6B22D000u);
  EXPECT_EQ(back.reserved, jhr.substr(24, 1000));
  // Appended at the ends: the texts without a NUL, the headers after the last.
  EXPECT_EQ(dir.Read("net.jdt"), jdt + text);
  EXPECT_EQ(dir.Read("net.jhr").substr(1024, jhr.size() - 1024), jhr.substr(1024));
  EXPECT_EQ(dir.Read("net.jlr"), jlr);
  const auto& reply = back.messages[1];
  EXPECT_EQ(reply.headerOffset, jhr.size());
  EXPECT_EQ(reply.number, 2u);
  EXPECT_EQ(reply.toCrc, testing_support::JamCrcOf("Joe User"));
  EXPECT_EQ(reply.attribute, 0x02000005u);  // netmail, private, local
  EXPECT_EQ(reply.msgIdCrc, testing_support::JamCrcOf("2:240/100 6b225a1c"));
  EXPECT_EQ(reply.replyCrc, 0xFFFFFFFFu);
  EXPECT_EQ(reply.passwordCrc, 0xFFFFFFFFu);
  EXPECT_EQ(reply.dateWritten, kNowLocal);
  EXPECT_EQ(reply.dateReceived, 0u);
  EXPECT_EQ(reply.dateProcessed, 0u);
  for (uint32_t zero : {reply.replyTo, reply.reply1st, reply.replyNext, reply.timesRead,
                        reply.attribute2, reply.cost}) {
    EXPECT_EQ(zero, 0u);
  }
  EXPECT_EQ(Word(reply.fixed, 4), 1u);  // revision 1, reserved word 0
  const testing_support::JamTestSubfields subfields = {
      {2, "Tessaron"},          {3, "Joe User"},  {6, "Files"},
      {0, "2:240/100"},         {1, "2:240/5.3"}, {7, "Tessaron 2.5"},
      {4, "2:240/100 6b225a1c"}};
  EXPECT_EQ(reply.subfields, subfields);
  EXPECT_EQ(reply.text, text);
  // Read back through the area, as the robot's next scan sees it.
  MessageHeader header;
  std::string control;
  EXPECT_EQ(Text(*area, 2, &header, &control), text);
  EXPECT_EQ(header.attributes, 0x0101u);
  EXPECT_EQ(header.destination, (NetAddress{2, 240, 5, 3}));
  EXPECT_EQ(control, "\x01PID: Tessaron 2.5\x01MSGID: 2:240/100 6b225a1c");
}

TEST_F(JamBaseTest, MarksARequestInItsFixedHeaderAlone) {
  JamTestBase base;
  base.messages = {JamRequest("Tessaron", "H\r"), JamRequest("Tessaron", "F x\r")};
  Write(base);
  const std::string jdt = dir.Read("net.jdt"), jdx = dir.Read("net.jdx");
  auto area = Open();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(Text(*area, 2), "F x\r");
  // Meanwhile another program sets a bit of its own and moves the counter on.
  base.modCounter = 9;
  base.messages[1].attribute |= 0x00400000;
  Write(base);
  const std::string moved = dir.Read("net.jhr");
  ASSERT_EQ(area->MarkReceived(2), MessageStatus::kDone);

  // Only the attribute, the date received and the counter change.
  std::string expected = moved;
  const size_t at = Word(jdx, 12);
  expected[8] = 10;
  expected[at + 52] = 0x1C;  // private, sent, and now read; the other bit kept
  for (int i = 0; i < 4; ++i) {
    expected[at + 40 + i] = static_cast<char>((kNowLocal >> (8 * i)) & 0xFF);
  }
  EXPECT_EQ(dir.Read("net.jhr"), expected);
  EXPECT_EQ(dir.Read("net.jdt"), jdt);
  EXPECT_EQ(dir.Read("net.jdx"), jdx);
  EXPECT_EQ(Back().messages[1].attribute, 0x0240001Cu);
  MessageHeader header;
  EXPECT_EQ(Text(*area, 2, &header), "F x\r");
  EXPECT_EQ(header.attributes, 0x000Du);  // private, sent, received

  // Marking it again changes nothing; a message deleted meanwhile is not marked.
  ASSERT_EQ(area->MarkReceived(2), MessageStatus::kDone);
  EXPECT_EQ(dir.Read("net.jhr"), expected);
  base.messages[0].attribute |= 0x80000000;
  Write(base);
  const std::string deleted = Files();
  EXPECT_EQ(area->MarkReceived(1), MessageStatus::kNotOpened);
  EXPECT_EQ(area->MarkReceived(3), MessageStatus::kNotOpened);
  EXPECT_EQ(Files(), deleted);
}

void Put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST_F(JamBaseTest, ADamagedMessageIsReportedAndNeverWrittenInto) {
  JamTestBase base;
  base.messages = {JamRequest("Tessaron", "H\r"), JamRequest("Tessaron", "F x\r"),
                   JamRequest("Tessaron", "S y\r")};
  Write(base);
  const std::string jhr = dir.Read("net.jhr"), jdx = dir.Read("net.jdx");
  const size_t second = Word(jdx, 12);
  struct Case {
    const char* what;
    size_t offset;  // in the header file, or past it: in the index
    uint32_t value;
    std::string failure;
  };
  const Case cases[] = {
      {"index outside the headers", jhr.size() + 12, 0x00100000,
       "message 2: its index record points outside the header file"},
      {"index into the base header", jhr.size() + 12, 100,
       "message 2: its index record points outside the header file"},
      {"no signature", second, 0x004E414A,
       "message 2: no message header where its index record points"},
      {"revision 2", second + 4, 2, "message 2: header revision 2"},
      {"another number", second + 48, 7, "message 2: its header says message 7"},
      {"subfields past the headers", second + 8, 0x00010000,
       "message 2: subfields past the end of " + dir.Path("net") + ".jhr"},
      {"subfields torn", second + 8, 10, "message 2: subfields that do not fill their length"},
      {"text past the texts", second + 64, 0x00100000,
       "message 2: text past the end of " + dir.Path("net") + ".jdt"},
      {"encrypted text", second + 52, 0x02080014,
       "message 2: text stored encrypted, compressed or escaped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(base);
    std::string damagedJhr = jhr, damagedJdx = jdx;
    if (c.offset >= jhr.size()) {
      Put32(damagedJdx, c.offset - jhr.size(), c.value);
    } else {
      Put32(damagedJhr, c.offset, c.value);
    }
    dir.Write("net.jhr", damagedJhr);
    dir.Write("net.jdx", damagedJdx);
    auto area = Open();
    ASSERT_NE(area, nullptr) << failure;
    EXPECT_EQ(Numbers(*area), (std::vector<uint32_t>{1, 2, 3}));  // reported, not passed over
    EXPECT_EQ(Text(*area, 1), "H\r");
    EXPECT_EQ(Text(*area, 2), "(none)");
    EXPECT_EQ(area->TakeFailure(), c.failure);
    EXPECT_EQ(area->TakeFailure(), "");  // taken
    EXPECT_EQ(Text(*area, 3), "S y\r");
    // The damaged message is never marked; a reply still goes at the ends.
    const std::string before = dir.Read("net.jhr");
    EXPECT_EQ(area->MarkReceived(2), MessageStatus::kNotOpened);
    EXPECT_EQ(area->TakeFailure(), c.failure);
    EXPECT_EQ(dir.Read("net.jhr"), before);
    EXPECT_EQ(Reply(*area, "Joe User", "x"), 4u);
    EXPECT_EQ(dir.Read("net.jhr").substr(1024, before.size() - 1024), before.substr(1024));
  }
  // A text longer than the robot takes is opened but not read.
  base.messages[1].text = std::string(kMaxTextLength + 1, 'x');
  Write(base);
  auto area = Open();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(Text(*area, 2), "(unread)");
  EXPECT_EQ(area->TakeFailure(), "message 2: text longer than 65535 bytes");
  const std::string before = Files();
  EXPECT_EQ(area->MarkReceived(2), MessageStatus::kNotRead);
  EXPECT_EQ(Files(), before);
}

// Another process holds the byte-0 record lock, as crashmail or GoldED does
// while it changes the base.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(path.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      lock.l_len = 1;
      const char ok = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
      (void)!write(ready[1], &ok, 1);
      char c;
      (void)!read(release_[0], &c, 1);
      _exit(0);
    }
    char ok = 'n';
    (void)!read(ready[0], &ok, 1);
    locked_ = ok == 'y';
    close(ready[0]);
    close(ready[1]);
  }
  ~LockHolder() {
    if (pid_ > 0) {
      (void)!write(release_[1], "x", 1);
      waitpid(pid_, nullptr, 0);
    }
    close(release_[0]);
    close(release_[1]);
  }
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
  bool locked_ = false;
};

TEST_F(JamBaseTest, ABaseLockedByAnotherProgramIsNeitherOpenedNorWritten) {
  JamTestBase base;
  base.messages = {JamRequest("Tessaron", "H\r")};
  Write(base);
  auto area = Open();
  ASSERT_NE(area, nullptr);
  const std::string before = Files();
  {
    LockHolder holder(dir.Path("net.jhr"));
    ASSERT_TRUE(holder.locked());
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(failure, dir.Path("net") + ".jhr: locked by another program");
    EXPECT_EQ(Text(*area, 1), "H\r");  // reading takes no lock
    EXPECT_EQ(Reply(*area, "Joe User", "x"), 0u);
    EXPECT_EQ(area->TakeFailure(), dir.Path("net") + ".jhr: locked by another program");
    EXPECT_EQ(area->MarkReceived(1), MessageStatus::kNotWritten);
    EXPECT_EQ(Files(), before);
  }
  // Once the other program is done, the lock is ours; and we release it.
  EXPECT_EQ(Reply(*area, "Joe User", "x"), 2u);
  EXPECT_EQ(area->MarkReceived(1), MessageStatus::kDone);
  LockHolder after(dir.Path("net.jhr"));
  EXPECT_TRUE(after.locked());
}

// Records the writes and flushes made through the files it opens, and fails
// every write after the first `allowed` (a kill or a full disk at that step).
class WriteLog : public testing_support::ForwardingFileSystem {
 public:
  explicit WriteLog(FileSystem& inner) : ForwardingFileSystem(inner) {}
  std::vector<std::string> steps;
  size_t allowed = SIZE_MAX;  // writes that succeed
  size_t writes = 0;

  std::unique_ptr<UpdateFile> OpenForUpdate(std::string_view path) override {
    auto file = inner().OpenForUpdate(path);
    if (!file) return nullptr;
    return std::make_unique<Logged>(std::move(file), std::string(path.substr(path.size() - 3)),
                                    *this);
  }

 private:
  class Logged : public UpdateFile {
   public:
    Logged(std::unique_ptr<UpdateFile> file, std::string name, WriteLog& log)
        : file_(std::move(file)), name_(std::move(name)), log_(log) {}
    long ReadAt(uint64_t offset, char* buffer, size_t size) override {
      return file_->ReadAt(offset, buffer, size);
    }
    bool WriteAt(uint64_t offset, const char* data, size_t size) override {
      uint64_t end = 0;
      file_->Size(&end);
      log_.steps.push_back("write " + name_ +
                           (offset == 0     ? " start"
                            : offset == end ? " end"
                                            : " in place"));
      return ++log_.writes <= log_.allowed && file_->WriteAt(offset, data, size);
    }
    bool Size(uint64_t* size) override { return file_->Size(size); }
    bool Sync() override {
      log_.steps.push_back("sync " + name_);
      return file_->Sync();
    }
    bool TryLockFirstByte() override {
      log_.steps.push_back("lock " + name_);
      return file_->TryLockFirstByte();
    }
    void UnlockFirstByte() override {
      log_.steps.push_back("unlock " + name_);
      file_->UnlockFirstByte();
    }

   private:
    std::unique_ptr<UpdateFile> file_;
    std::string name_;
    WriteLog& log_;
  };
};

TEST_F(JamBaseTest, ChangesAreMadeInAnOrderThatLeavesAReadableBaseAtEveryStep) {
  JamTestBase base;
  base.messages = {JamRequest("Tessaron", "H\r")};
  Write(base);
  WriteLog log(real);
  through = &log;
  auto area = Open();
  ASSERT_NE(area, nullptr);
  log.steps.clear();
  ASSERT_EQ(Reply(*area, "Joe User", "x"), 2u);
  ASSERT_TRUE(area->Sync());
  ASSERT_EQ(area->MarkReceived(1), MessageStatus::kDone);
  ASSERT_TRUE(area->Sync());  // nothing appended since: nothing flushed
  // The bytes of the message reach the disk before the index numbers it; the
  // index and the base header before the request is marked.
  const std::vector<std::string> order = {
      "lock jhr",      "write jdt end",      "write jhr end",   "sync jdt",  "sync jhr",
      "write jdx end", "write jhr start",    "unlock jhr",      "sync jdx",  "sync jhr",
      "lock jhr",      "write jhr in place", "write jhr start", "unlock jhr"};
  EXPECT_EQ(log.steps, order);

  // Stopped after each write of the append, the base still reads whole, with
  // the request as it was, and the next run appends after the leftovers.
  for (size_t allowed = 0; allowed < 4; ++allowed) {
    SCOPED_TRACE(allowed);
    Write(base);
    log.allowed = allowed;
    log.writes = 0;
    area = Open();
    ASSERT_NE(area, nullptr);
    // Once the index record is written the message is there, counted or not.
    EXPECT_EQ(Reply(*area, "Joe User", "x"), allowed == 3 ? 2u : 0u);
    auto back = Back();
    EXPECT_EQ(back.problem, "");
    EXPECT_EQ(back.messages.size(), allowed == 3 ? 2u : 1u);
    log.allowed = SIZE_MAX;
    area = Open();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(Text(*area, 1), "H\r");
    ASSERT_EQ(Reply(*area, "Joe User", "again"), allowed == 3 ? 3u : 2u);
    back = Back();
    EXPECT_EQ(back.problem, "");
    EXPECT_EQ(back.messages.back().text, "again");
  }
}

}  // namespace
}  // namespace tessaron
