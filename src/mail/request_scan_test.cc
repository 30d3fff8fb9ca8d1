#include "mail/request_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "msgbase/message_bases.h"
#include "msgbase/stored/stored_message.h"
#include "platform/command_processor.h"
#include "platform/real_file_system.h"
#include "support/faulty_file_system.h"
#include "support/jam_base_bytes.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::TempDir;

MessageHeader To(std::string to, NetAddress destination, uint32_t attributes = 0,
                 std::string from = "Joe User") {
  MessageHeader header;
  header.from = std::move(from);
  header.to = std::move(to);
  header.destination = destination;
  header.attributes = attributes;
  return header;
}

TEST(IsRequest, NameNodeReceivedAndOwnNameTests) {
  SectionRecord robot;  // no MailName: the default name
  robot.MailNode = {"2:1/1"};
  EXPECT_TRUE(IsRequest(robot, To("tESSARON", {2, 1, 1, 0})));
  EXPECT_FALSE(IsRequest(robot, To("Tessaron2", {2, 1, 1, 0})));
  EXPECT_FALSE(IsRequest(robot, To("Tessaron", {2, 1, 1, 0}, kAttributeReceived)));
  // The robot never answers a message from its own name: its replies would
  // otherwise pass every test when the requester used the robot's name.
  EXPECT_FALSE(IsRequest(robot, To("Tessaron", {2, 1, 1, 0}, 0, "tessaron")));

  SectionRecord named;
  named.MailName = {"FileBot", "Area Robot"};
  named.MailNode = {"2:240/100", "1:1/1.5"};
  struct Case {
    MessageHeader header;
    bool request;
  } cases[] = {
      {To("filebot", {2, 240, 100, 0}), true},
      {To("AREA ROBOT", {1, 1, 1, 5}), true},
      {To("Tessaron", {2, 240, 100, 0}), false},
      {To("FileBot", {2, 240, 101, 0}), false},
      {To("FileBot", {2, 240, 100, 1}), false},  // an entry without a point matches point 0 only
      {To("FileBot", {3, 240, 100, 0}), false},
      {To("FileBot", {1, 1, 1, 0}), false},
      {To("FileBot", {2, 240, 100, 0}, 0, "Area Robot"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsRequest(named, c.header), c.request)
        << c.header.to << " " << c.header.destination.node;
  }
  // Without MailNode the robot is at no address: it would answer mail in
  // transit to anyone and sign the reply with that address.
  SectionRecord nowhere;
  EXPECT_FALSE(IsRequest(nowhere, To("Tessaron", {2, 1, 1, 0})));
}

TEST(IsReplyToRobot, AReplyThatNamesAMsgIdOfTheRobotsAddresses) {
  SectionRecord robot;
  robot.MailNode = {"2:240/100", "1:1/1.5"};
  struct Case {
    const char* control;
    bool reply;
  } cases[] = {
      {"\x01MSGID: 2:240/5 1\x01REPLY: 2:240/100 6b225a1c", true},
      {"\x01REPLY: 2:240/100.3@fidonet 6B225A1C", true},  // the point and domain say nothing
      {"\x01REPLY: 1:1/1 00000001", true},
      {"\x01REPLY: 2:240/101 6b225a1c", false},  // another node's
      {"\x01REPLY: 3:240/100 6b225a1c", false},
      {"\x01REPLY: 240/100 6b225a1c", false},   // no zone
      {"\x01REPLY: 2:240/100 6b225a1", false},   // not a serial of this robot
      {"\x01REPLY: 2:240/100 6b225a1cx", false},
      {"\x01REPLY: 2:240/100", false},
      {"\x01MSGID: 2:240/100 6b225a1c", false},  // only a REPLY answers
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsReplyToRobot(robot, c.control), c.reply) << c.control;
}

class AnswerTest : public ::testing::Test {
 protected:
  AnswerTest() {
    dir.Write("help", "Commands:\r\n");
    section.MailHelp = std::make_shared<std::string>(dir.Path("help"));
    section.MailPasswd = {"2:240/5 Secret"};
  }
  std::string Answer(std::string_view text, NetAddress sender = {2, 240, 5, 0}) {
    PoolCache pool;
    RequestCommands commands;
    return AnswerRequest(section, areas, sender, text, files, pool, run, commands).value();
  }
  TempDir dir;
  RealFileSystem files;
  SectionRecord section;
  AreaTable areas;
  RobotRun run{0};
};

TEST_F(AnswerTest, CommandLinesAreQuotedAndDispatched) {
  struct Case {
    const char* text;
    const char* reply;
  } cases[] = {
      {"", ""},
      {"H\rXyz", "\r    H\rCommands:\r\r    Xyz\rError: Command unknown\r"},
      {"help\r\n\r\nHelp\nh", "\r    help\rCommands:\r\r    Help\rCommands:\r\r    h\rCommands:\r"},
      {" H\r\tH", ""},  // leading white space: skipped
      {"--- GoldED\rH", "\r    --- GoldED\rError: Command unknown\r\r    H\rCommands:\r"},
      {"---\rH", ""},             // the tear line ends the commands
      {"P Secret", "\r    P\r"},  // the password is never quoted, however written
      {"P\tSecret", "\r    P\r"},
      {"P:Secret", "\r    P\rError: Command failed\r"},
      {"password=Secret", "\r    p\rError: Command failed\r"},
      {"D Area F.ZIP x", "\r    D Area F.ZIP x\rError: Need password\r"},
      {"P wrong\rM a b c", "\r    P\rError: Command failed\r\r    M a b c\rError: Need password\r"},
      // After a good P the command runs (and fails here: there is no such area).
      {"P secret\rD Area F.ZIP x\rP bad\rD Area F.ZIP x",
       "\r    P\r\r    D Area F.ZIP x\rError: Command failed\r\r    P\rError: Command failed\r"
       "\r    D Area F.ZIP x\rError: Command failed\r"},
      {"F\rS", "\r    F\rError: Command failed\r\r    S\rError: Command failed\r"},
      {"\x81H", "\r    \x81H\rError: Command unknown\r"},
  };
  for (const Case& c : cases) EXPECT_EQ(Answer(c.text), c.reply) << c.text;
  // The password is needed anew in every request.
  EXPECT_EQ(Answer("D Area F.ZIP x"), "\r    D Area F.ZIP x\rError: Need password\r");
}

std::string Lines(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\r";
  return text;
}

TEST_F(AnswerTest, AtMostFiftyCommandLinesRun) {
  const std::string fifty = Lines("\r    X\rError: Command unknown", 50);
  EXPECT_EQ(Answer(Lines("X", 50)), fifty);
  // Lines skipped (leading white space) are no commands; the 51st command is.
  EXPECT_EQ(Answer(Lines("X", 50) + " H\rH\rH"),
            fifty + "Error: More than 50 commands, the rest was not run\r");
}

TEST_F(AnswerTest, WrongPasswordsEndTheRequestAndLockTheAddressOutForTheRun) {
  testing_support::LogLines log(1);
  section.MailPasswd.push_back("2:240/6 Other");
  const std::string wrong = "\r    P\rError: Command failed\r";
  // Three wrong passwords end a request: the good one after them never runs.
  EXPECT_EQ(Answer("P one\rP Secret\rP two\rP three\rP Secret\rH"),
            wrong + "\r    P\r" + wrong + wrong +
                "Error: Three wrong passwords, the rest was not run\r");
  // Another address is not held back by them.
  EXPECT_EQ(Answer("P Other\rP x", {2, 240, 6, 0}), "\r    P\r" + wrong);
  // Wrong passwords add up over the requests of the run ...
  EXPECT_EQ(Answer("P a\rP b\rH"), wrong + wrong + "\r    H\rCommands:\r");
  EXPECT_EQ(Answer("P c\rP d\rH"), wrong + wrong + "\r    H\rCommands:\r");
  EXPECT_EQ(Answer("P e\rP f\rH"), wrong + wrong + "\r    H\rCommands:\r");
  // ... and the tenth of the address ends the request ...
  testing::internal::CaptureStdout();
  EXPECT_EQ(Answer("P g\rH"),
            wrong + "Error: Too many wrong passwords from your address, the rest was not run\r");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Too many wrong passwords from 2:240/5, its requests are not run\n");
  // ... and no later request from it runs a command, not even the right password.
  EXPECT_EQ(Answer("P Secret\rH"),
            "Error: Too many wrong passwords from your address, nothing was run\r");
  EXPECT_EQ(Answer("H", {2, 240, 5, 1}), "\r    H\rCommands:\r");  // its point is another address
  // A new run starts afresh.
  run = RobotRun(0);
  EXPECT_EQ(Answer("P Secret\rH"), "\r    P\r\r    H\rCommands:\r");

  const std::vector<std::string> lines = log.Lines();
  const auto count = [&](const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
  };
  EXPECT_EQ(count("Wrong password from 2:240/5"), 10);
  EXPECT_EQ(count("Password accepted from 2:240/5"), 2);
  EXPECT_EQ(count("Password accepted from 2:240/6"), 1);
  EXPECT_EQ(count("Wrong password from 2:240/6"), 1);
  EXPECT_EQ(count("Too many wrong passwords from 2:240/5, its requests are not run"), 1);
  EXPECT_EQ(count("Request from 2:240/5 not run: too many wrong passwords"), 1);
  for (const std::string& line : lines) EXPECT_EQ(line.find("Secret"), std::string::npos) << line;
}

TEST_F(AnswerTest, EveryDescribeAndMoveIsLoggedWithTheSendersAddress) {
  testing_support::LogLines log(1);
  Answer("D Area F.ZIP x\rP Secret\rD Area F.ZIP new\rM Area F.ZIP Other", {2, 240, 5, 0});
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "Command from 2:240/5 refused, no password: D Area F.ZIP x",
                             "Password accepted from 2:240/5",
                             "Command from 2:240/5 failed: D Area F.ZIP new",
                             "Command from 2:240/5 failed: M Area F.ZIP Other",
                         }));
}

