#include "base/compare.h"
#include "base/compare_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tessaron {
namespace {

TEST(CompareTextTest, FoldsOnlyAToZ) {
  EXPECT_EQ(CompareText("FILES.BBS", "files.bbs"), 0);
  EXPECT_TRUE(EqualText("Utils", "UTILS"));
  // Bytes above 127 are not letters: an umlaut in two spellings differs.
  EXPECT_NE(CompareText("\xC4", "\xE4"), 0);
  // Underscore (0x5F) sorts before the folded letters, and unsigned bytes after all ASCII.
  EXPECT_LT(CompareText("_A", "a"), 0);
  EXPECT_LT(CompareText("Z", "\x80"), 0);
  // A prefix sorts first.
  EXPECT_LT(CompareText("FOO", "FOO.ZIP"), 0);
  EXPECT_GT(CompareText("FOO.ZIP", "FOO"), 0);
}

// Folded forms are equal exactly when the compare calls the texts equal.
TEST(CompareTextTest, FoldedTextsAreEqualExactlyWhenTheTextsAre) {
  EXPECT_EQ(FoldedText("Files.BBS_\xC4\x80"), "files.bbs_\xC4\x80");
  const std::string_view texts[] = {"UTILS", "utils", "Utils_", "\xC4", "\xE4", "", "[", "{"};
  for (std::string_view a : texts) {
    for (std::string_view b : texts) {
      EXPECT_EQ(FoldedText(a) == FoldedText(b), EqualText(a, b)) << a << " / " << b;
    }
  }
}

TEST(CompareTextTest, PrefixComparesOnlyThePrefixLength) {
  EXPECT_TRUE(BeginsWith("README.TXT", "readme"));
  EXPECT_TRUE(BeginsWith("anything", ""));
  EXPECT_FALSE(BeginsWith("READ", "README"));
  EXPECT_EQ(CompareTextPrefix("README.TXT\tText", "readme.txt", 10), 0);
  EXPECT_LT(CompareTextPrefix("READ", "README", 6), 0);
}

TEST(CompareTextTest, SortsInOneOrder) {
  std::vector<std::string> names = {"b.zip", "A.ZIP", "_x", "a-b", "a.arj", "a"};
  std::sort(names.begin(), names.end(), TextLess());
  EXPECT_EQ(names, (std::vector<std::string>{"_x", "a", "a-b", "a.arj", "A.ZIP", "b.zip"}));
}

// Where two keys differ they order the texts as the compare does: every pair
// of a table of texts that differ in letter case, length, bytes above 127 and
// NUL bytes, within and beyond the first eight bytes.
TEST(CompareKeyTest, DifferentKeysOrderAsTheCompare) {
  using std::string_literals::operator""s;
  const std::vector<std::string> texts = {
      "",         "a",         "A",         "_",        "FOO.Z",       "FOO.ZIP",   "foo.zip\tx",
      "FOO.ZIP2", "FOO.ZIP\t", "F0000001",  "F0000002", "F00000010",   "\x80",      "Z",
      "z\xE4",    "a\0"s,      "a\0\0b"s,   "a\0b"s,    "ABCDEFGH",    "abcdefgh!", "ABCDEFG",
      "\t",       "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"};
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      const uint64_t ka = CompareKey(a);
      const uint64_t kb = CompareKey(b);
      const int order = CompareText(a, b);
      SCOPED_TRACE(a + " / " + b);
      if (ka < kb) {
        EXPECT_LT(order, 0);
      } else if (ka > kb) {
        EXPECT_GT(order, 0);
      }
      if (order == 0) {
        EXPECT_EQ(ka, kb);
      }
    }
  }
}

// The key holds the first eight bytes with A to Z as a to z, the first byte
// highest: every byte value at every place, in texts of eight bytes and
// shorter ones (the missing bytes count as zero).
TEST(CompareKeyTest, EveryByteIsFoldedInItsPlace) {
  for (size_t length : {size_t{3}, size_t{8}, size_t{11}}) {
    for (size_t place = 0; place < std::min<size_t>(length, 8); ++place) {
      for (unsigned value = 0; value < 256; ++value) {
        std::string text(length, 'q');
        text[place] = static_cast<char>(value);
        uint64_t expected = 0;
        for (size_t i = 0; i < 8; ++i) {
          unsigned byte = i < length ? static_cast<unsigned char>(text[i]) : 0;
          if (byte >= 'A' && byte <= 'Z') byte += 32;
          expected = expected << 8 | byte;
        }
        ASSERT_EQ(CompareKey(text), expected) << "length " << length << " place " << place
                                              << " byte " << value;
      }
    }
  }
}

}  // namespace
}  // namespace tessaron
