/*
 * Tests request reading, marking, reply building and writing against FakeArea, an in-memory
 * message base held in a map keyed by message number. FakeArea's failOpen, failRead and failWrite
 * flags make its calls fail at a chosen step, so each console line and return value can be
 * checked. FixedClock pins the moment, which fixes the packed dates and the MSGID serial. The
 * serial's eight hex digits, 6b225a1c, are kNow itself. Console output is checked by capturing
 * stdout.
 */
#include "mail/reply.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace tessaron {
namespace {

using namespace std::string_view_literals;

// A message base in memory that records what the robot hands to it.
class FakeArea : public MessageArea {
 public:
  uint32_t HighestMessage() override { return messages.empty() ? 0 : messages.rbegin()->first; }
  uint32_t NextMessage(uint32_t after) override {
    const auto next = messages.upper_bound(after);
    return next == messages.end() ? 0 : next->first;
  }
  // Open fails before read, so a missing number or failOpen reports kNotOpened even when failRead
  // is also set.
  MessageStatus ReadMessage(uint32_t number, NetmailMessage* message) override {
    if (failOpen || !messages.count(number)) return MessageStatus::kNotOpened;
    if (failRead) return MessageStatus::kNotRead;
    *message = messages[number];
    return MessageStatus::kDone;
  }
  // Marking checks open, then read, then write, in that order; only after all three pass is the
  // received bit added to the attributes.
  MessageStatus MarkReceived(uint32_t number) override {
    if (failOpen || !messages.count(number)) return MessageStatus::kNotOpened;
    if (failRead) return MessageStatus::kNotRead;
    if (failWrite) return MessageStatus::kNotWritten;
    messages[number].header.attributes |= kAttributeReceived;
    return MessageStatus::kDone;
  }
  // Appended messages are numbered one above the highest, starting at 1 in an empty map. On
  // failure it returns 0, which WriteReply turns into 0.
  uint32_t Append(const NetmailMessage& message) override {
    if (failOpen || failWrite) return 0;
    const uint32_t number = HighestMessage() + 1;
    messages[number] = message;
    return number;
  }
  bool Sync() override { return true; }
  uint32_t MessageLimit() override { return 0; }