// A library whose areas never open, recording what was asked.
class RefusingLibrary : public MessageBaseLibrary {
 public:
  void OpenLibrary(const LibraryStartup& startup) override { opened = startup.defaultZone; }
  void CloseLibrary() override { closed = true; }
  std::unique_ptr<MessageArea> OpenArea(std::string_view path, int mode, int type) override {
    asked = std::string(path) + " " + std::to_string(mode) + " " + std::to_string(type);
    return nullptr;
  }
  int opened = 0;
  bool closed = false;
  std::string asked;
};

TEST(ScanMailSection, ReportsAnAreaThatCannotBeOpened) {
  RealFileSystem files;
  FixedClock clock(0);
  SystemCommandProcessor commands;
  const Platform platform{files, clock, commands};
  SectionRecord section;
  section.name = std::make_shared<std::string>("$/bbs/squish");
  section.MailNode = {"2:240/1"};
  RefusingLibrary library;
  RobotRun run(0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ScanMailSection(section, AreaTable{}, platform, library, run), 0);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't open message area $/bbs/squish!\n");
  EXPECT_EQ(library.asked, "/bbs/squish 0 2");
  EXPECT_EQ(library.opened, 2);
  EXPECT_TRUE(library.closed);
}

TEST(ScanMailSection, MalformedMessagesNeverStopTheScan) {
  TempDir dir;
  RealFileSystem files;
  FixedClock clock(1797413404);
  SystemCommandProcessor commands;
  const Platform platform{files, clock, commands};
  MessageHeader request = To("Tessaron", {2, 1, 1, 0});
  dir.Write("net/1.msg", "short");
  dir.Write("net/2.msg", std::string(190, '\xff') + std::string(70000, 'H'));
  dir.Write("net/3.msg", EncodeStoredMessage(request, "H", ""));
  dir.Write("net/9.msg", EncodeStoredMessage(request, "H", ""));  // 4 to 8 are gaps
  SectionRecord section;
  section.name = std::make_shared<std::string>(dir.Path("net"));
  section.MailHelp = std::make_shared<std::string>(dir.Path("missing"));
  section.MailNode = {"2:1/1"};
  MessageBases library(files);
  RobotRun run(clock.Now());
  testing::internal::CaptureStdout();
  EXPECT_EQ(ScanMailSection(section, AreaTable{}, platform, library, run), 1);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Read 1.Msg failed\nRead 2.Msg failed\n");
  EXPECT_EQ(dir.Read("net/1.msg"), "short");
  ASSERT_TRUE(dir.Exists("net/10.msg"));  // the replies to 3 and 9, themselves passed over
  ASSERT_TRUE(dir.Exists("net/11.msg"));
  EXPECT_FALSE(dir.Exists("net/12.msg"));
  EXPECT_FALSE(dir.Exists("net/4.msg"));
  EXPECT_EQ(dir.Read("net/3.msg")[186], 0x04);
}

