// End-to-end: SCAN over a netmail area of each format (a folder of stored
// messages, a Squish base, a JAM base) written byte by byte, answering
// requests with help, pool searches, a catalog edit and a move. One table of
// scenarios runs over every format and expects the same replies, byte for
// byte.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <ctime>
#include <string>

#include "support/netmail_formats.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::CrLf;
using testing_support::NetmailFormat;
using testing_support::RunTessaronIn;
using testing_support::TempDir;
using testing_support::TestNetmail;

constexpr const char* kBanner = "Tessaron 2.6a\nReleased 16 Dec 2026 by the Tessaron developers\n";

TestNetmail Request(std::string to, NetAddress destination, std::string text,
                    uint32_t attributes = 0x0001, std::string from = "Joe User") {
  TestNetmail m;
  m.attributes = attributes;
  m.from = std::move(from);
  m.to = std::move(to);
  m.subject = "Files";
  m.origin = {2, 240, 5, 0};
  m.destination = destination;
  m.text = std::move(text);
  return m;
}

// Everything a reader of the format sees, the date excepted.
void ExpectSame(const TestNetmail& got, const TestNetmail& expected, const std::string& what) {
  EXPECT_EQ(got.attributes, expected.attributes) << what;
  EXPECT_EQ(got.from, expected.from) << what;
  EXPECT_EQ(got.to, expected.to) << what;
  EXPECT_EQ(got.subject, expected.subject) << what;
  EXPECT_EQ(got.origin, expected.origin) << what;
  EXPECT_EQ(got.destination, expected.destination) << what;
  EXPECT_EQ(got.control, expected.control) << what;
  EXPECT_EQ(got.text, expected.text) << what;
}

// The test's own clock readings around a run: the moments a reply may have.
struct RunWindow {
  std::time_t start = 0, end = 0;
};

// A reply of the robot: from `request`'s addressee to its sender, the text
// `body` and the tail, a PID and an MSGID. Its date and its serial are held
// against the test's own clock, not against each other alone: the date lies
// within the run (in two-second steps where the format keeps no more), and
// the serial is the second it was written, or `serialFloor` when an earlier
// reply of the run took that second. A REPLY names the request's MSGID.
// Returns the serial as a time.
std::time_t ExpectReply(const TestNetmail& reply, const TestNetmail& request,
                        const std::string& body, RunWindow run, std::time_t serialFloor = 0) {
  EXPECT_EQ(reply.attributes & 0x0104u, 0x0100u);  // local, not received
  EXPECT_EQ(reply.from, request.to);
  EXPECT_EQ(reply.to, request.from);
  EXPECT_EQ(reply.subject, request.subject);
  EXPECT_EQ(reply.origin, request.destination);
  EXPECT_EQ(reply.destination, request.origin);
  EXPECT_EQ(reply.text, body + "\r---\r * Origin: Test Board (2:240/100)");
  const std::string serial = testing_support::SerialOf(reply);
  // The reply names the request's MSGID, when it has one.
  std::string replyItem;
  if (const size_t at = request.control.find("\x01MSGID: "); at != std::string::npos) {
    const std::string id = request.control.substr(at + 8);
    replyItem = "\x01REPLY: " + id.substr(0, id.find('\x01'));
  }
  EXPECT_EQ(reply.control, "\x01PID: Tessaron 2.5\x01MSGID: 2:240/100 " + serial + replyItem);
  std::tm local{};
  EXPECT_EQ(std::sscanf(reply.written.c_str(), "%d-%d-%d %d:%d:%d", &local.tm_year, &local.tm_mon,
                        &local.tm_mday, &local.tm_hour, &local.tm_min, &local.tm_sec),
            6)
      << reply.written;
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  local.tm_isdst = -1;
  const std::time_t moment = std::mktime(&local);
  const auto serialTime = static_cast<std::time_t>(std::stoul(serial, nullptr, 16));
  EXPECT_GE(moment, run.start - 1) << reply.written;  // a two-second step rounds down
  EXPECT_LE(moment, run.end) << reply.written;
  EXPECT_GE(serialTime, std::max(run.start, serialFloor)) << serial;
  EXPECT_LE(serialTime, std::max(run.end, serialFloor)) << serial;
  // The serial is the moment's own second, unless raised to the floor.
  if (serialTime != serialFloor) {
    EXPECT_GE(serialTime, moment) << serial << " " << reply.written;
    EXPECT_LE(serialTime, moment + 1) << serial << " " << reply.written;
  }
  return serialTime;
}

class ScanEndToEndTest : public ::testing::TestWithParam<NetmailFormat> {
 protected:
  ScanEndToEndTest() {
    board.Write("Tessaron.Cfg",
                CrLf({"DescPool pool.txt", "AreaScan areas.lst", "AreaLine ^N ^P",
                      "MailScan " + std::string(GetParam().area), "MailName FileBot",
                      "MailName Files Robot", "MailNode 2:240/100", "MailPasswd 2:240/5 Secret",
                      "MailOrigin Test Board", "MailHelp help.txt"}));
    board.Write("areas.lst", CrLf({"UPLOADS board/up", "TOOLS board/tools"}));
    board.Write("board/up/files.bbs", kCatalog);
    board.Write("board/up/ARC.ZIP", "archive");
    board.Write("board/tools/files.bbs", CrLf({"OLD.ZIP Old tool"}));
    board.Write("pool.txt",
                CrLf({"ARC.ZIP\tArchiver", "\t16.12.26 Other", "README.TXT\tRead this"}));
    board.Write("help.txt", CrLf({"Send H for help", "Commands: F S P D M"}));
  }

  std::vector<TestNetmail> Read() {
    std::string problem;
    std::vector<TestNetmail> messages = GetParam().read(board, &problem);
    EXPECT_EQ(problem, "");
    return messages;
  }

