/*
 * Checks both converters against the system's iconv code pages: bytes of CP437, CP850 and CP1252
 * turned into UTF-8 and UTF-8 into CP437. It also checks what each converter does with undefined
 * or cut-off input, and with code pages it cannot open, which leave the text unchanged.
 */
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
  // The same byte can mean different characters here than in CP437: 0xD5 comes out as a dotless i.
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
  // Codes 0 and -5 never reach iconv; the test expects 9999 and 31999 to be unknown to it.
  for (const int codePage : {0, -5, 9999, 31999}) {
    CodePageConverter converter(codePage);
    EXPECT_FALSE(converter.is_open()) << codePage;
    EXPECT_EQ(converter.ToUtf8("\x84x"), "\x84x");
  }
}

TEST(Utf8ToCodePageTest, TakesUtf8IntoTheBoardsCodePage) {
  Utf8ToCodePage cp437(437);
  ASSERT_TRUE(cp437.is_open());
  // The lead byte 0xC3 before "(" is skipped alone, so "(" survives; the cut-off pair at the end
  // gives a single "?".
  const struct {
    const char* what;
    std::string utf8, cp437;
  } cases[] = {
      {"umlauts and a box line", "Grüße ─ äöü", "Gr\x81\xE1" "e \xC4 \x84\x94\x81"},
      {"a character the code page lacks", "5 € and 漢", "5 ? and ?"},
      {"bytes that are no UTF-8", "a\xC3(b\xFF", "a?(b?"},
      {"a character cut off at the end", "end\xE2\x82", "end?"},
      {"a long text", std::string(3000, 'x') + "ü", std::string(3000, 'x') + "\x81"},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437.FromUtf8(c.utf8), c.cp437) << c.what;
  // Code page 0 opens nothing, so the two UTF-8 bytes of ü come back unchanged.
  Utf8ToCodePage none(0);
  EXPECT_FALSE(none.is_open());
  EXPECT_EQ(none.FromUtf8("ü"), "ü");
}

}  // namespace
}  // namespace tessaron
