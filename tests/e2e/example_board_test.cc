// The example board's Squish and JAM netmail bases are stored as bytes; these
// tests keep those bytes equal to the bases our own builders make from the
// requests below, so that the stored files stay sound bases. Run them with
// TESSARON_WRITE_EXAMPLE=1 to write the files after changing the request.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/jam_base_bytes.h"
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
    WriteFile(prefix + ".SQD", files.sqd);
    WriteFile(prefix + ".SQI", files.sqi);
  }
  EXPECT_EQ(ReadFile(prefix + ".SQD"), files.sqd);
  EXPECT_EQ(ReadFile(prefix + ".SQI"), files.sqi);
  EXPECT_EQ(testing_support::ReadSquishBase(files.sqd, files.sqi).problem, "");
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
    WriteFile(prefix + ".JHR", files.jhr);
    WriteFile(prefix + ".JDT", files.jdt);
    WriteFile(prefix + ".JDX", files.jdx);
    WriteFile(prefix + ".JLR", files.jlr);
  }
  EXPECT_EQ(ReadFile(prefix + ".JHR"), files.jhr);
  EXPECT_EQ(ReadFile(prefix + ".JDT"), files.jdt);
  EXPECT_EQ(ReadFile(prefix + ".JDX"), files.jdx);
  EXPECT_EQ(ReadFile(prefix + ".JLR"), files.jlr);
  EXPECT_EQ(testing_support::ReadJamBase(files.jhr, files.jdt, files.jdx).problem, "");
}

}  // namespace
}  // namespace tessaron
