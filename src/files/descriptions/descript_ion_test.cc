/*
 * Tests DescriptIon parsing and lookup on file-manager lines and on a UTF-8 file, and tests
 * IsDescriptIonName. The Find helper copies the returned view into a string, so results compare
 * directly with the expected optionals.
 */
#include "files/descriptions/descript_ion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessaron {
namespace {

std::optional<std::string> Find(const DescriptIon& file, std::string_view name) {
  const std::optional<std::string_view> found = file.Find(name);
  if (!found) return std::nullopt;
  return std::string(*found);
}

TEST(DescriptIonTest, ReadsTheFileManagersLines) {
  // One text covers a tab separator, continuations indented by blank or by tab, a quoted name,
  // 0x04 with and without the following 0xC2, a duplicate name, and an indented line after an
  // empty line, which belongs to no entry.
  const DescriptIon file(
      "tool.zip The sysop's toolkit   \n"
      "GAME.ZIP\t\tA game\n"
      "  with many levels\n"
      "\t| and a map editor\n"
      "\"My File.zip\" A name with a blank\n"
      "multi.zip First line\\nsecond line\\n\\nthird\x04\xC2\n"
      "plain.zip Back\\nslash n kept\n"
      "other.zip Mine\x04" "123 data of another program\n"
      "[acid].zip [ACiD] Productions\n"
      "empty.zip\n"
      "tool.zip A second line for the same name\n"
      "\n"
      "   indented after an empty line is nobody's\n",
      437);
  const struct {
    const char* name;
    std::optional<std::string> description;
  } cases[] = {
      {"TOOL.ZIP", "The sysop's toolkit"},  // any letter case; the first line counts
      {"game.zip", "A game with many levels | and a map editor"},
      {"my file.ZIP", "A name with a blank"},
      {"multi.zip", "First line second line third"},
      {"plain.zip", "Back\\nslash n kept"},
      {"other.zip", "Mine"},
      {"[acid].zip", "[ACiD] Productions"},
      {"empty.zip", std::nullopt},
      {"missing.zip", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(file, c.name), c.description) << c.name;
}

// A file that begins with the byte order mark is UTF-8: its descriptions are
// converted to the board's code page, its names compared as they are.
TEST(DescriptIonTest, ConvertsTheDescriptionsOfAUtf8File) {
  const std::string text =
      "\xEF\xBB\xBF"
      "M\xC3\xBC" "ller.zip Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC und \xE2\x94\x80\n"
      "lines.zip eins\\nzwei\x04\xC3\x82\n"
      "broken.zip A\xC3(B\n";
  const DescriptIon cp437(text, 437);
  // The euro sign, which 437 lacks, becomes "?"; the other characters turn into their single 437
  // bytes.
  EXPECT_EQ(Find(cp437, "M\xC3\xBCller.zip"), "Gr\x81\xE1" "e ? und \xC4");  // no euro sign in 437
  EXPECT_EQ(Find(cp437, "lines.zip"), "eins zwei");
  // A 0xC3 with no valid continuation byte is invalid UTF-8: it becomes "?" and the "(" after it
  // is kept.
  EXPECT_EQ(Find(cp437, "broken.zip"), "A?(B");
  // Names are not converted, so the name spelt in 437 finds nothing.
  EXPECT_EQ(Find(cp437, "M\x81ller.zip"), std::nullopt);
  const DescriptIon kept(text, 0);  // CodePage 0: the text as it is
  EXPECT_EQ(Find(kept, "M\xC3\xBCller.zip"), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC und \xE2\x94\x80");
}

TEST(DescriptIonTest, KnowsItsNameInAnyCase) {
  for (const char* name : {"descript.ion", "DESCRIPT.ION", "Descript.Ion"}) {
    EXPECT_TRUE(IsDescriptIonName(name)) << name;
  }
  for (const char* name : {"descript.io", "descript.ion.bak", "files.bbs"}) {
    EXPECT_FALSE(IsDescriptIonName(name)) << name;
  }
}

}  // namespace
}  // namespace tessaron
