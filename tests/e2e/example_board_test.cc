// The example board's Squish and JAM netmail bases are stored as bytes; these
// tests keep those bytes equal to the bases the tests' own builders make from
// the requests below, and walk the stored files, so that they stay sound
// bases. Run them with TESSARON_WRITE_EXAMPLE=1 to write the files after
// changing a request: they then write them and report themselves skipped,
// since files just written from the builders would only be compared with
// themselves; run them again without the switch to check them. In CI the
// switch fails them.
// And the board's archives are real: the lists show the FILE_ID.DIZ texts two
// of them carry (ArchiveDesc 1), as the README's walk-through says.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "support/jam_base_bytes.h"
#include "support/judge_program.h"
#include "support/run_binary.h"
#include "support/squish_base_bytes.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::SquishTestMessage;

std::string ReadFile(const std::string& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    std::fclose(file);
  }
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

TEST(ExampleBoardTest, TheSquishBaseHoldsOneRequestAsATosserStoresIt) {
  SquishTestMessage request;
  request.attributes = 0x0001;  // private
  request.from = "Joe Sysop";
  request.to = "Tessaron";
  request.subject = "Squish request";
  request.origin = {2, 240, 5, 1};
  request.destination = {2, 240, 1, 0};
  request.control = "\x01MSGID: 2:240/5.1 6763a2f2\x01INTL 2:240/1 2:240/5\x01" "FMPT 1";
  request.text = "H\rF tetris\rS shooter\r---\rFrom the Squish base of point 1\r"
                 "\x01Via 2:240/5 @20261216.080000 tosser\r";
  testing_support::SquishTestBase base;
  base.messages = {request};
  const auto files = testing_support::BuildSquishBase(base);
  const std::string prefix = std::string(TESSARON_SOURCE_DIR) + "/examples/board/SQUISH/NETMAIL";
  if (std::getenv("TESSARON_WRITE_EXAMPLE")) {
    ASSERT_FALSE(testing_support::InContinuousIntegration())
        << "TESSARON_WRITE_EXAMPLE rewrites the example board: never in CI";
    WriteFile(prefix + ".SQD", files.sqd);
    WriteFile(prefix + ".SQI", files.sqi);
    GTEST_SKIP() << "wrote " << prefix << ".SQD and .SQI; run again without "
                 << "TESSARON_WRITE_EXAMPLE to check them";
  }
  const std::string sqd = ReadFile(prefix + ".SQD"), sqi = ReadFile(prefix + ".SQI");
  EXPECT_EQ(sqd, files.sqd);
  EXPECT_EQ(sqi, files.sqi);
  // The stored files themselves, walked frame by frame: one sound request.
  const auto back = testing_support::ReadSquishBase(sqd, sqi);
  EXPECT_EQ(back.problem, "");
  ASSERT_EQ(back.messages.size(), 1u);
  EXPECT_EQ(back.messages[0].from, "Joe Sysop");
  EXPECT_EQ(back.messages[0].to, "Tessaron");
  EXPECT_TRUE(back.messages[0].text.starts_with("H\rF tetris\rS shooter\r---\r"));
}

