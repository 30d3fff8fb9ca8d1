#include "msgbase/squish/squish_base.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "msgbase/message_bases.h"
#include "msgbase/squish/squish_format.h"
#include "msgbase/stored/stored_message.h"
#include "platform/real_file_system.h"
#include "support/recording_file_system.h"
#include "support/squish_base_bytes.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::BuildSquishBase;
using testing_support::Call;
using testing_support::RecordingFileSystem;
using testing_support::ReadSquishBase;
using testing_support::SquishRequest;
using testing_support::SquishTestBase;
using testing_support::SquishTestMessage;
using testing_support::TempDir;

class SquishBaseTest : public ::testing::Test {
 protected:
  void Write(const SquishTestBase& base) {
    const auto files = BuildSquishBase(base);
    dir.Write("net.sqd", files.sqd);
    dir.Write("net.sqi", files.sqi);
  }
  std::unique_ptr<MessageArea> Open(int attempts = 3) { return OpenThrough(real, attempts); }
  std::unique_ptr<MessageArea> OpenThrough(FileSystem& files, int attempts = 3) {
    MessageBases library(files);
    LibraryStartup startup;
    startup.ownAddresses = {{1, 240, 100, 0}};
    library.OpenLibrary(startup);
    library.SetLockWait({attempts, std::chrono::milliseconds(20)});
    return library.OpenArea(dir.Path("net"), kAreaOpenExisting, kAreaTypeSquish);
  }
  testing_support::SquishReadBack Back() {
    return ReadSquishBase(dir.Read("net.sqd"), dir.Read("net.sqi"));
  }
  // Reads message `number`; the text, or "(none)".
  std::string Text(MessageArea& area, uint32_t number, MessageHeader* header = nullptr) {
    NetmailMessage read;
    const MessageStatus status = area.ReadMessage(number, &read);
    if (status == MessageStatus::kNotOpened) return "(none)";
    if (status != MessageStatus::kDone) return "(unread)";
    if (header) *header = read.header;
    return read.text;
  }
  // The new message's number, 0 when it was not written.
  uint32_t Reply(MessageArea& area, const std::string& to, const std::string& text) {
    NetmailMessage reply;
    MessageHeader& header = reply.header;
    header.attributes = kAttributeLocal;
    header.from = "Tessaron";
    header.to = to;
    header.subject = "Files";
    header.origin = {2, 240, 100, 0};
    header.destination = {2, 240, 5, 3};
    header.writtenDate = header.arrivedDate = MakePackedDate(16, 12, 2026);
    header.writtenTime = header.arrivedTime = MakePackedTime(9, 30, 4);
    reply.control = "\x01PID: Tessaron 2.5\x01MSGID: 2:240/100 6b225a1c";
    reply.text = text;
    return area.Append(reply);
  }

  TempDir dir;
  RealFileSystem real;
};

TEST_F(SquishBaseTest, OpensOnlyAnExistingSoundBase) {
  EXPECT_EQ(Open(), nullptr);  // missing
  Write({});
  dir.Write("net.sqi", "");
  ASSERT_NE(Open(), nullptr);  // empty
  EXPECT_EQ(Open()->HighestMessage(), 0u);
  const std::string sqd = dir.Read("net.sqd");
  const struct {
    const char* what;
    std::string sqd;
  } refused[] = {
      {"no index", ""},
      {"cut header", sqd.substr(0, 200)},
      {"frame header size 30", sqd.substr(0, 130) + "\x1e" + sqd.substr(131)},
      {"header length 100", "\x64" + sqd.substr(1)},
      {"end past 2 GB", sqd.substr(0, 120) + "\x00\x00\x00\x80" + sqd.substr(124)},
  };
  for (const auto& c : refused) {
    dir.Write("net.sqd", c.sqd);
    if (std::string(c.what) == "no index") std::remove(dir.Path("net.sqi").c_str());
    EXPECT_EQ(Open(), nullptr) << c.what;
    dir.Write("net.sqi", "");
  }
  // Any letter case of the files.
  std::rename(dir.Path("net.sqi").c_str(), dir.Path("NET.SQI").c_str());
  dir.Write("NET.SQD", sqd);
  std::remove(dir.Path("net.sqd").c_str());
  EXPECT_NE(Open(), nullptr);
}

