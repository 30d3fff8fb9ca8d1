// End-to-end: SCAN over a netmail folder of stored messages written byte by
// byte, answering requests with help, pool searches, a catalog edit and a move.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "support/run_binary.h"
#include "support/squish_base_bytes.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::CrLf;
using testing_support::RunTessaronIn;
using testing_support::TempDir;

constexpr const char* kBanner = "Tessaron 2.6a\nReleased 16 Dec 2026 by the Tessaron developers\n";

void Put16(std::string& bytes, size_t at, unsigned value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

struct Stored {
  std::string from, to, subject;
  unsigned origNet, origNode, destNet, destNode, attributes;
  std::string dateText;         // 19 characters, or empty
  unsigned date = 0, time = 0;  // written and arrived stamps
  std::string text;             // kludges included, without the NUL
};

// A stored message: the 190-byte header, the text and its NUL.
std::string MessageBytes(const Stored& m) {
  std::string bytes(190, '\0');
  bytes.replace(0, m.from.size(), m.from);
  bytes.replace(36, m.to.size(), m.to);
  bytes.replace(72, m.subject.size(), m.subject);
  bytes.replace(144, m.dateText.size(), m.dateText);
  Put16(bytes, 166, m.destNode);
  Put16(bytes, 168, m.origNode);
  Put16(bytes, 172, m.origNet);
  Put16(bytes, 174, m.destNet);
  Put16(bytes, 176, m.date);
  Put16(bytes, 178, m.time);
  Put16(bytes, 180, m.date);
  Put16(bytes, 182, m.time);
  Put16(bytes, 186, m.attributes);
  return bytes + m.text + '\0';
}

Stored Request(std::string to, unsigned destNode, std::string text, unsigned attributes = 0x0001,
               std::string from = "Joe User") {
  return Stored{
      from,     to,         "Files",
      240,      5,          240,
      destNode, attributes, "16 Dec 26  08:00:00",
      0x5B90,   0x4000,     "\x01INTL 2:240/" + std::to_string(destNode) + " 2:240/5\r" + text};
}

// The reply the robot must have written, with the serial and the moment it
// chose: the dates are the moment of writing (the stamps of `written`), and
// the MSGID serial is that moment in seconds, or above it when an earlier
// reply of the run took that second.
std::string ExpectedReply(const std::string& written, const Stored& request, std::string kludges,
                          const std::string& body) {
  const size_t at = written.find("MSGID: 2:240/100 ");
  if (at == std::string::npos || written.size() < 190) return "no MSGID in reply";
  const std::string serial = written.substr(at + 17, 8);
  const unsigned date = static_cast<unsigned char>(written[176]) |
                        static_cast<unsigned char>(written[177]) << 8;
  const unsigned time = static_cast<unsigned char>(written[178]) |
                        static_cast<unsigned char>(written[179]) << 8;
  std::tm local{};
  local.tm_year = static_cast<int>(date >> 9) + 80;
  local.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  local.tm_mday = static_cast<int>(date & 0x1F);
  local.tm_hour = static_cast<int>(time >> 11);
  local.tm_min = static_cast<int>((time >> 5) & 0x3F);
  local.tm_sec = static_cast<int>(time & 0x1F) * 2;
  local.tm_isdst = -1;
  const std::time_t moment = std::mktime(&local);
  const auto serialTime = static_cast<std::time_t>(std::stoul(serial, nullptr, 16));
  // The stamp has two-second steps; the serial is never below the moment.
  if (serialTime < moment || serialTime > moment + 10) return "serial " + serial + " off the date";
  char dateText[32];
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (local.tm_mon < 0 || local.tm_mon > 11) return "no date in reply";
  std::snprintf(dateText, sizeof dateText, "%02d %s %02d  %02d:%02d:%02d", local.tm_mday,
                kMonths[local.tm_mon], local.tm_year % 100, local.tm_hour, local.tm_min,
                local.tm_sec);
  Stored reply{request.to,
               request.from,
               request.subject,
               request.destNet,
               request.destNode,
               request.origNet,
               request.origNode,
               0x0100,
               dateText,
               date,
               time,
               "\x01PID: Tessaron 2.5\r\x01MSGID: 2:240/100 " + serial + "\r" + kludges + body +
                   "\r---\r * Origin: Test Board (2:240/100)"};
  return MessageBytes(reply);
}

class ScanEndToEndTest : public ::testing::Test {
 protected:
  ScanEndToEndTest() {
    board.Write("Tessaron.Cfg",
                CrLf({"DescPool pool.txt", "AreaScan areas.lst", "AreaLine ^N ^P",
                      "MailScan netmail", "MailName FileBot", "MailName Files Robot",
                      "MailNode 2:240/100", "MailPasswd 2:240/5 Secret", "MailOrigin Test Board",
                      "MailHelp help.txt", "MailScan $squish", "MailNode 2:240/100"}));
    board.Write("areas.lst", CrLf({"UPLOADS board/up", "TOOLS board/tools"}));
    board.Write("board/up/files.bbs", kCatalog);
    board.Write("board/up/ARC.ZIP", "archive");
    board.Write("board/tools/files.bbs", CrLf({"OLD.ZIP Old tool"}));
    board.Write("pool.txt",
                CrLf({"ARC.ZIP\tArchiver", "\t16.12.26 Other", "README.TXT\tRead this"}));
    board.Write("help.txt", CrLf({"Send H for help", "Commands: F S P D M"}));
  }

  const std::string kCatalog = CrLf({"ARC.ZIP Old archiver", "README.TXT Read this"});
  TempDir board;
};

TEST_F(ScanEndToEndTest, AnswersRequestsAndLeavesEverythingElseAlone) {
  const Stored commands = Request(
      "FileBot", 100,
      "\x01MSGID: 2:240/5 12345678\rH\r\nF arc\rS READ\rP Secret\rD UPLOADS ARC.ZIP New archiver\r"
      "M uploads arc.zip TOOLS\r--- GoldED\r---\rH\r * Origin: Joe's place (2:240/5)\r");
  const Stored fromPoint{"Point User",
                         "files robot",
                         "hi",
                         240,
                         5,
                         240,
                         100,
                         0,
                         "",
                         0,
                         0,
                         "\x01INTL 2:240/100 2:240/5\r\x01"
                         "FMPT 3\rD UPLOADS README.TXT x\r"};
  const Stored untouched[] = {
      Request("Someone Else", 100, "H\r"),
      Request("FileBot", 101, "H\r"),
      Request("FileBot", 100, "\x01TOPT 1\rH\r"),
      Request("FileBot", 100, "H\r", 0x0005),
      Request("FileBot", 100, "H\r", 0x0001, "Files Robot"),
  };
  board.Write("netmail/1.msg", MessageBytes(commands));
  for (size_t i = 0; i < std::size(untouched); ++i) {
    board.Write("netmail/" + std::to_string(i + 2) + ".MSG", MessageBytes(untouched[i]));
  }
  board.Write("netmail/7.msg", MessageBytes(fromPoint));

  const auto run = RunTessaronIn(board.path(), {"SCAN", "-p", "-x0"});

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.output.starts_with(kBanner)) << run.output;
  EXPECT_TRUE(
      run.output.ends_with("Moving board/up/arc.zip to board/tools/arc.zip\n"
                           "Can't open message area $squish!\n"))
      << run.output;
  EXPECT_EQ(run.output.find("Secret"), std::string::npos);

  // The whole reply to the first request.
  const std::string reply1 = board.Read("netmail/8.msg");
  EXPECT_EQ(reply1, ExpectedReply(reply1, commands, "\x01INTL 2:240/5 2:240/100\r",
                                  "\r    H\rSend H for help\rCommands: F S P D M\r"
                                  "\r    F arc\rARC.ZIP\tArchiver\r\t16.12.26 Other\r"
                                  "\r    S READ\rREADME.TXT\tRead this\r"
                                  "\r    P\r"
                                  "\r    D UPLOADS ARC.ZIP New archiver\r"
                                  "\r    M uploads arc.zip TOOLS\r"
                                  "\r    --- GoldED\rError: Command unknown\r"));
  // The reply to a point goes to that point; the robot's name as the request wrote it.
  const std::string reply2 = board.Read("netmail/9.msg");
  EXPECT_EQ(reply2, ExpectedReply(reply2, fromPoint, "\x01INTL 2:240/5 2:240/100\r\x01TOPT 3\r",
                                  "\r    D UPLOADS README.TXT x\rError: Need password\r"));
  EXPECT_FALSE(board.Exists("netmail/10.msg"));
  // Each reply has its own MSGID serial, even when both were written in one second.
  EXPECT_LT(reply1.substr(reply1.find("MSGID") + 17, 8), reply2.substr(reply2.find("MSGID") + 17, 8));

  // Requests are marked received, and nothing else of them changes.
  std::string marked = MessageBytes(commands);
  marked[186] = 0x05;
  EXPECT_EQ(board.Read("netmail/1.msg"), marked);
  marked = MessageBytes(fromPoint);
  marked[186] = 0x04;
  EXPECT_EQ(board.Read("netmail/7.msg"), marked);
  for (size_t i = 0; i < std::size(untouched); ++i) {
    EXPECT_EQ(board.Read("netmail/" + std::to_string(i + 2) + ".MSG"), MessageBytes(untouched[i]));
  }

  // The edited catalog and its backup, the moved file and the target catalog.
  EXPECT_EQ(board.Read("board/up/files.bbs"),
            CrLf({"ARC.ZIP New archiver", "README.TXT Read this"}));
  EXPECT_EQ(board.Read("board/up/files.BAK"), kCatalog);
  EXPECT_FALSE(board.Exists("board/up/files.TMP"));
  EXPECT_FALSE(board.Exists("board/up/ARC.ZIP"));
  EXPECT_EQ(board.Read("board/tools/arc.zip"), "archive");
  EXPECT_EQ(board.Read("board/tools/files.bbs"),
            CrLf({"OLD.ZIP Old tool", "ARC.ZIP New archiver"}));

  // A second run finds nothing left to answer: the replies come from the robot.
  const auto again = RunTessaronIn(board.path(), {"SCAN", "-p", "-x0"});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_FALSE(board.Exists("netmail/10.msg"));
  EXPECT_EQ(board.Read("netmail/8.msg"), reply1);
}