TEST(ScanMailSection, SaysInTheLogWhatIsWrongWithADamagedBase) {
  TempDir dir;
  RealFileSystem files;
  FixedClock clock(1797413404);
  SystemCommandProcessor commands;
  const Platform platform{files, clock, commands};
  testing_support::JamTestBase base;
  base.messages = {testing_support::JamRequest("Tessaron", "H\r"),
                   testing_support::JamRequest("Tessaron", "H\r")};
  base.messages[0].revision = 2;
  auto bytes = testing_support::BuildJamBase(base);
  dir.Write("fido/NET.JHR", "JAN" + bytes.jhr.substr(3));
  dir.Write("fido/NET.JDT", bytes.jdt);
  dir.Write("fido/NET.JDX", bytes.jdx);
  dir.Write("fido/NET.JLR", bytes.jlr);
  // The board's DOS path reaches the base through DiskRedir.
  SectionRecord section;
  section.name = std::make_shared<std::string>("!D:\\FIDO\\NET");
  section.DiskRedir = {"D:\\FIDO\\ " + dir.Path("fido") + "/"};
  section.MailHelp = std::make_shared<std::string>(dir.Path("missing"));
  section.MailNode = {"2:240/100"};
  MessageBases library(files, clock);
  RobotRun run(clock.Now());
  testing_support::LogLines log(1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ScanMailSection(section, AreaTable{}, platform, library, run), 0);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't open message area !D:\\FIDO\\NET!\n");
  const std::string stem = dir.Path("fido") + "/NET";
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Message area !D:\\FIDO\\NET not opened: " +
                                                  stem + ".jhr: no JAM signature"});

  // Sound but for one message: that one is reported, the other answered.
  dir.Write("fido/NET.JHR", bytes.jhr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ScanMailSection(section, AreaTable{}, platform, library, run), 1);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Open 1.Msg failed\n");
  EXPECT_EQ(log.Lines().back(), "Message area !D:\\FIDO\\NET: message 1: header revision 2");
  const auto back = testing_support::ReadJamBase(dir.Read("fido/NET.JHR"), dir.Read("fido/NET.JDT"),
                                                 dir.Read("fido/NET.JDX"));
  ASSERT_EQ(back.messages.size(), 3u);
  EXPECT_EQ(back.messages[0].attribute, 0x02000014u);  // untouched
  EXPECT_EQ(back.messages[1].attribute, 0x0200001Cu);  // answered and marked
  EXPECT_EQ(back.messages[2].Subfield(testing_support::kJamTestReceiver), "Joe User");
}

