#include "lists/list_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaron {
namespace {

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
  };
  for (const auto& c : cases) EXPECT_EQ(ListKindOf(c.name), c.kind) << c.name;
}

TEST(ListKindTest, EscapesOfEachKind) {
  const std::string text = "a:b&c <d> \"e\" 'f'";
  const struct {
    ListKind kind;
    const char* escaped;
  } cases[] = {
      {ListKind::kText, "a:b&c <d> \"e\" 'f'"},
      {ListKind::kIpf, "a&colon.b&amp.c <d> \"e\" 'f'"},
      {ListKind::kHtml, "a:b&amp;c &lt;d&gt; &quot;e&quot; 'f'"},
  };
  for (const auto& c : cases) {
    std::string escaped = text;
    EscapeForList(c.kind, escaped);
    EXPECT_EQ(escaped, c.escaped);
  }
  // Bytes of the board's code page stand for themselves.
  std::string umlauts = "\x84\x94\x81 \xC4\xB3";
  EscapeForList(ListKind::kHtml, umlauts);
  EXPECT_EQ(umlauts, "\x84\x94\x81 \xC4\xB3");
}

}  // namespace
}  // namespace tessaron
