#include "base/compare.h"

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

}  // namespace
}  // namespace tessaron
