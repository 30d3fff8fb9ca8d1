#include "textio/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaron {
namespace {

TEST(CodePageConverterTest, ConvertsTheBoardsCodePagesToUtf8) {
  CodePageConverter cp437(437);
  ASSERT_TRUE(cp437.is_open());
  // Umlauts, a box-drawing line and a corner, the German sharp s; ASCII and
  // the line end unchanged.
  EXPECT_EQ(cp437.ToUtf8("\x84\x94\x81\x8E\x99\x9A\xE1 \xC4\xB3\xDA & <a>\r\n"),
            "äöüÄÖÜß ─│┌ & <a>\r\n");
  EXPECT_EQ(cp437.ToUtf8(""), "");
  CodePageConverter cp850(850);
  ASSERT_TRUE(cp850.is_open());
  EXPECT_EQ(cp850.ToUtf8("\x84\xD5"), "äı");
  // Long text: no growth limit.
  const std::string many(5000, '\xDB');
  std::string full;
  for (int i = 0; i < 5000; ++i) full += "█";
  EXPECT_EQ(cp437.ToUtf8(many), full);
}

TEST(CodePageConverterTest, AnUndefinedByteBecomesTheReplacementCharacter) {
  CodePageConverter cp1252(1252);
  ASSERT_TRUE(cp1252.is_open());
  // 0x81 has no character in code page 1252; the text goes on behind it.
  EXPECT_EQ(cp1252.ToUtf8("a\x81" "b\xE4\x81"), "a\xEF\xBF\xBD" "bä\xEF\xBF\xBD");
}

TEST(CodePageConverterTest, UnknownCodePagesAreNotOpenAndLeaveTextAlone) {
  for (const int codePage : {0, -5, 9999, 31999}) {
    CodePageConverter converter(codePage);
    EXPECT_FALSE(converter.is_open()) << codePage;
    EXPECT_EQ(converter.ToUtf8("\x84x"), "\x84x");
  }
}

}  // namespace
}  // namespace tessaron
