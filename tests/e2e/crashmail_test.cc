// Interoperability with a real FidoNet tosser: CrashMail II from the Debian
// archive (installed by .ci/run) writes the requests into a *.msg netmail
// folder or a JAM netmail base as it tosses them, tessaron SCAN answers them,
// and CrashMail packs the replies into a packet for the requester, which is
// read back here. Skipped where crashmail is not installed, and failed so in
// CI.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <string>
#include <vector>

#include "msgbase/stored/stored_message.h"
#include "support/jam_base_bytes.h"
#include "support/judge_program.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::CrLf;
using testing_support::JudgeProgram;
using testing_support::RunTessaronIn;
using testing_support::TempDir;

// Runs a command in `directory`; true when it exits with 0.
bool RunIn(const std::string& directory, const std::string& command) {
  return std::system(("cd '" + directory + "' && " + command + " >>tosser.out 2>&1").c_str()) == 0;
}

struct PacketMessage {
  unsigned origNode = 0, destNode = 0, origNet = 0, destNet = 0;
  std::string to, from, subject, text;
};

// The messages of a type-2 packet: a 58-byte header, then packed messages
// (type 2, six 16-bit words, a 20-byte date, three NUL-terminated texts and
// the NUL-terminated message text), ended by a zero word.
std::vector<PacketMessage> ReadPacket(const std::string& bytes) {
  std::vector<PacketMessage> messages;
  auto word = [&bytes](size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  size_t pos = 58;
  while (pos + 34 <= bytes.size() && word(pos) == 2) {
    PacketMessage m{word(pos + 2), word(pos + 4), word(pos + 6), word(pos + 8), {}, {}, {}, {}};
    pos += 34;
    for (std::string* text : {&m.to, &m.from, &m.subject, &m.text}) {
      const size_t end = bytes.find('\0', pos);
      if (end == std::string::npos) return messages;
      *text = bytes.substr(pos, end - pos);
      pos = end + 1;
    }
    messages.push_back(m);
  }
  return messages;
}

std::vector<std::string> FilesIn(const std::string& directory, const std::string& suffix) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > suffix.size() && name.ends_with(suffix)) names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

// The settings of a tosser whose system is 1:123/1 and which sends everything
// through 1:123/5; its netmail area is `netmail` (a type and a path).
std::string CrashmailPrefs(const std::string& root, const std::string& netmail) {
  return "SYSOP \"Sysop\"\nLOGFILE \"" + root + "/crashmail.log\"\nLOGLEVEL 3\n"
         "DUPEFILE \"" + root + "/dupes\" 200\nDUPEMODE BAD\nDEFAULTZONE 2\n"
         "STATSFILE \"" + root + "/stats\"\n"
         "INBOUND \"" + root + "/in\"\nOUTBOUND \"" + root + "/out\"\n"
         "TEMPDIR \"" + root + "/tmp\"\nCREATEPKTDIR \"" + root + "/tmp\"\n"
         "PACKETDIR \"" + root + "/out\"\nAKA 1:123/1\nDOMAIN \"FidoNet\"\n"
         "NODE 1:123/5 \"\" \"\" PACKNETMAIL\nROUTE \"*:*/*.*\" \"1:123/5\" 1:123/1\n"
         "NETMAIL \"NETMAIL\" 1:123/1 " + netmail + "\n"
         "AREA \"BAD\" 1:123/1 MSG \"" + root + "/bad\"\n";
}