// A clock that moves on by a minute each time it is asked.
class MinuteClock : public Clock {
 public:
  explicit MinuteClock(std::time_t start) : now_(start) {}
  std::time_t Now() override {
    const std::time_t now = now_;
    now_ += 60;
    return now;
  }

 private:
  std::time_t now_;
};

class ScanTest : public ::testing::Test {
 protected:
  ScanTest() {
    section.name = std::make_shared<std::string>(dir.Path("net"));
    section.MailNode = {"2:1/1"};
    dir.Write("help", "Commands:\r\n");
    section.MailHelp = std::make_shared<std::string>(dir.Path("help"));
    for (int i = 1; i <= 3; ++i) {
      dir.Write("net/" + std::to_string(i) + ".msg",
                EncodeStoredMessage(To("Tessaron", {2, 1, 1, 0}), "H", ""));
    }
  }
  std::string Scan(FileSystem& files, Clock& clock, RobotRun& run, int expected = 1) {
    SystemCommandProcessor commands;
    const Platform platform{files, clock, commands};
    MessageBases library(files, clock);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ScanMailSection(section, AreaTable{}, platform, library, run), expected);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  bool Marked(int number) {
    return dir.Read("net/" + std::to_string(number) + ".msg")[186] & kAttributeReceived;
  }

  TempDir dir;
  RealFileSystem real;
  SectionRecord section;
};

TEST_F(ScanTest, WithoutMailNodeNothingIsAnswered) {
  section.MailNode.clear();
  testing_support::LogLines log(1);
  FixedClock clock(1797413404);
  RobotRun run(clock.Now());
  EXPECT_EQ(Scan(real, clock, run, 0),
            "No MailNode for message area " + dir.Path("net") + ", no request answered\n");
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"No MailNode for message area " +
                                                  dir.Path("net") + ", no request answered"});
  EXPECT_FALSE(dir.Exists("net/4.msg"));
  EXPECT_FALSE(Marked(1));
}

