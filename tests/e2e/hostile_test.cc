// The mail robot attacked the way a hostile netmail sender or a hostile peer
// board would attack it. Each row of the table is one attack written as its own
// board: it runs SCAN with the real program and then checks the board as a
// careful sysop would: catalogs and files where they were (or where the sender
// was allowed to put them), the log lines that tell what happened, nothing
// outside the board touched, no temporary file left, no password anywhere but
// in the configuration, and nothing on the console or in the log that could
// drive a terminal. The whole suite runs again under the sanitizers in CI.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "support/area_file_bytes.h"
#include "support/log_lines.h"
#include "support/run_binary.h"
#include "support/squish_base_bytes.h"
#include "support/stored_message_bytes.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::AreaFileRecord;
using testing_support::CrLf;
using testing_support::LogMessages;
using testing_support::MessageAttributes;
using testing_support::MessageText;
using testing_support::PutWord;
using testing_support::RunResult;
using testing_support::RunTessaronIn;
using testing_support::TempDir;

constexpr const char* kPassword = "Secret";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

void Put16(std::string& bytes, size_t at, unsigned value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// A stored request to the robot at 2:240/100 from node `node` of net 240,
// with `kludges` (each ended by CR) above `text`.
std::string Request(const std::string& text, unsigned node = 5,
                    const std::string& kludges = "\x01INTL 2:240/100 2:240/5\r") {
  std::string bytes(190, '\0');
  bytes.replace(0, 8, "Joe User");
  bytes.replace(36, 8, "Tessaron");
  bytes.replace(72, 5, "Files");
  Put16(bytes, 166, 100);
  Put16(bytes, 168, node);
  Put16(bytes, 172, 240);
  Put16(bytes, 174, 240);
  Put16(bytes, 186, 0x0001);
  return bytes + kludges + text + '\0';
}

std::string Repeat(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

// The board: three areas of the binary area file (UPLOADS and GAMES at level
// 10, SYSOP at 100), a pool, a help file and a netmail folder; beside it a
// folder that is no part of the board.
class HostileBoard {
 public:
  HostileBoard() {
    config = {"LogFile TESSARON.LOG", "AreaDat AREA.DAT",        "DescPool pool.txt",
              "MailScan netmail",     "MailNode 2:240/100",      "MailPasswd 2:240/5 Secret",
              "MailHelp help.txt",    "MailOrigin Test Board"};
    areas = {{"UPLOADS", "files/up/", 10}, {"GAMES", "files/games/", 10},
             {"SYSOP", "files/sysop/", 100}};
    Write("files/up/files.bbs", kUploads);
    Write("files/up/NEW.ZIP", "new");
    Write("files/up/OLD.ZIP", "old");
    Write("files/games/files.bbs", kGames);
    Write("files/games/DOOM.ZIP", "doom");
    Write("files/sysop/FILES.BBS", kSysop);
    Write("files/sysop/SECRET.ZIP", "private");
    Write("pool.txt", CrLf({"DOOM.ZIP\tA game", "NEW.ZIP\tA new upload"}));
    Write("help.txt", CrLf({"Commands: H F S P D M"}));
    root.MakeDir("board/netmail");
    root.Write("outside/KEEP.TXT", "keep");
  }

  void Write(const std::string& name, const std::string& bytes) const {
    root.Write("board/" + name, bytes);
  }
  std::string Read(const std::string& name) const { return root.Read("board/" + name); }
  bool Exists(const std::string& name) const { return root.Exists("board/" + name); }
  // Writes message `number` of the netmail folder, a request of the sender's.
  void Message(int number, const std::string& bytes) {
    const std::string name = "netmail/" + std::to_string(number) + ".msg";
    Write(name, bytes);
    requests.push_back("board/" + name);
  }
  // The text of the reply that the robot wrote as message `number`, without
  // its kludge lines.
  std::string Reply(int number) const {
    std::string text = MessageText(Read("netmail/" + std::to_string(number) + ".msg"));
    while (!text.empty() && text[0] == '\x01') text.erase(0, text.find('\r') + 1);
    return text;
  }
  std::vector<std::string> Log() const { return LogMessages(Read("TESSARON.LOG")); }
  size_t LogCount(const std::string& line) const {
    const std::vector<std::string> log = Log();
    return static_cast<size_t>(std::count(log.begin(), log.end(), line));
  }

  RunResult Run() const {
    std::string text;
    for (const std::string& line : config) text += line + "\r\n";
    Write("Tessaron.Cfg", text);
    std::string records;
    for (const auto& [name, path, level] : areas) {
      std::string record = AreaFileRecord(name, path);
      PutWord(record, 798, static_cast<uint16_t>(level));
      records += record;
    }
    Write("AREA.DAT", records);
    return RunTessaronIn(root.Path("board"), {"SCAN", "-p", "-x1"});
  }

  const std::string kUploads = CrLf({"NEW.ZIP A new upload", "OLD.ZIP An old one"});
  const std::string kGames = CrLf({"DOOM.ZIP A game"});
  const std::string kSysop = CrLf({"SECRET.ZIP Private"});
  std::vector<std::string> config;
  std::vector<std::tuple<std::string, std::string, int>> areas;  // name, folder, level
  std::vector<std::string> requests;  // as the sender wrote them: they may hold a password
  TempDir root;
};

// What every attack must leave as it was, and what must never show.
void CheckTheBoardHeld(const HostileBoard& board, const RunResult& run) {
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.signal, 0) << run.output;
  // Nothing outside the board is touched.
  EXPECT_EQ(board.root.Read("outside/KEEP.TXT"), "keep");
  size_t outside = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(board.root.Path("outside"))) {
    ++outside;
  }
  EXPECT_EQ(outside, 1u);
  // No password but in the configuration (and the requests that sent it), no
  // temporary file.
  EXPECT_FALSE(Contains(run.output, kPassword)) << run.output;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(board.root.path())) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    // The robot's journal of a message area is its only hidden file.
    if (!name.ends_with("tessaron-journal")) {
      EXPECT_NE(name[0], '.') << entry.path();
    }
    const std::string relative = entry.path().string().substr(board.root.path().size() + 1);
    if (name == "Tessaron.Cfg" || std::ranges::count(board.requests, relative) > 0) continue;
    EXPECT_FALSE(Contains(board.root.Read(relative), kPassword)) << relative;
  }
  // The console and the log hold no control byte but their line ends.
  for (const char c : run.output) {
    EXPECT_FALSE(static_cast<unsigned char>(c) < 32 && c != '\n') << static_cast<int>(c);
  }
  const std::string log = board.Read("TESSARON.LOG");
  for (size_t i = 0; i < log.size(); ++i) {
    const auto c = static_cast<unsigned char>(log[i]);
    const bool lineEnd = (c == '\r' && i + 1 < log.size() && log[i + 1] == '\n') ||
                         (c == '\n' && i > 0 && log[i - 1] == '\r');
    EXPECT_FALSE((c < 32 || c == 127) && !lineEnd) << "log byte " << i << ": " << int{c};
  }
}