TEST(CrashmailInteropTest, RequestsTossedByCrashmailAreAnsweredAndItPacksTheReplies) {
  if (JudgeProgram({"crashmail"}, "crashmail").empty()) return;
  TempDir board;
  const std::string root = board.path();
  for (const char* folder : {"in", "out", "netmail", "bad", "tmp", "pkt"}) board.MakeDir(folder);
  board.Write("crashmail.prefs", CrashmailPrefs(root, "MSG \"" + root + "/netmail\""));
  board.Write("Tessaron.Cfg",
              CrLf({"MailScan netmail", "MailNode 1:123/1", "MailPasswd 1:123/5 Secret",
                    "MailHelp help.txt", "MailOrigin Interop board"}));
  board.Write("help.txt", CrLf({"Send H for help"}));
  board.Write("request.txt", "H\r\nP Secret\r\nD NOWHERE X.ZIP y\r\n");

  // 1. A request from Joe User at 1:123/5, tossed by CrashMail.
  ASSERT_TRUE(RunIn(root,
                    "crashwrite DIR pkt FROMNAME 'Joe User' FROMADDR 1:123/5 TONAME Tessaron "
                    "TOADDR 1:123/1 SUBJECT Files TEXT request.txt"));
  ASSERT_TRUE(RunIn(root, "crashmail SETTINGS crashmail.prefs TOSSDIR pkt NOSECURITY"));
  std::vector<std::string> tossed = FilesIn(root + "/netmail", ".msg");
  ASSERT_EQ(tossed.size(), 1u) << board.Read("tosser.out");
  const std::string requestFile = "netmail/" + tossed[0];

  // 2. A request written within the zone without INTL, as a mail editor on a
  // point of the robot's net writes it: it must be answered in zone 1.
  MessageHeader local;
  local.attributes = 0x0101;
  local.from = "Ann Point";
  local.to = "tessaron";
  local.subject = "Help";
  local.origin = {1, 123, 7, 0};
  local.destination = {1, 123, 1, 0};
  const unsigned next = static_cast<unsigned>(std::stoul(tossed[0])) + 1;
  board.Write("netmail/" + std::to_string(next) + ".msg",
              EncodeStoredHeader(local) + "H\r" + std::string(1, '\0'));

  // 3. The robot answers both.
  const auto run = RunTessaronIn(root, {"SCAN", "-x0"});
  ASSERT_EQ(run.exitCode, 2) << run.output;  // no file areas; the robot runs all the same
  EXPECT_EQ(static_cast<unsigned char>(board.Read(requestFile)[186]) & 0x04, 0x04);
  ASSERT_EQ(FilesIn(root + "/netmail", ".msg").size(), 4u);

  // 4. CrashMail exports the replies to the packet for 1:123/5.
  ASSERT_TRUE(RunIn(root, "crashmail SETTINGS crashmail.prefs SCAN"));
  std::vector<PacketMessage> packed;
  for (const std::string& name : FilesIn(root + "/out", ".pkt")) {
    for (const PacketMessage& m : ReadPacket(board.Read("out/" + name))) packed.push_back(m);
  }
  ASSERT_EQ(packed.size(), 2u) << board.Read("tosser.out");

  // The replies as the requesters receive them: every kludge in its zone, the
  // body exactly as the robot wrote it, each MSGID its own.
  std::vector<std::string> serials;
  const struct {
    const char* to;
    const char* intl;
    const char* body;
  } expected[] = {
      {"Joe User", "\x01INTL 1:123/5 1:123/1\r",
       "\r    H\rSend H for help\r\r    P\r\r    D NOWHERE X.ZIP y\rError: Command failed\r"
       "\r---\r * Origin: Interop board (1:123/1)\r"},
      {"Ann Point", "\x01INTL 1:123/7 1:123/1\r",
       "\r    H\rSend H for help\r\r---\r * Origin: Interop board (1:123/1)\r"},
  };
  for (size_t i = 0; i < 2; ++i) {
    const PacketMessage& m = packed[i];
    SCOPED_TRACE(m.text);
    EXPECT_EQ(m.to, expected[i].to);
    EXPECT_EQ(m.from, i == 0 ? "Tessaron" : "tessaron");
    EXPECT_EQ(m.origNet, 123u);
    EXPECT_EQ(m.origNode, 1u);
    EXPECT_EQ(m.destNet, 123u);
    const std::string start = "\x01PID: Tessaron 2.5\r\x01MSGID: 1:123/1 ";
    ASSERT_TRUE(m.text.starts_with(start));
    serials.push_back(m.text.substr(start.size(), 8));
    const size_t intl = m.text.find(expected[i].intl);
    ASSERT_NE(intl, std::string::npos);
    const size_t body = intl + std::string(expected[i].intl).size();
    EXPECT_EQ(m.text.substr(body, m.text.find("\x01Via") - body), expected[i].body);
  }
  EXPECT_NE(serials[0], serials[1]);
}

