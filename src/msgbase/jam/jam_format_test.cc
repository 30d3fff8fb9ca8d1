/*
 * Checks the format helpers against fixed bytes. JamCrc is compared both with stored checksums and
 * with the test support's own JamCrcOf, so the two implementations cannot drift apart.
 * SplitJamSubfields must accept a buffer whose two subfields fill it exactly, and must reject a
 * buffer cut inside data or a header, or one whose length runs past the end.
 */
#include "msgbase/jam/jam_format.h"

#include <gtest/gtest.h>

#include "support/jam_base_bytes.h"

namespace tessaron {
namespace {

TEST(JamFormatTest, NameChecksumsAreThoseOtherJamProgramsStore) {
  const struct {
    std::string text;
    uint32_t crc;
  } vectors[] = {
      {"", 0xFFFFFFFF},         {"Mithgol the Webmaster", 0x5B12347C},
      {"Tessaron", 0xC40D2EA1}, {"tessaron", 0xC40D2EA1},
      {"TESSARON", 0xC40D2EA1}, {"John Doe", 0x54FCCA8F},
      {"Sysop", 0x754FADB6},    {"All", 0xC4E78E22},
      {"\x80\xE0", 0x25AF9733},  // bytes above 0x7F are not folded
  };
  for (const auto& v : vectors) {
    EXPECT_EQ(JamCrc(v.text), v.crc) << v.text;
    EXPECT_EQ(testing_support::JamCrcOf(v.text), v.crc) << v.text;  // the tests' own
  }
}

TEST(JamFormatTest, SubfieldsMustFillTheirLengthExactly) {
  const std::string two = std::string("\x02\x00\x00\x00\x03\x00\x00\x00Joe", 11) +
                          std::string("\xD0\x07\x00\x00\x00\x00\x00\x00", 8);
  std::vector<JamSubfield> fields;
  ASSERT_TRUE(SplitJamSubfields(two, &fields));
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].id, kJamSenderName);
  EXPECT_EQ(fields[0].data, "Joe");
  EXPECT_EQ(fields[1].id, kJamFtsKludge);
  EXPECT_EQ(fields[1].data, "");
  // Ten bytes hold the first 8-byte header but only two of its three data bytes.
  EXPECT_FALSE(SplitJamSubfields(two.substr(0, 10), &fields));  // data cut
  // Fifteen bytes end seven bytes into the second subfield's 8-byte header.
  EXPECT_FALSE(SplitJamSubfields(two.substr(0, 15), &fields));  // header cut
  // A lone header whose length is all ones must be rejected.
  EXPECT_FALSE(SplitJamSubfields(std::string("\x02\x00\x00\x00\xFF\xFF\xFF\xFF", 8), &fields));
}

}  // namespace
}  // namespace tessaron