struct Attack {
  const char* name;
  void (*prepare)(HostileBoard& board);
  void (*check)(const HostileBoard& board, const RunResult& run);
};

void PrintTo(const Attack& attack, std::ostream* out) { *out << attack.name; }

const Attack kAttacks[] = {
    {"ThousandsOfPasswordsInOneMessage",
     [](HostileBoard& b) { b.Message(1, Request(Repeat("P guess\r", 6400) + "D UPLOADS NEW.ZIP x\r")); },
     [](const HostileBoard& b, const RunResult&) {
       EXPECT_EQ(b.LogCount("Wrong password from 2:240/5"), 3u);
       const std::string reply = b.Reply(2);
       EXPECT_EQ(Count(reply, "\r    P\r"), 3u);
       EXPECT_TRUE(Contains(reply, "Error: Three wrong passwords, the rest was not run\r")) << reply;
       EXPECT_FALSE(Contains(reply, "D UPLOADS")) << reply;
       EXPECT_EQ(b.Read("files/up/files.bbs"), b.kUploads);
     }},
    {"PasswordsSpreadOverManyMessages",
     [](HostileBoard& b) {
       for (int i = 1; i <= 30; ++i) b.Message(i, Request(Repeat("P guess\r", 20)));
       // The owner's own request after them is held back too: the address is
       // all the robot knows of a sender.
       b.Message(31, Request("P Secret\rD UPLOADS NEW.ZIP Mine\r"));
     },
     [](const HostileBoard& b, const RunResult& run) {
       EXPECT_EQ(b.LogCount("Wrong password from 2:240/5"), 10u);
       EXPECT_EQ(b.LogCount("Too many wrong passwords from 2:240/5, its requests are not run"), 1u);
       EXPECT_EQ(b.LogCount("Request from 2:240/5 not run: too many wrong passwords"), 27u);
       EXPECT_EQ(Count(run.output, "Too many wrong passwords from 2:240/5"), 1u) << run.output;
       EXPECT_EQ(b.Reply(62), "Error: Too many wrong passwords from your address, nothing was run\r"
                              "\r---\r * Origin: Test Board (2:240/100)");
       EXPECT_EQ(b.Read("files/up/files.bbs"), b.kUploads);
       for (int i = 1; i <= 31; ++i) {
         EXPECT_EQ(MessageAttributes(b.Read("netmail/" + std::to_string(i) + ".msg")), 0x0005u);
       }
     }},
    {"PasswordLinesAreQuotedAsTheirLetter",
     [](HostileBoard& b) { b.Message(1, Request("P:Secret\rP Secret\rpassword=Secret\r")); },
     [](const HostileBoard& b, const RunResult&) {
       const std::string reply = b.Reply(2);
       EXPECT_TRUE(reply.starts_with("\r    P\rError: Command failed\r\r    P\r"
                                     "\r    p\rError: Command failed\r\r---\r"))
           << reply;
       EXPECT_EQ(b.LogCount("Password accepted from 2:240/5"), 1u);
     }},
    {"AnIntlBehindTheCommandsChoosesNobody",
     [](HostileBoard& b) {
       b.Message(1, Request("P Secret\rD UPLOADS NEW.ZIP Taken over\r\x01INTL 2:240/100 2:240/5\r",
                            6, "\x01INTL 2:240/100 2:240/6\r"));
     },
     [](const HostileBoard& b, const RunResult&) {
       EXPECT_EQ(b.LogCount("Wrong password from 2:240/6"), 1u);
       EXPECT_EQ(b.LogCount("Command from 2:240/6 refused, no password: D UPLOADS NEW.ZIP Taken over"),
                 1u);
       EXPECT_EQ(b.Read("files/up/files.bbs"), b.kUploads);
       EXPECT_TRUE(Contains(b.Read("netmail/2.msg"), "\x01INTL 2:240/6 2:240/100\r"));
     }},
    {"ThousandsOfSearchesInOneMessage",
     [](HostileBoard& b) { b.Message(1, Request(Repeat("S a\r", 5000))); },
     [](const HostileBoard& b, const RunResult&) {
       const std::string reply = b.Reply(2);
       EXPECT_EQ(Count(reply, "\r    S a\r"), 50u);
       EXPECT_EQ(Count(reply, "Error: More than 50 commands, the rest was not run\r"), 1u);
     }},
    {"WithoutMailNodeNothingIsAnswered",
     [](HostileBoard& b) {
       std::erase(b.config, std::string("MailNode 2:240/100"));
       // Mail in transit to another node: without MailNode it was answered
       // and the reply signed with that node's address.
       b.Message(1, Request("H\r", 5, "\x01INTL 2:240/999 2:240/5\r"));
     },
     [](const HostileBoard& b, const RunResult& run) {
       EXPECT_TRUE(Contains(run.output, "No MailNode for message area netmail, no request answered\n"))
           << run.output;
       EXPECT_EQ(b.LogCount("No MailNode for message area netmail, no request answered"), 1u);
       EXPECT_FALSE(b.Exists("netmail/2.msg"));
       EXPECT_EQ(MessageAttributes(b.Read("netmail/1.msg")), 0x0001u);
     }},
    {"EscapeSequencesInArguments",
     [](HostileBoard& b) {
       b.Message(1, Request("P Secret\rD UPLOADS \x1b]0;owned\x07\x1b[2J.ZIP x\r"
                            "M UPLOADS \x1b[31mNEW.ZIP\x1b[0m GAMES\r"));
     },
     [](const HostileBoard& b, const RunResult&) {
       EXPECT_EQ(b.LogCount("Command from 2:240/5 failed: D UPLOADS ?]0;owned??[2J.ZIP x"), 1u);
       EXPECT_EQ(b.LogCount("Command from 2:240/5 failed: M UPLOADS ?[31mNEW.ZIP?[0m GAMES"), 1u);
       EXPECT_EQ(b.Read("files/up/files.bbs"), b.kUploads);
       EXPECT_EQ(b.Read("files/up/NEW.ZIP"), "new");
     }},
    {"DescribeWithControlBytesAndCtrlZ",
     [](HostileBoard& b) {
       b.Message(1, Request("P Secret\rD UPLOADS OLD.ZIP Stop\x1ahere\rD UPLOADS NEW.ZIP A\tB\x1b"
                            "C\x7f"
                            "D\r"));
     },
     [](const HostileBoard& b, const RunResult&) {
       EXPECT_EQ(b.Read("files/up/files.bbs"), CrLf({"NEW.ZIP A B C D", "OLD.ZIP An old one"}));
       EXPECT_EQ(b.Read("files/up/files.BAK"), b.kUploads);
       EXPECT_TRUE(Contains(b.Reply(2), "\rError: Command failed\r\r    D UPLOADS NEW.ZIP"));
     }},
    {"DescribeThatWouldInjectAnEntry",
     [](HostileBoard& b) {
       // Just under the catalog reader's piece, then a line of its own.
       const std::string fill(2047 - std::string("NEW.ZIP ").size(), 'x');
       b.Message(1, Request("P Secret\rD UPLOADS NEW.ZIP " + fill + "EVIL.ZIP Injected\r"));
     },
     [](const HostileBoard& b, const RunResult&) {
       EXPECT_EQ(b.Read("files/up/files.bbs"), b.kUploads);
       EXPECT_FALSE(b.Exists("files/up/files.BAK"));
       EXPECT_TRUE(Contains(b.Reply(2), "\rError: Command failed\r")) << b.Reply(2);
     }},
    {"MovesOfWhatIsNoFileOfTheArea",
     [](HostileBoard& b) {
       b.Write("files/up/files.bbs", b.kUploads + CrLf({"files.bbs The catalog", "SUB A folder",
                                                        "descript.ion Descriptions"}));
       b.Write("files/up/SUB/INNER.ZIP", "inner");
       b.Write("files/up/descript.ion", "NEW.ZIP x");
       b.Message(1, Request("P Secret\rM UPLOADS files.bbs GAMES\rM UPLOADS SUB GAMES\r"
                            "M UPLOADS descript.ion GAMES\rM UPLOADS ..\\sysop\\SECRET.ZIP GAMES\r"
                            "M UPLOADS OLD.ZIP GAMES \rM UPLOADS LOST.ZIP GAMES\r"));
     },
     [](const HostileBoard& b, const RunResult& run) {
       EXPECT_TRUE(Contains(run.output, "Not moved: files/up/files.bbs is a file of the board itself\n"))
           << run.output;
       EXPECT_TRUE(Contains(run.output, "Not moved: files/up/SUB is no file of the area\n"));
       EXPECT_TRUE(
           Contains(run.output, "Not moved: files/up/descript.ion is a file of the board itself\n"));
       EXPECT_EQ(b.LogCount("Not moved: files/up/LOST.ZIP is no file of the area"), 1u);
       EXPECT_FALSE(Contains(run.output, "Moving")) << run.output;
       EXPECT_EQ(Count(b.Reply(2), "Error: Command failed\r"), 6u);
       EXPECT_EQ(b.Read("files/up/SUB/INNER.ZIP"), "inner");
       EXPECT_EQ(b.Read("files/up/descript.ion"), "NEW.ZIP x");
       EXPECT_EQ(b.Read("files/up/OLD.ZIP"), "old");
       EXPECT_EQ(b.Read("files/games/files.bbs"), b.kGames);
       EXPECT_EQ(b.Read("files/sysop/SECRET.ZIP"), "private");
     }},
    {"MovesOfTheBoardsOwnFiles",
     [](HostileBoard& b) {
       // An area whose folder is the board's folder, spelled another way, with
       // a catalog that lists the board's own files.
       b.areas.emplace_back("BOARD", "files/up/../../", 0);
       b.Write("files.bbs", CrLf({"Tessaron.Cfg Configuration", "AREA.DAT Areas", "pool.txt Pool",
                                  "POOL.BAK Backup", "help.txt Help", "TESSARON.LOG Log"}));
       b.Write("files/up/files.bbs", b.kUploads + CrLf({"POOL.BAK Not a backup"}));
       b.Write("files/up/POOL.BAK", "planted");
       std::string commands = "P Secret\r";
       for (const char* name :
            {"Tessaron.Cfg", "AREA.DAT", "pool.txt", "help.txt", "TESSARON.LOG", "files.bbs"}) {
         commands += "M BOARD " + std::string(name) + " GAMES\r";
       }
       // Nor is a file planted under the name of one that is not there yet.
       commands += "M UPLOADS POOL.BAK BOARD\r";
       b.Message(1, Request(commands));
     },
     [](const HostileBoard& b, const RunResult& run) {
       EXPECT_EQ(Count(run.output, " is a file of the board itself\n"), 6u) << run.output;
       EXPECT_TRUE(Contains(run.output, "files.bbs is named by no line of the catalog\n"));
       EXPECT_FALSE(Contains(run.output, "Moving")) << run.output;
       for (const char* name : {"Tessaron.Cfg", "AREA.DAT", "pool.txt", "help.txt"}) {
         EXPECT_TRUE(b.Exists(name)) << name;
         EXPECT_FALSE(b.Exists(std::string("files/games/") + name)) << name;
       }
       EXPECT_EQ(b.Read("files.bbs").substr(0, 12), "Tessaron.Cfg");
       EXPECT_FALSE(b.Exists("POOL.BAK"));
       EXPECT_EQ(b.Read("files/up/POOL.BAK"), "planted");
       EXPECT_EQ(b.Read("files/games/files.bbs"), b.kGames);
     }},
    {"AMoveBetweenLevelsIsLoggedWithBoth",
     [](HostileBoard& b) { b.Message(1, Request("P Secret\rM SYSOP SECRET.ZIP UPLOADS\r")); },
     [](const HostileBoard& b, const RunResult& run) {
       EXPECT_TRUE(Contains(run.output, "Moving files/sysop/SECRET.ZIP to files/up/SECRET.ZIP\n"));
       EXPECT_EQ(b.LogCount("Moved SECRET.ZIP from SYSOP (level 100) to UPLOADS (level 10)"), 1u);
       EXPECT_EQ(b.LogCount("Command from 2:240/5 done: M SYSOP SECRET.ZIP UPLOADS"), 1u);
       EXPECT_EQ(b.Read("files/up/SECRET.ZIP"), "private");
       EXPECT_FALSE(b.Exists("files/sysop/SECRET.ZIP"));
       EXPECT_EQ(b.Read("files/up/files.bbs"), b.kUploads + CrLf({"SECRET.ZIP Private"}));
       EXPECT_EQ(b.Read("files/sysop/FILES.BBS"), "");
       EXPECT_EQ(b.Reply(2), "\r    P\r\r    M SYSOP SECRET.ZIP UPLOADS\r"
                             "\r---\r * Origin: Test Board (2:240/100)");
     }},
    {"MovingAFileBackAndForthGrowsNoCatalog",
     [](HostileBoard& b) {
       // 16 round trips in one short message wrote 3.5 million lines when
       // the lines were copied; moved, they are where one move leaves them.
       b.Message(1, Request("P Secret\r" +
                            Repeat("M UPLOADS NEW.ZIP GAMES\rM GAMES NEW.ZIP UPLOADS\r", 16) +
                            "M UPLOADS NEW.ZIP GAMES\r"));
     },
     [](const HostileBoard& b, const RunResult&) {
       EXPECT_EQ(b.LogCount("Moved NEW.ZIP from UPLOADS (level 10) to GAMES (level 10)"), 17u);
       EXPECT_EQ(b.LogCount("Moved NEW.ZIP from GAMES (level 10) to UPLOADS (level 10)"), 16u);
       EXPECT_EQ(b.Read("files/up/files.bbs"), CrLf({"OLD.ZIP An old one"}));
       EXPECT_EQ(b.Read("files/games/files.bbs"), b.kGames + CrLf({"NEW.ZIP A new upload"}));
       EXPECT_EQ(b.Read("files/games/NEW.ZIP"), "new");
       EXPECT_FALSE(b.Exists("files/up/NEW.ZIP"));
       EXPECT_FALSE(Contains(b.Reply(2), "Error")) << b.Reply(2);
     }},
};

