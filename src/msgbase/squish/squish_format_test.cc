#include "msgbase/squish/squish_format.h"

#include <gtest/gtest.h>

#include "support/squish_base_bytes.h"

namespace tessaron {
namespace {

using testing_support::SquishHashOf;

TEST(SquishNameHash, MatchesTheKnownVectors) {
  const struct {
    const char* name;
    uint32_t hash;
  } cases[] = {{"", 0},
               {"All", 0x0000682C},
               {"Kostya Pakhomov", 0x70C08876},
               {"Denis Chernayev", 0x6D95EFE6},
               {"Alexander N. Skovpen", 0x00EFD7BE},
               {"Tessaron", 0x2CA990FE},
               {"TESSARON", 0x2CA990FE}};
  for (const auto& c : cases) {
    EXPECT_EQ(SquishNameHash(c.name), c.hash) << c.name;
    EXPECT_EQ(SquishHashOf(c.name), c.hash) << c.name;
  }
  // Bytes from 0x80 up are taken unsigned and not folded.
  EXPECT_EQ(SquishNameHash("\x8E\xA8"), (0x8Eu << 4) + 0xA8u);
  EXPECT_EQ(SquishIndexHash("All", kSquishAttributeRead), 0x8000682Cu);
}

TEST(SquishBaseHeader, KeepsTheFieldsItDoesNotModel) {
  std::string bytes(256, '\0');
  bytes[0] = 0x00;
  bytes[1] = 0x01;  // length 256
  bytes[130] = 28;
  bytes.replace(24, 7, "NETMAIL");  // the base name, unused by the robot
  bytes[120] = 0x00;
  bytes[121] = 0x01;  // end_frame 256
  SquishBaseHeader header;
  ASSERT_TRUE(DecodeSquishBaseHeader(bytes, &header));
  header.messageCount = header.highMessage = 1;
  header.endFrame = 600;
  std::string patched = bytes;
  PatchSquishBaseHeader(header, &patched);
  EXPECT_EQ(patched.substr(24, 80), bytes.substr(24, 80));
  EXPECT_EQ(patched.substr(128, 128), bytes.substr(128, 128));
  SquishBaseHeader again;
  ASSERT_TRUE(DecodeSquishBaseHeader(patched, &again));
  EXPECT_EQ(again.endFrame, 600u);
  EXPECT_EQ(again.messageCount, 1u);
  // A chain with one end only, and offsets past the logical end, are damage.
  patched[104] = 0x10;
  patched[105] = 0x01;
  EXPECT_FALSE(DecodeSquishBaseHeader(patched, &again));
}

// The header's zone and point left 0 are filled from the first INTL and FMPT,
// those of the control information before those of the text, and a kludge
// line below the first line of text fills nothing.
TEST(SquishMessage, OnlyTheFirstAddressKludgesAboveTheTextFillTheHeader) {
  std::string header(kSquishMessageHeaderSize, '\0');
  header[148 + 2] = static_cast<char>(240);  // origin 0:240/5.0
  header[148 + 4] = 5;
  header[156 + 2] = static_cast<char>(240);  // destination 0:240/100.0
  header[156 + 4] = 100;
  struct Case {
    const char* what;
    std::string control, text;
    NetAddress origin;
  };
  const Case cases[] = {
      {"control first", "\x01INTL 2:240/100 2:240/5\x01" "FMPT 1",
       "\x01INTL 3:240/100 3:240/5\r\x01" "FMPT 2\rH\r", {2, 240, 5, 1}},
      {"the text's kludges above its first line", "\x01MSGID: 1:1/1 1",
       "\x01INTL 3:240/100 3:240/5\r\x01" "FMPT 2\rH\r", {3, 240, 5, 2}},
      {"nothing below the first line", "",
       "P guess\r\x01INTL 3:240/100 3:240/5\r\x01" "FMPT 2\r", {2, 240, 5, 0}},
  };
  for (const Case& c : cases) {
    const std::string bytes = header + c.control + c.text;
    MessageHeader read;
    uint32_t uid = 0;
    std::string text;
    LibraryStartup startup;  // zone 2 within one zone
    ASSERT_TRUE(DecodeSquishMessage(bytes, c.control.size(), startup, &read, &uid, &text))
        << c.what;
    EXPECT_EQ(read.origin, c.origin) << c.what;
  }
}

}  // namespace
}  // namespace tessaron