TEST(ExampleBoardTest, TheJamBaseHoldsOneRequestAsATosserStoresIt) {
  testing_support::JamTestMessage request;
  request.attribute = 0x02000014;  // netmail, sent, private: tossed in
  request.subfields = {{testing_support::kJamTestSender, "Joe Sysop"},
                       {testing_support::kJamTestReceiver, "Tessaron"},
                       {testing_support::kJamTestSubject, "JAM request"},
                       {testing_support::kJamTestOrigin, "2:240/5.1"},
                       {testing_support::kJamTestDestination, "2:240/1"},
                       {testing_support::kJamTestMsgId, "2:240/5.1 6763a2f3"},
                       {testing_support::kJamTestKludge, "Via 2:240/5 @20261216.080000 tosser"}};
  request.text = "H\rS doom\r---\rFrom the JAM base of point 1\r";
  testing_support::JamTestBase base;
  base.passwordCrc = 0xFFFFFFFF;
  base.messages = {request};
  const auto files = testing_support::BuildJamBase(base);
  const std::string prefix = std::string(TESSARON_SOURCE_DIR) + "/examples/board/JAM/NETMAIL";
  if (std::getenv("TESSARON_WRITE_EXAMPLE")) {
    ASSERT_FALSE(testing_support::InContinuousIntegration())
        << "TESSARON_WRITE_EXAMPLE rewrites the example board: never in CI";
    WriteFile(prefix + ".JHR", files.jhr);
    WriteFile(prefix + ".JDT", files.jdt);
    WriteFile(prefix + ".JDX", files.jdx);
    WriteFile(prefix + ".JLR", files.jlr);
    GTEST_SKIP() << "wrote " << prefix << ".JHR, .JDT, .JDX and .JLR; run again without "
                 << "TESSARON_WRITE_EXAMPLE to check them";
  }
  const std::string jhr = ReadFile(prefix + ".JHR"), jdt = ReadFile(prefix + ".JDT"),
                    jdx = ReadFile(prefix + ".JDX");
  EXPECT_EQ(jhr, files.jhr);
  EXPECT_EQ(jdt, files.jdt);
  EXPECT_EQ(jdx, files.jdx);
  EXPECT_EQ(ReadFile(prefix + ".JLR"), files.jlr);
  // The stored files themselves, read through their index: one sound request.
  const auto back = testing_support::ReadJamBase(jhr, jdt, jdx);
  EXPECT_EQ(back.problem, "");
  ASSERT_EQ(back.messages.size(), 1u);
  EXPECT_EQ(back.messages[0].Subfield(testing_support::kJamTestReceiver), "Tessaron");
  EXPECT_EQ(back.messages[0].text, "H\rS doom\r---\rFrom the JAM base of point 1\r");
}

TEST(ExampleBoardTest, ItsListsShowTheDescriptionsOfItsArchives) {
  namespace fs = std::filesystem;
  testing_support::TempDir board;
  fs::copy(fs::path(TESSARON_SOURCE_DIR) / "examples" / "board", board.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // One date for every file (git keeps none), so that the lists are fixed.
  const std::time_t date = testing_support::DaysAgo(0) - 86400 * 30;
  for (const auto& file : fs::recursive_directory_iterator(board.Path("BBS/FILES"))) {
    if (!file.is_regular_file()) continue;
    const std::string relative = fs::relative(file.path(), board.path()).string();
    board.WriteWithTime(relative, board.Read(relative), date);
  }
  // The lists' dates, as FormatDate's default %d.%m.%y writes them.
  std::tm local{};
  localtime_r(&date, &local);
  char shown[40];
  std::snprintf(shown, sizeof shown, "%02d.%02d.%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year % 100);
  const std::string day(shown);
  const auto run = testing_support::RunTessaronIn(board.path(), {"LIST", "-p"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(board.Read("OUT/AREA-Games.TXT"),
            testing_support::CrLf({
                "Files in Games (Games for DOS and OS/2)",
                "",
                "ARJ250.ZIP   " + day + "  ARJ 2.50 repacked as ZIP, for players who lack it",
                "DOOMLIKE.ZIP " + day +
                    "  DOOMLIKE 1.2 3D shooter 12 levels of corridors and monsters, 256 colours, VGA",
                "TETRIS.ZIP   " + day +
                    "  [40] Tetris clone with colour graphics, played in a \xC9\xCD\xCD\xCD\xBB frame "
                    "of \xB0\xB1\xB2\xDB blocks",
            }));
  EXPECT_EQ(board.Read("OUT/AREA-Utilities.TXT"),
            testing_support::CrLf({
                "Files in Utilities (Archivers and tools for the sysop)",
                "",
                "ARJ250.EXE   " + day +
                    "  /b [12] ARJ archiver version 2.50, the archiver that most boards use to pack "
                    "their file areas and their mail",
                "LHA213.EXE   " + day + "  LHA archiver 2.13",
                "PKZ204G.EXE  " + day + "  [3] PKZIP 2.04g archiver, runs in <512 KB of memory",
                "TOOLKIT.ZIP  " + day +
                    "  /// SYSOP TOOLKIT 3.1 /// Utilities for the nightly event: packer, checker, mover",
            }));
  // The example's archives are all sound: none is logged as unreadable.
  EXPECT_EQ(board.Read("TESSARON.LOG").find("Failed to read archive"), std::string::npos);
}

}  // namespace
}  // namespace tessaron
