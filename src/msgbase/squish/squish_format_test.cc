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

}  // namespace
}  // namespace tessaron
