// The example board's Squish and JAM netmail bases are stored as bytes; these
// tests keep those bytes equal to the bases the tests' own builders make from
// the requests below, and walk the stored files, so that they stay sound
// bases. Run them with TESSARON_WRITE_EXAMPLE=1 to write the files after
// changing a request: they then write them and report themselves skipped,
// since files just written from the builders would only be compared with
// themselves; run them again without the switch to check them. In CI the
// switch fails them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/jam_base_bytes.h"
#include "support/judge_program.h"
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

}  // namespace
}  // namespace tessaron
