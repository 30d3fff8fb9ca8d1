/*
 * Checks the shared text helpers case by case: masks, node addresses, number prefixes, extension
 * replacement, directory parts, blank skipping, and clamped decimal reading.
 */
#include "base/text_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace tessaron {
namespace {

TEST(MatchMaskTest, Cases) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  };
  // "U*X" and "*X" match UTILS because only the mask before its first star counts. "?" is an
  // ordinary character, and \xC4 is not folded to \xE4, so that mask fails.
  const std::vector<Case> cases = {
      {"UTILS", "UT*", true},       {"UTILS", "ut*", true},
      {"utils", "UTILS", true},     {"UTILS", "UTIL", false},
      {"UTIL", "UTILS", false},     {"UTILS", "*", true},
      {"UTILS", "", true},          {"", "", true},
      {"UTILS", "U*X", true},       {"UTILS", "UT?LS", false},
      {"UT?LS", "UT?LS", true},     {"UTILS", "*X", true},
      {"UTILS", "UTILS*", true},    {"UTIL", "UTILS*", false},
      {"\xC4RGER", "\xE4*", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " against " + c.mask);
    EXPECT_EQ(MatchMask(c.name, c.mask), c.matches);
  }
}

TEST(ParseAddressTest, Cases) {
  struct Case {
    const char* text;
    int zone, net, node, point;
  };
  // The caller's zone 9 and net 99 stay where the text omits them.
  const std::vector<Case> cases = {
      {"2:240/5.1", 2, 240, 5, 1},
      {"240/5", 9, 240, 5, 0},
      {"5", 9, 99, 5, 0},
      {"2:240", 2, 99, 240, 0},
      {"1:2/3.", 1, 2, 3, 0},
      {"", 9, 99, 0, 0},
      {"abc", 9, 99, 0, 0},
      {" 2: 240/ 5.7", 2, 240, 5, 7},
      {"2:240/5.1.9", 2, 240, 5, 1},
      {"99999999999:1/2", INT_MAX, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // node and point start at -1, so every case shows that both are written.
    int zone = 9, net = 99, node = -1, point = -1;
    ParseAddress(c.text, &zone, &net, &node, &point);
    EXPECT_EQ(zone, c.zone);
    EXPECT_EQ(net, c.net);
    EXPECT_EQ(node, c.node);
    EXPECT_EQ(point, c.point);
  }
}

TEST(NumberBeforeTest, LeavesTheNumberAloneWithoutTheSeparator) {
  int number = 7;
  EXPECT_EQ(NumberBefore("240/5", ':', &number), "240/5");
  EXPECT_EQ(number, 7);
  // "-12x" reads as -12, stopping at x, and only the part after the first colon is returned.
  EXPECT_EQ(NumberBefore("-12x:rest:more", ':', &number), "rest:more");
  EXPECT_EQ(number, -12);
}

TEST(ReplaceExtensionTest, Cases) {
  struct Case {
    const char* name;
    const char* extension;
    const char* result;
  };
  // "POOL.DATA" keeps its four-character extension. In "POOL.A.B" only the last dot is cut. An
  // empty name gives ".BAK". A dot in a folder, including the one in "..", is never taken as the
  // extension.
  const std::vector<Case> cases = {
      {"POOL.TXT", "BAK", "POOL.BAK"},
      {"POOL", "BAK", "POOL.BAK"},
      {"POOL.", "BAK", "POOL.BAK"},
      {"POOL.DATA", "BAK", "POOL.DATA.BAK"},
      {"POOL.A.B", "TMP", "POOL.A.TMP"},
      {"", "BAK", ".BAK"},
      {"/srv/bbs.d/P", "BAK", "/srv/bbs.d/P.BAK"},  // a dot in a folder is no extension
      {"C:\\A.B\\C", "TMP", "C:\\A.B\\C.TMP"},
      {"C:\\BBS\\FILES.BBS", "TMP", "C:\\BBS\\FILES.TMP"},
      // A dot in a directory name is not the name's extension.
      {"C:\\BBS.D\\POOL", "BAK", "C:\\BBS.D\\POOL.BAK"},
      {"/srv/bbs.d/pool", "BAK", "/srv/bbs.d/pool.BAK"},
      {"/srv/bbs.d/pool.txt", "BAK", "/srv/bbs.d/pool.BAK"},
      {"../POOL", "BAK", "../POOL.BAK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReplaceExtension(c.name, c.extension), c.result);
  }
}

// The folder ends at the last slash or backslash; a colon ends it only in a
// path with neither (a drive and a name), never one after the last separator.
TEST(DirectoryPartTest, EndsAtTheLastSeparatorOrElseAtTheColon) {
  // In "/srv/bbs/a:files.bbs" the colon comes after the last separator and is ignored.
  // "C:a:files.bbs" has no separator, so it ends at its last colon.
  for (const auto& [path, directory] : {std::pair{"D:\\BBS\\files.bbs", "D:\\BBS\\"},
                                        {"/srv/bbs/files.bbs", "/srv/bbs/"},
                                        {"D:\\BBS/up\\files.bbs", "D:\\BBS/up\\"},
                                        {"D:\\BBS\\up/files.bbs", "D:\\BBS\\up/"},
                                        {"C:files.bbs", "C:"},
                                        {"C:\\files.bbs", "C:\\"},
                                        {"/srv/a:b/files.bbs", "/srv/a:b/"},
                                        {"/srv/bbs/a:files.bbs", "/srv/bbs/"},
                                        {"D:\\BBS\\C:files.bbs", "D:\\BBS\\"},
                                        {"C:a:files.bbs", "C:a:"},
                                        {"FILES.BBS", ""},
                                        {"", ""}}) {
    EXPECT_EQ(DirectoryPart(path), directory) << path;
  }
}

TEST(SkipTest, BlanksAndWords) {
  struct Case {
    const char* text;
    size_t from, blanks, toBlank;
  };
  // Only blanks and tabs count, so a line feed counts as part of a word: "a\nb c" stops at 3. A
  // start past the end, as in "ab" from 5, is held at the text's length.
  const std::vector<Case> cases = {
      {"", 0, 0, 0},           {" \t \t", 0, 4, 0},
      {"word", 0, 0, 4},       {"  two words", 0, 2, 0},
      {"two\twords", 0, 0, 3}, {"two words", 3, 4, 3},
      {"a \n b", 1, 2, 1},     {"a\nb c", 0, 0, 3},
      {"ab", 5, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" from " << c.from);
    EXPECT_EQ(SkipBlanks(c.text, c.from), c.blanks);
    EXPECT_EQ(SkipToBlank(c.text, c.from), c.toBlank);
  }
}

TEST(ReadNumberTest, ReadsDecimalsLikeTheCLibrary) {
  struct Case {
    const char* text;
    int value;
  };
  // "- 5" gives 0 because digits must follow the sign directly. "0x1F" reads the 0 and stops at x.
  // Overflow is held at INT_MAX and INT_MIN.
  const std::vector<Case> cases = {
      {"42", 42},
      {"  -7x", -7},
      {"+3rd", 3},
      {"", 0},
      {"abc", 0},
      {"- 5", 0},
      {"0x1F", 0},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadNumber(c.text), c.value);
  }
}

TEST(ReadCountTest, ReadsCountsUpTo64BitsAndNoneBelowZero) {
  struct Case {
    const char* text;
    uint64_t value;
  };
  // 2^64, one past the largest value, is held at UINT64_MAX, and a negative count reads as 0.
  const std::vector<Case> cases = {
      {" +12x", 12},
      {"70000", 70000},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", UINT64_MAX},
      {"-3", 0},
      {"x", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadCount(c.text), c.value);
  }
}

}  // namespace
}  // namespace tessaron