uint32_t Word(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
         static_cast<unsigned char>(bytes[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

void PutWord(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Debian's crashmail reads every 32-bit JAM field through signed chars: a
// byte of 0x80 or more in its low three bytes makes it misread the field,
// and a message whose header offset, subfield length, text offset or text
// length has one is never packed. This lays the messages from `first` on out
// again for that reader, as they are stored but for where they lie: each
// header in a 256-byte slot of the header file from 1024, each text in one of
// the text file, so that their offsets have no such byte; the base starts at
// `first`, as a base that a packer emptied from the front does. Nothing is
// changed in the base itself. `problem` says why a message cannot be laid out
// so.
testing_support::JamTestFiles CopyForCrashmail(const testing_support::JamTestFiles& base,
                                               uint32_t first, std::string* problem) {
  const auto clean = [](uint32_t value) { return (value & 0x808080) == 0; };
  testing_support::JamTestFiles copy;
  copy.jhr = base.jhr.substr(0, 1024);
  PutWord(copy.jhr, 20, first);
  const uint32_t records = static_cast<uint32_t>(base.jdx.size() / 8);
  for (uint32_t position = first - Word(base.jhr, 20); position < records; ++position) {
    const uint32_t at = Word(base.jdx, position * 8 + 4);
    const uint32_t subfields = Word(base.jhr, at + 8);
    std::string header = base.jhr.substr(at, 76 + subfields);
    const uint32_t textLength = Word(header, 64);
    const std::string text = base.jdt.substr(Word(header, 60), textLength);
    const uint32_t slot = static_cast<uint32_t>(copy.jdx.size() / 8);
    if (header.size() > 256 || text.size() > 256 || !clean(subfields) || !clean(textLength)) {
      *problem = "message at position " + std::to_string(position) + " cannot be laid out";
      return copy;
    }
    copy.jhr.resize(1024 + slot * 256, '\0');
    copy.jdt.resize(slot * 256, '\0');
    PutWord(header, 60, slot * 256);
    copy.jhr += header;
    copy.jdt += text;
    std::string record = base.jdx.substr(position * 8, 8);
    PutWord(record, 4, 1024 + slot * 256);
    copy.jdx += record;
  }
  return copy;
}

// The packets crashmail has written for 1:123/5; they are taken out of the
// outbound.
std::vector<PacketMessage> TakePackets(const TempDir& board) {
  std::vector<PacketMessage> packed;
  for (const std::string& name : FilesIn(board.Path("out"), ".pkt")) {
    for (const PacketMessage& m : ReadPacket(board.Read("out/" + name))) packed.push_back(m);
    std::remove(board.Path("out/" + name).c_str());
  }
  return packed;
}

TEST(CrashmailInteropTest, AJamBaseTossedIntoByCrashmailIsAnsweredAndItPacksTheReplies) {
  if (JudgeProgram({"crashmail"}, "crashmail").empty()) return;
  TempDir board;
  const std::string root = board.path();
  for (const char* folder : {"in", "out", "jam", "copy", "bad", "tmp", "pkt"}) {
    board.MakeDir(folder);
  }
  board.Write("crashmail.prefs", CrashmailPrefs(root, "JAM \"" + root + "/jam/netmail\""));
  board.Write("packing.prefs", CrashmailPrefs(root, "JAM \"" + root + "/copy/netmail\""));
  board.Write("Tessaron.Cfg",
              CrLf({"MailScan !jam/netmail", "MailNode 1:123/1", "MailPasswd 1:123/5 Secret",
                    "MailHelp help.txt", "MailOrigin Interop board"}));
  board.Write("help.txt", CrLf({"Send H for help"}));
  board.Write("request.txt", "H\r\nP Secret\r\nD NOWHERE X.ZIP y\r\n");
  board.Write("more.txt", "H\r\n");
  const auto readBase = [&board] {
    return testing_support::JamTestFiles{board.Read("jam/netmail.jhr"),
                                         board.Read("jam/netmail.jdt"),
                                         board.Read("jam/netmail.jdx"), ""};
  };
  const auto readBack = [&board] {
    return testing_support::ReadJamBase(board.Read("jam/netmail.jhr"),
                                        board.Read("jam/netmail.jdt"),
                                        board.Read("jam/netmail.jdx"));
  };
  // Packs the messages from `first` on out of a copy laid out for crashmail.
  const auto pack = [&](uint32_t first) {
    std::string problem;
    const auto copy = CopyForCrashmail(readBase(), first, &problem);
    EXPECT_EQ(problem, "");
    board.Write("copy/netmail.jhr", copy.jhr);
    board.Write("copy/netmail.jdt", copy.jdt);
    board.Write("copy/netmail.jdx", copy.jdx);
    board.Write("copy/netmail.jlr", "");
    EXPECT_TRUE(RunIn(root, "crashmail SETTINGS packing.prefs SCAN"));
    return TakePackets(board);
  };
  const std::string start = "\x01PID: Tessaron 2.5\r\x01MSGID: 1:123/1 ";

  // 1. A request from Joe User at 1:123/5, tossed by CrashMail into a new base.
  // The requests carry no MSGID: a reply to one with a MSGID names it in a
  // REPLY subfield, which takes the reply's subfields past 127 bytes, a length
  // the reader of Debian's crashmail misreads (see CopyForCrashmail).
  ASSERT_TRUE(RunIn(root,
                    "crashwrite DIR pkt FROMNAME 'Joe User' FROMADDR 1:123/5 TONAME Tessaron "
                    "TOADDR 1:123/1 SUBJECT Files TEXT request.txt NOMSGID"));
  ASSERT_TRUE(RunIn(root, "crashmail SETTINGS crashmail.prefs TOSSDIR pkt NOSECURITY"));
  ASSERT_EQ(readBack().messages.size(), 1u) << board.Read("tosser.out");

  // 2. The robot answers it: a reply appended, the request marked read.
  auto run = RunTessaronIn(root, {"SCAN", "-x0"});
  ASSERT_EQ(run.exitCode, 2) << run.output;  // no file areas; the robot runs all the same
  auto back = readBack();
  ASSERT_EQ(back.problem, "");
  ASSERT_EQ(back.messages.size(), 2u);
  EXPECT_EQ(back.messages[0].attribute & 0x08u, 0x08u);
  EXPECT_NE(back.messages[0].dateReceived, 0u);
  const std::string answered = back.messages[0].fixed;

  // 3. CrashMail packs the reply for 1:123/5: the body exactly as the robot
  // wrote it, after its PID and MSGID.
  std::vector<PacketMessage> packed = pack(1);
  ASSERT_EQ(packed.size(), 1u) << board.Read("tosser.out");
  EXPECT_EQ(packed[0].to, "Joe User");
  EXPECT_EQ(packed[0].from, "Tessaron");
  EXPECT_EQ(packed[0].subject, "Files");
  EXPECT_EQ(packed[0].origNode, 1u);
  EXPECT_EQ(packed[0].destNode, 5u);
  ASSERT_TRUE(packed[0].text.starts_with(start)) << packed[0].text;
  const size_t body = start.size() + 9;  // the serial and the line end
  EXPECT_EQ(packed[0].text.substr(body, packed[0].text.find("\x01Via") - body),
            "\r    H\rSend H for help\r\r    P\r\r    D NOWHERE X.ZIP y\rError: Command failed\r"
            "\r---\r * Origin: Interop board (1:123/1)\r");

  // 4. CrashMail tosses more mail into the base the robot wrote, and the next
  // SCAN answers just that.
  ASSERT_TRUE(RunIn(root,
                    "crashwrite DIR pkt FROMNAME 'Ann Other' FROMADDR 1:123/5 TONAME Tessaron "
                    "TOADDR 1:123/1 SUBJECT More TEXT more.txt NOMSGID"));
  ASSERT_TRUE(RunIn(root, "crashmail SETTINGS crashmail.prefs TOSSDIR pkt NOSECURITY"));
  ASSERT_EQ(readBack().messages.size(), 3u) << board.Read("tosser.out");
  run = RunTessaronIn(root, {"SCAN", "-x0"});
  ASSERT_EQ(run.exitCode, 2) << run.output;
  back = readBack();
  ASSERT_EQ(back.problem, "");
  ASSERT_EQ(back.messages.size(), 4u);
  EXPECT_EQ(back.messages[0].fixed, answered);  // not answered again
  EXPECT_EQ(back.messages[2].attribute & 0x08u, 0x08u);
  EXPECT_EQ(back.messages[3].Subfield(testing_support::kJamTestReceiver), "Ann Other");

  packed = pack(3);
  ASSERT_EQ(packed.size(), 1u) << board.Read("tosser.out");
  EXPECT_EQ(packed[0].to, "Ann Other");
  EXPECT_EQ(packed[0].subject, "More");
  ASSERT_TRUE(packed[0].text.starts_with(start)) << packed[0].text;
  EXPECT_EQ(packed[0].text.substr(body, packed[0].text.find("\x01Via") - body),
            "\r    H\rSend H for help\r\r---\r * Origin: Interop board (1:123/1)\r");
}

}  // namespace
}  // namespace tessaron
