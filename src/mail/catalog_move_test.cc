/*
 * Checks SplitCatalogLines and AddCatalogLines byte for byte with table-driven cases. Each case
 * runs against the name "Arc.Zip", so its mixed case is matched both by upper-case and by
 * lower-case lines. Catalog text is built with std::string wherever it holds a NUL or a line
 * longer than one reader piece.
 */
#include "mail/catalog_move.h"

#include <gtest/gtest.h>

namespace tessaron {
namespace {

TEST(CatalogMove, TheLinesThatNameTheFileLeaveTheRestAsItIs) {
  // 3000 characters run past the 2047-character piece, so the name is still taken from the first
  // piece and the whole line moves with it.
  const std::string longLine = "ARC.ZIP " + std::string(3000, 'x') + "\r\n";
  const struct {
    const char* what;
    // The expected kept catalog and moved lines, compared whole so that every byte outside the
    // moved lines is checked.
    std::string catalog, kept, lines;
    unsigned count;
  } cases[] = {
      {"every line, any case, CR LF kept", "ARC.ZIP a\r\nB.ZIP b\r\narc.zip c\r\n", "B.ZIP b\r\n",
       "ARC.ZIP a\r\narc.zip c\r\n", 2},
      {"continuation and comments stay", "ARC.ZIP a\r\n more\r\n-- ARC.ZIP\r\n",
       " more\r\n-- ARC.ZIP\r\n", "ARC.ZIP a\r\n", 1},
      {"LF alone kept", "ARC.ZIP a\nB b\n", "B b\n", "ARC.ZIP a\n", 1},
      {"a longer name is another file", "ARC.ZIPX a\r\nARC a\r\n", "ARC.ZIPX a\r\nARC a\r\n", "",
       0},
      {"quoted", "\"ARC.ZIP\" a\r\n\"ARC.ZIP b\" c\r\n", "\"ARC.ZIP b\" c\r\n",
       "\"ARC.ZIP\" a\r\n", 1},
      {"the rest of a long line goes with it", longLine + "B b\r\n", "B b\r\n", longLine, 1},
      {"unended last line gets its end", "B b\r\nARC.ZIP a", "B b\r\n", "ARC.ZIP a\r\n", 1},
      {"a final Ctrl-Z stays in the catalog", "B b\r\nARC.ZIP a\x1A", "B b\r\n\x1A",
       "ARC.ZIP a\r\n", 1},
      {"name ends at a NUL", std::string("ARC.ZIP\0x a\r\n", 13), "", std::string("ARC.ZIP\0x a\r\n", 13), 1},
      {"empty", "", "", "", 0},
  };
  for (const auto& c : cases) {
    // The NUL case needs the explicit length 13, since a C string would end at the NUL and lose
    // the rest of the line.
    const CatalogSplit split = SplitCatalogLines(c.catalog, "Arc.Zip");
    EXPECT_EQ(split.kept, c.kept) << c.what;
    EXPECT_EQ(split.lines, c.lines) << c.what;
    EXPECT_EQ(split.count, c.count) << c.what;
  }
}

TEST(CatalogMove, TheLinesAreAddedAfterTheLastLine) {
  EXPECT_EQ(AddCatalogLines("", "A a\r\n"), "A a\r\n");
  EXPECT_EQ(AddCatalogLines("B b\r\n", "A a\r\n"), "B b\r\nA a\r\n");
  EXPECT_EQ(AddCatalogLines("B b", "A a\r\n"), "B b\r\nA a\r\n");
  // The trailing Ctrl-Z is dropped because the catalog already ends with a line end, so the lines
  // follow it directly.
  EXPECT_EQ(AddCatalogLines("B b\r\n\x1A", "A a\r\n"), "B b\r\nA a\r\n");
  // With nothing to add, the catalog comes back untouched, its Ctrl-Z included.
  EXPECT_EQ(AddCatalogLines("B b\x1A", ""), "B b\x1A");
}

}  // namespace
}  // namespace tessaron