TEST_F(SquishBaseTest, ReadsMessagesAsTossersAndEditorsStoreThem) {
  SquishTestMessage withNuls = SquishRequest("Tessaron", "H\rF arc\r");
  withNuls.control += '\0';
  withNuls.text += '\0';
  withNuls.slack = 40;  // a frame bigger than its message
  SquishTestMessage withinZone = SquishRequest("Tessaron", "S x\r");
  withinZone.destination = {0, 240, 100, 0};  // zone left 0, no INTL
  withinZone.origin = {0, 240, 5, 0};
  withinZone.control = "\x01MSGID: 2:240/5 1\x01" "FMPT 7";
  SquishTestMessage fullName = SquishRequest(std::string(36, 'n'), "H\r");
  SquishTestBase base;
  base.messages = {SquishRequest("Tessaron", "H\r"), withNuls, withinZone, fullName};
  base.freeFrameFirst = true;
  base.spareIndexRecords = 5;
  Write(base);
  auto area = Open();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->HighestMessage(), 4u);  // the count, not the index size
  MessageHeader header;
  // The Via line after the text is a kludge, never a command line.
  EXPECT_EQ(Text(*area, 1, &header), "H\r");
  EXPECT_EQ(header.to, "Tessaron");
  EXPECT_EQ(header.attributes, 0x00020001u);
  EXPECT_EQ(header.origin, (NetAddress{2, 240, 5, 0}));
  EXPECT_EQ(header.destination, (NetAddress{2, 240, 100, 0}));
  EXPECT_EQ(header.writtenDate, 0x5B90);
  EXPECT_EQ(Text(*area, 2), "H\rF arc\r");
  // Zones the header leaves 0: the zone of the matching own address.
  EXPECT_EQ(Text(*area, 3, &header), "S x\r");
  EXPECT_EQ(header.destination, (NetAddress{1, 240, 100, 0}));
  EXPECT_EQ(header.origin, (NetAddress{1, 240, 5, 7}));
  NetmailMessage read;
  ASSERT_EQ(area->ReadMessage(3, &read), MessageStatus::kDone);
  // The addressing item is the header's; the Via line after the text comes last.
  EXPECT_EQ(read.control, "\x01MSGID: 2:240/5 1\x01Via 2:240/5 @20261216.080000 tosser");
  EXPECT_EQ(Text(*area, 4, &header), "H\r");
  EXPECT_EQ(header.to, std::string(36, 'n'));  // a full field without NUL
  EXPECT_EQ(Text(*area, 5), "(none)");
  EXPECT_EQ(Text(*area, 0), "(none)");
}

// The reply is read back by the tests' own walk of the format (written apart
// from this code, see squish_base_bytes.h), which checks frame chain, index
// and header against each other, and then by the robot's next scan.
TEST_F(SquishBaseTest, AppendsAReplyWhoseFramesIndexAndHeaderAnIndependentReaderAccepts) {
  SquishTestBase base;
  base.messages = {SquishRequest("Tessaron", "H\r")};
  base.freeFrameFirst = true;
  base.spareIndexRecords = 2;
  Write(base);
  const size_t before = dir.Read("net.sqd").size();
  auto area = Open();
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(Reply(*area, "Joe User", "\r    H\rHelp\r\r---\r"), 2u);
  EXPECT_EQ(area->HighestMessage(), 2u);
  ASSERT_TRUE(area->Sync());

  const auto back = Back();
  ASSERT_EQ(back.problem, "");
  ASSERT_EQ(back.messages.size(), 2u);
  const auto& reply = back.messages[1];
  EXPECT_EQ(reply.offset, before);  // at the end: the free frame is not reused
  EXPECT_EQ(reply.uid, 2u);
  EXPECT_EQ(back.nextUid, 3u);
  EXPECT_EQ(back.endFrame, dir.Read("net.sqd").size());
  EXPECT_EQ(reply.attributes, 0x00020100u);
  EXPECT_EQ(reply.to, "Joe User");
  EXPECT_EQ(reply.origin.zone, 2);
  EXPECT_EQ(reply.destination.point, 3);
  EXPECT_EQ(reply.ftsDate, "16 Dec 26  09:30:04");
  EXPECT_EQ(reply.control, std::string("\x01PID: Tessaron 2.5\x01MSGID: 2:240/100 6b225a1c"
                                       "\x01INTL 2:240/5 2:240/100\x01TOPT 3") + '\0');
  EXPECT_EQ(reply.text, std::string("\r    H\rHelp\r\r---\r") + '\0');
  // Read back through the area, as the robot's next scan sees it.
  NetmailMessage read;
  ASSERT_EQ(area->ReadMessage(2, &read), MessageStatus::kDone);
  EXPECT_EQ(read.text, "\r    H\rHelp\r\r---\r");
  EXPECT_EQ(read.header.destination, (NetAddress{2, 240, 5, 3}));
  EXPECT_EQ(read.control, "\x01PID: Tessaron 2.5\x01MSGID: 2:240/100 6b225a1c");
  // The spare record after the new one is left as it was.
  EXPECT_EQ(dir.Read("net.sqi").size(), 3 * 12u);
}

