#include "mail/request_scan.h"

#include <gtest/gtest.h>

#include "msgbase/message_bases.h"
#include "msgbase/stored/stored_message.h"
#include "platform/command_processor.h"
#include "platform/real_file_system.h"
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
  SectionRecord robot;  // no MailName, no MailNode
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
}

class AnswerTest : public ::testing::Test {
 protected:
  AnswerTest() {
    dir.Write("help", "Commands:\r\n");
    section.MailHelp = std::make_shared<std::string>(dir.Path("help"));
    section.MailPasswd = {"2:240/5 Secret"};
  }
  std::string Answer(std::string_view text) {
    PoolCache pool;
    return AnswerRequest(section, areas, {2, 240, 5, 0}, text, files, pool);
  }
  TempDir dir;
  RealFileSystem files;
  SectionRecord section;
  AreaTable areas;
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
      {"P Secret", "\r    P\r"},  // the password is never quoted
      {"P\tSecret", "\r    P\r"},
      {"Pass wrong", "\r    Pass\rError: Command failed\r"},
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
  RefusingLibrary library;
  ReplySerials serials;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ScanMailSection(section, AreaTable{}, platform, library, serials), 0);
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
  MessageBases library(files);
  ReplySerials serials;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ScanMailSection(section, AreaTable{}, platform, library, serials), 1);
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
  MessageBases library(files, clock);
  ReplySerials serials;
  testing_support::LogLines log(1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ScanMailSection(section, AreaTable{}, platform, library, serials), 0);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't open message area !D:\\FIDO\\NET!\n");
  const std::string stem = dir.Path("fido") + "/NET";
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Message area !D:\\FIDO\\NET not opened: " +
                                                  stem + ".jhr: no JAM signature"});

  // Sound but for one message: that one is reported, the other answered.
  dir.Write("fido/NET.JHR", bytes.jhr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ScanMailSection(section, AreaTable{}, platform, library, serials), 1);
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

}  // namespace
}  // namespace tessaron
