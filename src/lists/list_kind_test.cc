/*
 * Checks that the extension after a list name's last dot picks its kind in any letter case,
 * falling back to text. It also checks what each kind escapes, that the byte table behind
 * FindEscaped agrees with EscapeOf for every byte, how JSON and XML treat control characters, and
 * the flags in each kind's row.
 */
#include "lists/list_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaron {
namespace {

// Only the part from the last dot counts and it must equal a known extension whole, so
// "FILES.IPF.TXT", ".HTMLX" and ".XHTML" are text, and so is a name with no dot, such as "IPF".
TEST(ListKindTest, ChosenByTheExtensionInAnyCase) {
  const struct {
    const char* name;
    ListKind kind;
  } cases[] = {
      {"FILES.IPF", ListKind::kIpf},        {"+files.ipf", ListKind::kIpf},
      {"FILES.IPF.TXT", ListKind::kText},   {"IPF", ListKind::kText},
      {"FILES.IP", ListKind::kText},        {"ALLFILES.HTML", ListKind::kHtml},
      {"allfiles.htm", ListKind::kHtml},    {"OUT\\AREA-^N.Html", ListKind::kHtml},
      {"+web/new.hTm", ListKind::kHtml},    {"FILES.HTML.TXT", ListKind::kText},
      {"FILES.HTMLX", ListKind::kText},     {"HTML", ListKind::kText},
      {"FILES.XHTML", ListKind::kText},     {"FILES.TXT", ListKind::kText},
      {"NEWFILES.XML", ListKind::kXml},     {"out\\feed.xml", ListKind::kXml},
      {"+FEED.Xml", ListKind::kXml},        {"FILES.XML.TXT", ListKind::kText},
      {"ALLFILES.JSON", ListKind::kJson},   {"all.json", ListKind::kJson},
      {"FILES.JSONL", ListKind::kText},     {"JSON", ListKind::kText},
  };
  for (const auto& c : cases) EXPECT_EQ(ListKindOf(c.name), c.kind) << c.name;
}

TEST(ListKindTest, EscapesOfEachKind) {
  // Every character that any kind escapes appears once here, so each row below shows exactly which
  // of them its kind replaces.
  const std::string text = "a:b&c <d> \"e\" 'f'";
  const struct {
    ListKind kind;
    const char* escaped;
  } cases[] = {
      {ListKind::kText, "a:b&c <d> \"e\" 'f'"},
      {ListKind::kIpf, "a&colon.b&amp.c <d> \"e\" 'f'"},
      {ListKind::kHtml, "a:b&amp;c &lt;d&gt; &quot;e&quot; 'f'"},
      {ListKind::kXml, "a:b&amp;c &lt;d&gt; &quot;e&quot; &apos;f&apos;"},
      {ListKind::kJson, "a:b&c <d> \\\"e\\\" 'f'"},
  };
  for (const auto& c : cases) {
    std::string escaped = text;
    EscapeForList(c.kind, escaped);
    EXPECT_EQ(escaped, c.escaped);
  }
  // Bytes of the board's code page stand for themselves.
  for (const ListKind kind : {ListKind::kHtml, ListKind::kXml, ListKind::kJson}) {
    // 0x7F is not below 0x20, and bytes from 0x80 up are read as unsigned char, so none of them
    // counts as a control character.
    std::string umlauts = "\x84\x94\x81 \xC4\xB3\x7F";
    EscapeForList(kind, umlauts);
    EXPECT_EQ(umlauts, "\x84\x94\x81 \xC4\xB3\x7F");
  }
}

// The search for the next character to escape stops exactly where an escape
// is, for every byte and kind, and from the place asked for.
TEST(ListKindTest, FindEscapedStopsAtEveryCharacterWithAnEscape) {
  for (const ListKind kind :
       {ListKind::kText, ListKind::kIpf, ListKind::kHtml, ListKind::kXml, ListKind::kJson}) {
    for (int byte = 0; byte < 256; ++byte) {
      const char c = static_cast<char>(byte);
      // The tested byte sits at index 2, so the search must return 2 or npos; byte 0 is appended
      // as a real NUL.
      const std::string text = std::string("ab") + c + "d";
      const size_t expected = EscapeOf(kind, c).empty() ? std::string::npos : 2;
      EXPECT_EQ(FindEscaped(kind, text), expected) << static_cast<int>(kind) << " " << byte;
    }
  }
  // The colons stand at 1 and 5 and the ampersand at 3; a start of 6 equals the size, so the loop
  // never runs.
  const std::string text = "a:b&c:";
  EXPECT_EQ(FindEscaped(ListKind::kIpf, text), 1u);
  EXPECT_EQ(FindEscaped(ListKind::kIpf, text, 2), 3u);
  EXPECT_EQ(FindEscaped(ListKind::kIpf, text, 4), 5u);
  EXPECT_EQ(FindEscaped(ListKind::kIpf, text, 6), std::string::npos);
  EXPECT_EQ(FindEscaped(ListKind::kText, text), std::string::npos);
}

// What a JSON string or an XML document cannot hold: the backslash and every
// control character for JSON; for XML the control characters it forbids, even
// as references, which become the replacement character.
TEST(ListKindTest, ControlCharactersAndBackslashes) {
  // The literal is split so that "\x01" and "f" are not read as one hex escape; the assert guards
  // that count.
  const std::string text = "a\\b\tc\nd\re\x01" "f\x1F\x0B";
  ASSERT_EQ(text.size(), 13u);
  std::string json = text;
  EscapeForList(ListKind::kJson, json);
  EXPECT_EQ(json, "a\\\\b\\tc\\nd\\re\\u0001f\\u001f\\u000b");
  std::string xml = text;
  EscapeForList(ListKind::kXml, xml);
  // Tab, line feed and carriage return stay as they are in XML, and the backslash needs no escape
  // there.
  EXPECT_EQ(xml, "a\\b\tc\nd\re&#xFFFD;f&#xFFFD;&#xFFFD;");
}

// The row flags that the list writer reads: UTF-8 conversion, whether the escape counts toward a
// field's width, wrapping and the comma rule.
TEST(ListKindTest, EachKindsRow) {
  EXPECT_FALSE(ListFormatOf(ListKind::kText).utf8);
  EXPECT_FALSE(ListFormatOf(ListKind::kIpf).utf8);
  EXPECT_TRUE(ListFormatOf(ListKind::kIpf).escapeCountsInWidth);
  for (const ListKind kind : {ListKind::kHtml, ListKind::kXml, ListKind::kJson}) {
    EXPECT_TRUE(ListFormatOf(kind).utf8);
    EXPECT_FALSE(ListFormatOf(kind).escapeCountsInWidth);
  }
  EXPECT_FALSE(ListFormatOf(ListKind::kJson).wraps);
  EXPECT_TRUE(ListFormatOf(ListKind::kXml).wraps);
  EXPECT_TRUE(ListFormatOf(ListKind::kJson).dropsLeadingComma);
  EXPECT_FALSE(ListFormatOf(ListKind::kXml).dropsLeadingComma);
}

}  // namespace
}  // namespace tessaron