// The frame and the index record are flushed before the base header that
// publishes them is written; Sync flushes that header, once; a mark flushes
// the index's read bit before the header, and not the header.
TEST_F(SquishBaseTest, AnAppendIsFlushedBeforeTheHeaderPublishesItAndSyncFlushesTheHeader) {
  SquishTestBase base;
  base.messages = {SquishRequest("Tessaron", "H\r")};
  Write(base);
  RecordingFileSystem files(real);
  auto area = OpenThrough(files);
  ASSERT_NE(area, nullptr);
  NetmailMessage request;
  ASSERT_EQ(area->ReadMessage(1, &request), MessageStatus::kDone);
  ASSERT_EQ(area->MarkReceived(1), MessageStatus::kDone);
  EXPECT_EQ(files.Count(Call::kFlush, "net.sqi"), 1u);
  EXPECT_EQ(files.Flushes(), 1u);
  files.Clear();
  ASSERT_EQ(Reply(*area, "Joe User", "x"), 2u);
  EXPECT_EQ(files.Count(Call::kFlush, "net.sqd"), 1u);
  EXPECT_EQ(files.Count(Call::kFlush, "net.sqi"), 1u);
  ASSERT_TRUE(area->Sync());
  ASSERT_TRUE(area->Sync());
  EXPECT_EQ(files.Count(Call::kFlush, "net.sqd"), 2u);
  EXPECT_EQ(files.Flushes(), 3u);
  EXPECT_EQ(Back().count, 2u);
}

TEST_F(SquishBaseTest, MarksTheRequestItReadEvenAfterTheBaseWasRenumbered) {
  SquishTestMessage request = SquishRequest("Tessaron", "H\r");
  request.attributes |= 0x00080000;  // a bit of other software
  SquishTestBase base;
  base.messages = {SquishRequest("Someone", "x\r"), request};
  Write(base);
  auto area = Open();
  ASSERT_NE(area, nullptr);
  NetmailMessage read;
  ASSERT_EQ(area->ReadMessage(2, &read), MessageStatus::kDone);
  // Another program deletes message 1 meanwhile: the request is number 1 now;
  // and it has marked the request sent (0x0008), which the mark keeps.
  base.messages.erase(base.messages.begin());
  base.messages[0].uid = 2;
  base.messages[0].attributes |= 0x0008;
  Write(base);
  ASSERT_EQ(area->MarkReceived(2), MessageStatus::kDone);
  const auto back = Back();
  ASSERT_EQ(back.problem, "");
  EXPECT_EQ(back.messages[0].attributes, 0x000A000Du);
  EXPECT_EQ(back.messages[0].indexHash, testing_support::SquishHashOf("Tessaron") | 0x80000000u);
  // A message that is gone is not marked.
  ASSERT_EQ(area->ReadMessage(1, &read), MessageStatus::kDone);
  base.messages.clear();
  Write(base);
  EXPECT_EQ(area->MarkReceived(1), MessageStatus::kNotWritten);
}

TEST_F(SquishBaseTest, DamageIsNeverReadAndNeverWrittenInto) {
  SquishTestBase base;
  base.messages = {SquishRequest("Tessaron", "H\r"), SquishRequest("Tessaron", "F x\r")};
  Write(base);
  const std::string sqd = dir.Read("net.sqd"), sqi = dir.Read("net.sqi");
  const uint32_t second = static_cast<unsigned char>(sqi[12]) | static_cast<unsigned char>(sqi[13]) << 8;
  struct Case {
    const char* what;
    std::string sqd, sqi;
  };
  std::string outside = sqi;
  outside[12] = '\xF0';
  outside[13] = '\xFF';
  std::string badControl = sqd;
  badControl[second + 20] = '\x7F';  // control length past the message
  std::string busy = sqd;
  busy[second + 24] = 3;
  // A logical end and a frame that claim nearly 2 GB in a file of a few
  // hundred bytes: never read (nor room made for it).
  std::string absurd = sqd;
  for (const size_t at : {size_t{120}, size_t{second} + 12, size_t{second} + 16}) {
    absurd.replace(at, 4, std::string(at == 120 ? "\xF0\xFF\xFF\x7F" : "\x00\x00\xFF\x7F", 4));
  }
  const Case cases[] = {
      {"truncated data", sqd.substr(0, sqd.size() - 10), sqi},
      {"index outside the file", sqd, outside},
      {"short index", sqd, sqi.substr(0, 12)},
      {"control length", badControl, sqi},
      {"frame being rewritten", busy, sqi},
      {"lengths beyond the file", absurd, sqi},
  };
  for (const Case& c : cases) {
    dir.Write("net.sqd", c.sqd);
    dir.Write("net.sqi", c.sqi);
    auto area = Open();
    ASSERT_NE(area, nullptr) << c.what;
    EXPECT_EQ(Text(*area, 1), "H\r") << c.what;
    EXPECT_EQ(Text(*area, 2), "(none)") << c.what;
    // Appending to a base whose data or index is cut would make it worse; a bad
    // record of another message does not stop an append at the logical end.
    const std::string what = c.what;
    if (what == "truncated data" || what == "short index" || what == "lengths beyond the file") {
      EXPECT_EQ(Reply(*area, "Joe", "x"), 0u) << c.what;
      EXPECT_EQ(dir.Read("net.sqd"), c.sqd) << c.what;
      EXPECT_EQ(dir.Read("net.sqi"), c.sqi) << c.what;
    }
  }
}