// Once the robot's time (MailTime minutes) is up no further request is taken;
// the requests left stay unmarked for the next run, and the line is written once.
TEST_F(ScanTest, NoRequestIsTakenOnceTheRobotsTimeIsUp) {
  testing_support::LogLines log(1);
  section.MailTime = 3;
  MinuteClock clock(1797413404);
  RobotRun run(1797413404);
  const std::string timeUp = "The robot's time is up (MailTime 3), requests left for the next run";
  EXPECT_EQ(Scan(real, clock, run, 1), timeUp + "\n");
  EXPECT_TRUE(Marked(1));
  EXPECT_FALSE(Marked(3));
  EXPECT_EQ(Scan(real, clock, run, 0), "");  // a later section of the run: nothing, silently
  EXPECT_FALSE(Marked(3));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{timeUp});
  // The next run goes on with what is left.
  FixedClock later(1797500000);
  RobotRun next(later.Now());
  EXPECT_EQ(Scan(real, later, next, 1), "");
  EXPECT_TRUE(Marked(2) && Marked(3));
}

// Every reply names its request's MSGID; a message that names one of the
// robot's own MSGIDs in its REPLY item is marked received and not answered,
// so that two robots never answer each other night after night.
TEST_F(ScanTest, ARepliesNamesItsRequestAndAnswersToTheRobotGetNoAnswer) {
  MessageHeader header = To("Tessaron", {2, 1, 1, 0});
  header.origin = {2, 1, 5, 0};
  dir.Write("net/1.msg", EncodeStoredMessage(header, "H", "\x01MSGID: 2:1/5 0000abcd"));
  dir.Write("net/2.msg", EncodeStoredMessage(header, "H", "\x01REPLY: 2:1/1 6b225a1c"));
  dir.Write("net/3.msg", EncodeStoredMessage(header, "H", "\x01REPLY: 2:1/5 6b225a1c"));
  testing_support::LogLines log(1);
  FixedClock clock(1797413404);
  RobotRun run(clock.Now());
  EXPECT_EQ(Scan(real, clock, run), "2.Msg answers a reply of the robot, not answered\n");
  EXPECT_TRUE(Marked(1) && Marked(2) && Marked(3));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Message 2 of " + dir.Path("net") +
                                                  " answers a reply of the robot, not answered"});
  const std::string reply1 = dir.Read("net/4.msg");
  EXPECT_NE(reply1.find("\x01MSGID: 2:1/1 6b225a1c\r\x01REPLY: 2:1/5 0000abcd\r"),
            std::string::npos);
  EXPECT_TRUE(dir.Exists("net/5.msg"));  // the answer to message 3
  EXPECT_FALSE(dir.Exists("net/6.msg"));
}

TEST_F(ScanTest, ATimeBelowOneMinuteIsNoLimit) {
  section.MailTime = 0;
  FixedClock clock(1797413404);
  RobotRun run(0);  // started long ago
  EXPECT_EQ(Scan(real, clock, run), "");
  EXPECT_TRUE(Marked(1) && Marked(2) && Marked(3));
}

TEST_F(ScanTest, ARequestWhoseReplyCannotBeWrittenIsNotMarked) {
  testing_support::LogLines log(1);
  testing_support::FaultyFileSystem faulty(real);
  faulty.FailOpen("new.msg");  // the name a reply is written under before it is numbered
  FixedClock clock(1797413404);
  RobotRun run(clock.Now());
  EXPECT_EQ(Scan(faulty, clock, run),
            "Reply to 1.Msg not written, request left for the next run\n"
            "Reply to 2.Msg not written, request left for the next run\n"
            "Reply to 3.Msg not written, request left for the next run\n");
  EXPECT_FALSE(Marked(1) || Marked(2) || Marked(3));
  EXPECT_EQ(log.Lines().front(), "Reply to message 1 of " + dir.Path("net") +
                                     " not written, request left for the next run");
  // The next run, with room again, writes the replies the journal holds (the
  // commands are not run again) and marks the requests.
  EXPECT_EQ(Scan(real, clock, run),
            "Message area " + dir.Path("net") +
                ": finished what an interrupted run began (0 commands, 3 replies)\n");
  EXPECT_TRUE(Marked(1) && Marked(2) && Marked(3));
  EXPECT_EQ(Scan(real, clock, run), "");
}

}  // namespace
}  // namespace tessaron