  std::map<uint32_t, NetmailMessage> messages;
  bool failOpen = false, failRead = false, failWrite = false;
};

// 2026-12-16 09:30:04 UTC (the tests run in UTC).
constexpr std::time_t kNow = 1797413404;

TEST(PackStamp, StoresLocalDateAndTimeWords) {
  PackedDate date = 0;
  PackedTime time = 0;
  PackStamp(kNow, &date, &time);
  EXPECT_EQ(date, MakePackedDate(16, 12, 2026));
  EXPECT_EQ(time, MakePackedTime(9, 30, 4));
}

TEST(WriteReply, WritesControlTextBodyAndTail) {
  FakeArea area;
  FixedClock clock(kNow);
  MessageHeader header;
  header.attributes = kAttributeLocal;
  header.origin = {2, 240, 100, 7};
  header.destination = {2, 240, 5, 0};
  ReplySerials serials;
  // The body ends in a CR and the tail begins with one. The text therefore shows two CRs before
  // the tear line.
  ASSERT_EQ(WriteReply(area, BuildReply(header, "\r    H\rHelp\r", "My BBS", clock, serials)), 1);
  const NetmailMessage& reply = area.messages.at(1);
  // The point shows in neither the MSGID nor the origin line.
  EXPECT_EQ(reply.control, "\x01PID: Tessaron 2.5\x01MSGID: 2:240/100 6b225a1c");
  EXPECT_EQ(reply.text, "\r    H\rHelp\r\r---\r * Origin: My BBS (2:240/100)");
  EXPECT_EQ(reply.header.writtenDate, MakePackedDate(16, 12, 2026));
  EXPECT_EQ(reply.header.writtenTime, MakePackedTime(9, 30, 4));
  EXPECT_EQ(reply.header.arrivedDate, reply.header.writtenDate);
  EXPECT_EQ(reply.header.arrivedTime, reply.header.writtenTime);
  EXPECT_EQ(reply.header.origin, header.origin);
}

// A reply names the request it answers in a REPLY item, when the request has
// a MSGID that can be repeated: printable, and at most 128 characters.
TEST(WriteReply, NamesTheRequestsMsgIdInAReplyItem) {
  FakeArea area;
  FixedClock clock(kNow);
  ReplySerials serials;
  MessageHeader header;
  header.origin = {2, 240, 100, 0};
  struct Case {
    std::string requestControl;
    std::string replyItem;
  } cases[] = {
      {"\x01PID: GED\x01MSGID: 2:240/5 12345678\x01REPLY: 1:1/1 1", "\x01REPLY: 2:240/5 12345678"},
      {"\x01MSGID: 2:240/5@fidonet abc", "\x01REPLY: 2:240/5@fidonet abc"},
      {"", ""},
      {"\x01MSGID: ", ""},
      {"\x01MSGID: 2:240/5 \x1b[2J", ""},
      {"\x01MSGID: " + std::string(129, 'x'), ""},
      {"\x01MSGID: " + std::string(128, 'x'), "\x01REPLY: " + std::string(128, 'x')},
  };
  for (const Case& c : cases) {
    // With the map emptied, each reply is written as message 1.
    area.messages.clear();
    ASSERT_EQ(WriteReply(area, BuildReply(header, "", "", clock, serials,
                                          MessageId(c.requestControl))),
              1);
    const std::string& control = area.messages.at(1).control;
    const size_t msgid = control.find("\x01MSGID: 2:240/100 ");
    ASSERT_NE(msgid, std::string::npos) << c.requestControl;
    // The MSGID item "\x01MSGID: 2:240/100 " is 18 characters, and 8 hex digits follow it.
    // Anything from offset 26 onward is therefore the REPLY item, or nothing.
    EXPECT_EQ(control.substr(msgid + 26), c.replyItem) << c.requestControl;
  }
}

TEST(WriteReply, ReportsAReplyThatCannotBeWritten) {
  FakeArea area;
  FixedClock clock(kNow);
  ReplySerials serials;
  area.failWrite = true;
  EXPECT_EQ(WriteReply(area, BuildReply(MessageHeader{}, "", "", clock, serials)), 0);
  EXPECT_TRUE(area.messages.empty());
}

TEST(WriteReply, EveryReplyOfARunHasItsOwnSerial) {
  FakeArea area;
  FixedClock clock(kNow);
  ReplySerials serials;
  MessageHeader header;
  header.origin = {2, 240, 100, 0};
  // Three replies in one second, one after the clock went back, one later.
  for (std::time_t now : {kNow, kNow, kNow, kNow - 60, kNow + 10}) {
    clock.Set(now);
    ASSERT_EQ(WriteReply(area, BuildReply(header, "", "", clock, serials)), 1);
  }
  std::vector<std::string> ids;
  for (const auto& [number, reply] : area.messages) {
    ids.push_back(reply.control.substr(reply.control.find("MSGID")));
    // The dates stay the moment of writing, whatever the serial.
    EXPECT_EQ(reply.header.writtenDate, MakePackedDate(16, 12, 2026));
  }
  EXPECT_THAT(ids, ::testing::ElementsAre("MSGID: 2:240/100 6b225a1c", "MSGID: 2:240/100 6b225a1d",
                                          "MSGID: 2:240/100 6b225a1e", "MSGID: 2:240/100 6b225a1f",
                                          "MSGID: 2:240/100 6b225a26"));
}

TEST(BuildTail, TearLineAloneOrWithOriginCutToFit) {
  const NetAddress address{2, 240, 100, 3};
  EXPECT_EQ(BuildTail("", address), "\r---\r");
  EXPECT_EQ(BuildTail("100%", address), "\r---\r * Origin: 100% (2:240/100)");
  const std::string longest(218, 'o');
  EXPECT_EQ(BuildTail(longest, address), "\r---\r * Origin: " + longest + " (2:240/100)");
  EXPECT_EQ(BuildTail(longest + "CUT", address), BuildTail(longest, address));
  const NetAddress widest{65535, 65535, 65535, 0};
  // 16 characters of prefix, 218 of origin and 20 of " (65535:65535/65535)" make 254. This fills
  // the 255-byte tail room with its NUL, so nothing is cut.
  EXPECT_EQ(BuildTail(std::string(400, 'o'), widest).size(), 254u);
}

TEST(MarkProcessed, SetsTheReceivedBitAndReportsEachFailure) {
  struct Case {
    bool failOpen, failRead, failWrite;
    int result;
    const char* console;
  } cases[] = {
      {false, false, false, 1, ""},
      {true, false, false, 0, "Open 1.Msg failed\n"},
      {false, true, false, 0, "Read 1.Msg failed\n"},
      {false, false, true, 0, "Write 1.Msg failed\n"},
  };
  for (const Case& c : cases) {
    FakeArea area;
    // Attributes start at 0x0101. They change only when marking succeeds, when the received bit is
    // added to make 0x0105; otherwise they stay 0x0101.
    area.messages[1].header.attributes = 0x0101;
    area.failOpen = c.failOpen;
    area.failRead = c.failRead;
    area.failWrite = c.failWrite;
    testing::internal::CaptureStdout();
    EXPECT_EQ(MarkProcessed(area, 1), c.result);
    // Console output must be flushed before the capture ends, or the expected line could still sit
    // in the buffer.
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console);
    EXPECT_EQ(area.messages[1].header.attributes, c.result ? 0x0105u : 0x0101u);
  }
}

TEST(ReadRequest, ReturnsTheTextOrNothing) {
  FakeArea area;
  area.messages[4].header.from = "Joe";
  // The stored text holds a NUL after "H\r". ReadRequest cuts the text there, and the header is
  // unaffected.
  area.messages[4].text = std::string("H\r\0F x", 6);  // a text ends at a NUL
  const auto read = ReadRequest(area, 4);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->text, "H\r");
  EXPECT_EQ(read->header.from, "Joe");
  testing::internal::CaptureStdout();
  // Message 5 does not exist, so reading it reports an open failure. With failRead set, message 4
  // reports a read failure.
  EXPECT_EQ(ReadRequest(area, 5), std::nullopt);
  area.failRead = true;
  EXPECT_EQ(ReadRequest(area, 4), std::nullopt);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Open 5.Msg failed\nRead 4.Msg failed\n");
}

}  // namespace
}  // namespace tessaron