TEST_F(ScanEndToEndTest, ASquishBaseIsAnsweredExactlyAsAStoredMessageFolder) {
  const std::string commands = "H\rF arc\rS READ\rP Secret\rX\r---\rH\r";
  board.Write("netmail/1.msg", MessageBytes(Request("FileBot", 100, commands)));
  testing_support::SquishTestBase base;
  testing_support::SquishTestMessage other = testing_support::SquishRequest("Someone", "H\r");
  testing_support::SquishTestMessage request = testing_support::SquishRequest("FileBot", commands);
  request.control += '\0';  // as mail editors store it
  base.messages = {other, request};
  base.freeFrameFirst = true;
  const auto files = testing_support::BuildSquishBase(base);
  board.Write("squish.sqd", files.sqd);
  board.Write("SQUISH.SQI", files.sqi);
  const std::initializer_list<std::string_view> robot = {
      "MailName FileBot", "MailNode 2:240/100", "MailPasswd 2:240/5 Secret",
      "MailOrigin Test Board", "MailHelp help.txt"};
  std::string config = CrLf({"DescPool pool.txt", "AreaScan areas.lst", "AreaLine ^N ^P",
                             "MailScan netmail"}) +
                       CrLf(robot) + CrLf({"MailScan $squish"}) + CrLf(robot);
  board.Write("Tessaron.Cfg", config);

  const auto run = RunTessaronIn(board.path(), {"SCAN", "-p", "-x0"});

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, std::string(kBanner) + "Collecting areas from areas.lst\n\n");
  const auto back = testing_support::ReadSquishBase(board.Read("squish.sqd"), board.Read("SQUISH.SQI"));
  ASSERT_EQ(back.problem, "");
  ASSERT_EQ(back.messages.size(), 3u);
  EXPECT_EQ(back.messages[0].attributes, 0x00020001u);  // not to the robot: untouched
  EXPECT_EQ(back.messages[1].attributes, 0x00020005u);  // marked received
  const auto& reply = back.messages[2];
  EXPECT_EQ(reply.attributes, 0x00020100u);
  EXPECT_EQ(reply.from, "FileBot");
  EXPECT_EQ(reply.to, "Joe User");
  EXPECT_EQ(reply.subject, "Files");
  EXPECT_EQ(reply.origin.zone, 2);
  EXPECT_EQ(reply.origin.node, 100);
  EXPECT_EQ(reply.destination.node, 5);

  // The same text as the reply to the same request in the *.msg folder.
  const std::string stored = board.Read("netmail/2.msg");
  const std::string storedText = stored.substr(190, stored.find('\0', 190) - 190);
  const std::string kludges = "\x01INTL 2:240/5 2:240/100\r";
  const size_t body = storedText.find(kludges) + kludges.size();
  EXPECT_EQ(reply.text, storedText.substr(body) + '\0');
  EXPECT_EQ(reply.text.substr(0, 40), "\r    H\rSend H for help\rCommands: F S P D");
  const std::string serial = stored.substr(stored.find("MSGID: ") + 17, 8);
  EXPECT_TRUE(reply.control.starts_with("\x01PID: Tessaron 2.5\x01MSGID: 2:240/100 "));
  EXPECT_TRUE(reply.control.ends_with(kludges.substr(0, kludges.size() - 1) + '\0'));
  EXPECT_EQ(reply.control.find(serial), std::string::npos);  // a serial of its own
}

TEST_F(ScanEndToEndTest, WithoutThePoolSwitchThePoolCommandsFail) {
  const Stored request = Request("FileBot", 100, "F arc\rS arc\r");
  board.Write("netmail/1.msg", MessageBytes(request));
  board.Write("Tessaron.Cfg",
              CrLf({"DescPool pool.txt", "AreaScan areas.lst", "AreaLine ^N ^P", "MailScan netmail",
                    "MailNode 2:240/100", "MailName FileBot", "MailOrigin Test Board"}));

  const auto run = RunTessaronIn(board.path(), {"SCAN", "-x0"});

  EXPECT_EQ(run.exitCode, 0);
  const std::string reply = board.Read("netmail/2.msg");
  EXPECT_EQ(reply, ExpectedReply(reply, request, "\x01INTL 2:240/5 2:240/100\r",
                                 "\r    F arc\rError: Command failed\r"
                                 "\r    S arc\rError: Command failed\r"));
}

}  // namespace
}  // namespace tessaron
