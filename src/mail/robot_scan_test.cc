#include "mail/robot_scan.h"

#include <gtest/gtest.h>

#include "mail/request_scan.h"
#include "msgbase/message_bases.h"
#include "msgbase/stored/stored_message.h"
#include "platform/command_processor.h"
#include "platform/real_file_system.h"
#include "support/recording_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::RecordingFileSystem;
using testing_support::TempDir;

// A folder of stored messages with requests to the robot, scanned through a
// file system that counts flushes.
class RobotScanTest : public ::testing::Test {
 protected:
  RobotScanTest() {
    section.name = std::make_shared<std::string>(dir.Path("net"));
    section.MailHelp = std::make_shared<std::string>(dir.Path("help"));
    section.MailNode = {"2:240/100"};
    dir.Write("help", "Send H\r\n");
    dir.MakeDir("net");
  }
  void Request(uint32_t number, std::string_view text) {
    MessageHeader header;
    header.from = "Joe User";
    header.to = "Tessaron";
    header.origin = {2, 240, 5, 0};
    header.destination = {2, 240, 100, 0};
    header.attributes = 0x0001;
    dir.Write("net/" + std::to_string(number) + ".msg", EncodeStoredMessage(header, text, ""));
  }
  // Runs a scan; what it printed.
  std::string Scan() {
    const Platform platform{files, clock, commands};
    MessageBases library(files);
    RobotRun run(clock.Now());
    testing::internal::CaptureStdout();
    EXPECT_EQ(ScanMailSection(section, AreaTable{}, platform, library, run), 1);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  bool Marked(uint32_t number) const {
    return dir.Read("net/" + std::to_string(number) + ".msg")[186] & kAttributeReceived;
  }
  void Unmark(uint32_t number) const {
    std::string bytes = dir.Read("net/" + std::to_string(number) + ".msg");
    bytes[186] = static_cast<char>(bytes[186] & ~kAttributeReceived);
    dir.Write("net/" + std::to_string(number) + ".msg", bytes);
  }

  TempDir dir;
  RealFileSystem real;
  RecordingFileSystem files{real};
  FixedClock clock{1797413404};
  SystemCommandProcessor commands;
  SectionRecord section;
};

// What a scan flushes, and nothing more: the new journal (its data and its
// folder), the journal once for the batch of replies, each reply's data, the
// folder of the replies once, and the journal compacted at the end (its data
// and its folder). A mark is not flushed. A scan with nothing to answer
// flushes nothing.
TEST_F(RobotScanTest, FlushesWhatMustSurviveAPowerCutAndNothingMore) {
  for (uint32_t n = 1; n <= 3; ++n) Request(n, "H\r");
  Scan();
  EXPECT_EQ(files.Count(testing_support::Call::kFlush, "/.new.msg.tessaron-"), 3u);
  EXPECT_EQ(files.Count(testing_support::Call::kFlush, "tessaron-journal"), 3u);
  EXPECT_EQ(files.Count(testing_support::Call::kFlushFolder), 3u);
  EXPECT_EQ(files.Flushes(), 9u);
  EXPECT_TRUE(Marked(1) && Marked(2) && Marked(3));
  files.Clear();
  Scan();
  EXPECT_EQ(files.Flushes(), 0u);
  EXPECT_FALSE(dir.Exists("net/7.msg"));
}

// A mark lost with the power (the request on the disk unmarked, its reply
// there): the journal remembers the request as answered, so it is marked
// again and not answered a second time, also after a run that saw it marked.
TEST_F(RobotScanTest, ARequestWhoseMarkWasLostIsMarkedAgainNotAnsweredAgain) {
  Request(1, "H\r");
  Scan();
  ASSERT_TRUE(dir.Exists("net/2.msg"));
  Scan();  // sees the request marked, and keeps remembering it
  Unmark(1);
  EXPECT_EQ(Scan(), "");
  EXPECT_TRUE(Marked(1));
  EXPECT_FALSE(dir.Exists("net/3.msg"));
}

// Replies an interrupted run recorded in the journal: one that is not in the
// area is written now, one that is there (found by its MSGID) is not written
// twice; both requests are marked, and the scan says what it finished.
TEST_F(RobotScanTest, RecordedRepliesAreWrittenOnceAndTheirRequestsMarked) {
  Request(1, "H\r");
  Request(2, "F x\r");
  NetmailMessage first, second;
  {
    MessageBases library(real);
    auto area = library.OpenArea(dir.Path("net"), kAreaOpenExisting, kAreaTypeStored);
    ASSERT_EQ(area->ReadMessage(1, &first), MessageStatus::kDone);
    ASSERT_EQ(area->ReadMessage(2, &second), MessageStatus::kDone);
  }
  RobotJournal journal;
  ASSERT_EQ(journal.Load(real, dir.Path("net/.tessaron-journal")), RobotJournal::Opened::kLoaded);
  NetmailMessage reply;
  reply.header.from = "Tessaron";
  reply.header.to = "Joe User";
  reply.header.origin = {2, 240, 100, 0};
  reply.header.destination = {2, 240, 5, 0};
  reply.text = "\r    H\rSend H\r\r---\r";
  reply.control = "\x01PID: Tessaron 2.5\x01MSGID: 2:240/100 00000001";
  ASSERT_TRUE(journal.RecordReply(KeyOf(1, first), reply));
  NetmailMessage written = reply;
  written.text = "\r    F x\r\r---\r";
  written.control = "\x01PID: Tessaron 2.5\x01MSGID: 2:240/100 00000002";
  ASSERT_TRUE(journal.RecordReply(KeyOf(2, second), written));
  ASSERT_TRUE(journal.Flush());
  dir.Write("net/3.msg", EncodeStoredMessage(written.header, written.text, written.control));

  EXPECT_EQ(Scan(), "Message area " + dir.Path("net") +
                        ": finished what an interrupted run began (0 commands, 1 replies)\n");
  EXPECT_TRUE(Marked(1) && Marked(2));
  EXPECT_EQ(dir.Read("net/4.msg"), EncodeStoredMessage(reply.header, reply.text, reply.control));
  EXPECT_FALSE(dir.Exists("net/5.msg"));
}

// A journal file that is not one of this version: the area is left alone
// (rather than answered twice), and the sysop is told.
TEST_F(RobotScanTest, AnAreaWhoseJournalCannotBeReadIsLeftAlone) {
  Request(1, "H\r");
  dir.Write("net/.tessaron-journal", "Tessaron jrnl 99");
  EXPECT_EQ(Scan(), "Journal " + dir.Path("net/.tessaron-journal") +
                        " not a journal of this version, message area " + dir.Path("net") +
                        " skipped\n");
  EXPECT_FALSE(Marked(1));
  EXPECT_FALSE(dir.Exists("net/2.msg"));
}

}  // namespace
}  // namespace tessaron