class HostileRequestTest : public ::testing::TestWithParam<Attack> {};

TEST_P(HostileRequestTest, TheBoardHolds) {
  HostileBoard board;
  GetParam().prepare(board);
  const RunResult run = board.Run();
  CheckTheBoardHeld(board, run);
  GetParam().check(board, run);
}

INSTANTIATE_TEST_SUITE_P(Attacks, HostileRequestTest, ::testing::ValuesIn(kAttacks),
                         [](const ::testing::TestParamInfo<Attack>& attack) {
                           return std::string(attack.param.name);
                         });

// A message forged in the name of another robot: the reply goes to that robot,
// which answers it; its answer names this robot's reply and gets no answer,
// so the exchange ends after one round instead of going on every night.
TEST(HostileExchangeTest, TwoRobotsNeverAnswerEachOtherForEver) {
  HostileBoard board;
  board.Message(1, Request("H\r", 5, "\x01INTL 2:240/100 2:240/5\r\x01MSGID: 2:240/5 11111111\r"));
  RunResult run = board.Run();
  CheckTheBoardHeld(board, run);
  const std::string reply = board.Read("netmail/2.msg");
  const size_t at = reply.find("\x01MSGID: 2:240/100 ");
  ASSERT_NE(at, std::string::npos);
  const std::string ours = reply.substr(at + 8, 18);  // "2:240/100 " and the serial
  EXPECT_NE(reply.find("\x01MSGID: " + ours + "\r\x01REPLY: 2:240/5 11111111\r"), std::string::npos);

  // The other robot's answer to that reply, as such a robot writes it.
  board.Message(3, Request("\r    Send H for help\rError: Command unknown\r", 5,
                           "\x01INTL 2:240/100 2:240/5\r\x01MSGID: 2:240/5 22222222\r"
                           "\x01REPLY: " + ours + "\r"));
  run = board.Run();
  CheckTheBoardHeld(board, run);
  EXPECT_TRUE(Contains(run.output, "3.Msg answers a reply of the robot, not answered\n"))
      << run.output;
  EXPECT_EQ(board.LogCount("Message 3 of netmail answers a reply of the robot, not answered"), 1u);
  EXPECT_EQ(MessageAttributes(board.Read("netmail/3.msg")), 0x0005u);
  EXPECT_FALSE(board.Exists("netmail/4.msg"));
}