  const std::string kCatalog = CrLf({"ARC.ZIP Old archiver", "README.TXT Read this"});
  TempDir board;
};

TEST_P(ScanEndToEndTest, AnswersRequestsAndLeavesEverythingElseAlone) {
  TestNetmail commands = Request(
      "FileBot", {2, 240, 100, 0},
      "H\r\nF arc\rS READ\rP Secret\rD UPLOADS ARC.ZIP New archiver\rM uploads arc.zip TOOLS\r"
      "--- GoldED\r---\rH\r * Origin: Joe's place (2:240/5)\r\x01Via 2:240/5 @20261216.080000\r");
  commands.control = "\x01MSGID: 2:240/5 12345678";
  TestNetmail fromPoint = Request("files robot", {2, 240, 100, 0}, "D UPLOADS README.TXT x\r", 0,
                                  "Point User");
  fromPoint.origin.point = 3;
  fromPoint.subject = "hi";
  const std::vector<TestNetmail> written = {
      commands,
      Request("Someone Else", {2, 240, 100, 0}, "H\r"),
      Request("FileBot", {2, 240, 101, 0}, "H\r"),
      Request("FileBot", {2, 240, 100, 1}, "H\r"),      // another point
      Request("FileBot", {2, 240, 100, 0}, "H\r", 0x0005),  // received already
      Request("FileBot", {2, 240, 100, 0}, "H\r", 0x0001, "Files Robot"),  // the robot's own
      fromPoint,
  };
  GetParam().write(board, written);
  const std::vector<TestNetmail> before = Read();
  ASSERT_EQ(before.size(), written.size());
  EXPECT_EQ(before[0].text.find('\x01'), std::string::npos);  // the Via line is a kludge

  RunWindow window{std::time(nullptr), 0};
  const auto run = RunTessaronIn(board.path(), {"SCAN", "-p", "-x0"});
  window.end = std::time(nullptr);

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.output.starts_with(kBanner)) << run.output;
  EXPECT_TRUE(run.output.ends_with("Moving board/up/arc.zip to board/tools/arc.zip\n"))
      << run.output;
  EXPECT_EQ(run.output.find("Secret"), std::string::npos);

  const std::vector<TestNetmail> after = Read();
  ASSERT_EQ(after.size(), written.size() + 2);
  // Requests are marked received, and nothing else of them changes.
  for (size_t i = 0; i < written.size(); ++i) {
    TestNetmail expected = before[i];
    if (i == 0 || i == 6) expected.attributes |= 0x0004;
    ExpectSame(after[i], expected, "message " + std::to_string(i + 1));
  }
  // The whole reply to the first request.
  const std::time_t firstSerial = ExpectReply(after[7], commands,
              "\r    H\rSend H for help\rCommands: F S P D M\r"
              "\r    F arc\rARC.ZIP\tArchiver\r\t16.12.26 Other\r"
              "\r    S READ\rREADME.TXT\tRead this\r"
              "\r    P\r"
              "\r    D UPLOADS ARC.ZIP New archiver\r"
              "\r    M uploads arc.zip TOOLS\r"
              "\r    --- GoldED\rError: Command unknown\r", window);
  // The reply to a point goes to that point; the robot's name as the request wrote it.
  ExpectReply(after[8], fromPoint, "\r    D UPLOADS README.TXT x\rError: Need password\r",
              window, firstSerial + 1);
  // Each reply has its own MSGID serial, even when both were written in one second.
  EXPECT_LT(testing_support::SerialOf(after[7]), testing_support::SerialOf(after[8]));

  // The edited catalog, whose moved file's line left it for the target
  // catalog, and its backup (as D left it); the moved file.
  EXPECT_EQ(board.Read("board/up/files.bbs"), CrLf({"README.TXT Read this"}));
  EXPECT_EQ(board.Read("board/up/files.BAK"), kCatalog);
  EXPECT_FALSE(board.Exists("board/up/files.TMP"));
  EXPECT_FALSE(board.Exists("board/up/ARC.ZIP"));
  EXPECT_EQ(board.Read("board/tools/arc.zip"), "archive");
  EXPECT_EQ(board.Read("board/tools/files.bbs"),
            CrLf({"OLD.ZIP Old tool", "ARC.ZIP New archiver"}));

  // A second run finds nothing left to answer: the replies come from the robot.
  const auto again = RunTessaronIn(board.path(), {"SCAN", "-p", "-x0"});
  EXPECT_EQ(again.exitCode, 0);
  const std::vector<TestNetmail> last = Read();
  ASSERT_EQ(last.size(), after.size());
  ExpectSame(last[7], after[7], "first reply");
}

TEST_P(ScanEndToEndTest, WithoutThePoolSwitchThePoolCommandsFail) {
  const TestNetmail request = Request("FileBot", {2, 240, 100, 0}, "F arc\rS arc\r");
  GetParam().write(board, {request});

  RunWindow window{std::time(nullptr), 0};
  const auto run = RunTessaronIn(board.path(), {"SCAN", "-x0"});
  window.end = std::time(nullptr);

  EXPECT_EQ(run.exitCode, 0);
  const std::vector<TestNetmail> after = Read();
  ASSERT_EQ(after.size(), 2u);
  ExpectReply(after[1], request,
              "\r    F arc\rError: Command failed\r"
              "\r    S arc\rError: Command failed\r",
              window);
}

std::string FormatName(const ::testing::TestParamInfo<NetmailFormat>& format) {
  return format.param.name;
}

INSTANTIATE_TEST_SUITE_P(Formats, ScanEndToEndTest,
                         ::testing::ValuesIn(testing_support::NetmailFormats()), FormatName);

}  // namespace
}  // namespace tessaron