// The robot links a new frame from the header's last frame: a last frame
// that reaches the logical end (found by fuzzing: an append then wrote the
// link into the frame it had just appended, and the reply could not be read
// back) or lies in the header is damage, refused at open; a last frame whose
// room reaches past the end is never linked from.
TEST_F(SquishBaseTest, ALastFrameThatReachesTheEndIsNeverLinkedFrom) {
  SquishTestBase base;
  base.messages = {SquishRequest("Tessaron", "H\r"), SquishRequest("Tessaron", "F x\r")};
  Write(base);
  const std::string sqd = dir.Read("net.sqd"), sqi = dir.Read("net.sqi");
  ASSERT_EQ(Back().endFrame, sqd.size());
  const uint32_t end = static_cast<uint32_t>(sqd.size());
  const auto put32 = [](std::string* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  const std::string frameId("\x53\x44\xAE\xAF", 4);
  std::string nearEnd = sqd + std::string(64, '\0');
  nearEnd.replace(end - 4, 4, frameId);
  put32(&nearEnd, 108, end - 4);
  std::string inHeader = sqd;
  inHeader.replace(100, 4, frameId);
  put32(&inHeader, 108, 100);
  const uint32_t last = static_cast<unsigned char>(sqi[12]) |
                        static_cast<unsigned char>(sqi[13]) << 8;
  std::string pastEnd = sqd;
  put32(&pastEnd, last + 12, end);  // the last frame's room
  const struct {
    const char* what;
    std::string sqd;
    bool opens;
  } cases[] = {
      {"last frame at the end", nearEnd, false},
      {"last frame in the header", inHeader, false},
      {"last frame's room past the end", pastEnd, true},
  };
  for (const auto& c : cases) {
    dir.Write("net.sqd", c.sqd);
    dir.Write("net.sqi", sqi);
    auto area = Open();
    ASSERT_EQ(area != nullptr, c.opens) << c.what;
    if (area) {
      EXPECT_EQ(Text(*area, 1), "H\r") << c.what;
      EXPECT_EQ(Reply(*area, "Joe", "x"), 0u) << c.what;
    }
    EXPECT_EQ(dir.Read("net.sqd"), c.sqd) << c.what;
    EXPECT_EQ(dir.Read("net.sqi"), sqi) << c.what;
  }
}

TEST_F(SquishBaseTest, AFullBaseIsNotTrimmed) {
  SquishTestBase base;
  base.messages = {SquishRequest("Tessaron", "H\r")};
  base.maxMessages = 1;
  Write(base);
  auto area = Open();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->MessageLimit(), 1u);
  ASSERT_EQ(Reply(*area, "Joe User", "x"), 2u);
  const auto back = Back();
  EXPECT_EQ(back.problem, "");
  EXPECT_EQ(back.count, 2u);
  EXPECT_EQ(back.maxMessages, 1u);
}

// Another process holds the byte-0 record lock, as GoldED or a tosser does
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

TEST_F(SquishBaseTest, ABaseLockedByAnotherProgramIsNeitherOpenedNorWritten) {
  SquishTestBase base;
  base.messages = {SquishRequest("Tessaron", "H\r")};
  Write(base);
  auto area = Open();
  ASSERT_NE(area, nullptr);
  NetmailMessage request;
  ASSERT_EQ(area->ReadMessage(1, &request), MessageStatus::kDone);
  const std::string sqd = dir.Read("net.sqd"), sqi = dir.Read("net.sqi");
  {
    LockHolder holder(dir.Path("net.sqd"));
    ASSERT_TRUE(holder.locked());
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(Text(*area, 1), "H\r");  // reading takes no lock
    EXPECT_EQ(Reply(*area, "Joe User", "x"), 0u);
    EXPECT_EQ(area->MarkReceived(1), MessageStatus::kNotWritten);
    EXPECT_EQ(dir.Read("net.sqd"), sqd);
    EXPECT_EQ(dir.Read("net.sqi"), sqi);
  }
  // Once the other program is done, the lock is ours; and we release it.
  EXPECT_EQ(Reply(*area, "Joe User", "x"), 2u);
  LockHolder after(dir.Path("net.sqd"));
  EXPECT_TRUE(after.locked());
}

}  // namespace
}  // namespace tessaron