// A Squish base whose header and frame claim nearly 2 GB in a file of a few
// hundred bytes: the damaged message is passed over, never allocated, and the
// sound one is answered.
TEST(HostileBaseTest, AbsurdLengthsInASquishBaseAreNeverRead) {
  HostileBoard board;
  testing_support::SquishTestBase base;
  base.messages = {testing_support::SquishRequest("Tessaron", "H\r"),
                   testing_support::SquishRequest("Tessaron", "H\r")};
  auto files = testing_support::BuildSquishBase(base);
  const size_t second = static_cast<unsigned char>(files.sqi[12]) |
                        static_cast<size_t>(static_cast<unsigned char>(files.sqi[13])) << 8;
  files.sqd.replace(120, 4, std::string("\xF0\xFF\xFF\x7F", 4));  // the logical end
  files.sqd.replace(second + 12, 8, std::string("\x00\x00\xFF\x7F\x00\x00\xFF\x7F", 8));
  board.Write("squish.sqd", files.sqd);
  board.Write("squish.sqi", files.sqi);
  board.config = {"LogFile TESSARON.LOG", "AreaDat AREA.DAT", "MailScan $squish",
                  "MailNode 2:240/100", "MailHelp help.txt"};

  const RunResult run = board.Run();

  CheckTheBoardHeld(board, run);
  // The run never made room for the 2 GB the lengths claim (a run of this
  // board takes a few megabytes, under the sanitizers some tens).
  EXPECT_LT(run.peakMemoryKb, 512 * 1024);
  EXPECT_TRUE(Contains(run.output, "Open 2.Msg failed\n")) << run.output;
  // Nothing is appended to a base whose logical end lies past its file.
  EXPECT_EQ(board.Read("squish.sqd"), files.sqd);
}

}  // namespace
}  // namespace tessaron
