/*
 * Checks that NewCatalogLine and FilledCatalogLine build lines that a catalog reader takes back as
 * the intended name and text. Each case table is walked in a loop. A non-empty result is split and
 * parsed again through ReadBack, so the writer is held to the reader and not only to a fixed
 * string. An empty result means no line could be made, and the read-back is skipped.
 */
#include "files/catalog_line.h"

#include <gtest/gtest.h>

#include <string>

#include "files/description_parser.h"

namespace tessaron {
namespace {

// What a catalog reader takes from the line: the name and the clean text.
std::pair<std::string, std::string> ReadBack(const std::string& line) {
  // Flags and counter start at 0, as ParseDescription asks of its caller. An empty SectionRecord
  // has no BadDesc or SkipDesc prefix, so only the flag group and the counter are taken off. A
  // line with nothing after its name reads back as an empty text.
  const CatalogLine split = SplitCatalogLine(line);
  uint16_t flags = 0;
  uint64_t counter = 0;
  const auto text = ParseDescription(SectionRecord{}, split.rawDescription.value_or(""), &flags, &counter);
  return {std::string(split.name), text.value_or("")};
}

TEST(CatalogLineTest, NewLinesReadBackAsTheirText) {
  // At 3000 characters the text cannot fit: "A.ZIP " takes 6 of the 2046 characters of
  // kMaxCatalogLine, so the cut case expects 2040 x's. In the next case 2039 y's and one blank
  // fit, and that blank at the cut is dropped.
  const std::string longText(3000, 'x');
  const struct {
    const char* what;
    std::string name, text, line;
  } cases[] = {
      {"name, blank, text", "TOOLKIT.ZIP", "The sysop's toolkit", "TOOLKIT.ZIP The sysop's toolkit"},
      {"a text that begins with [", "A.ZIP", "[ACiD] Productions", "A.ZIP [0] [ACiD] Productions"},
      {"a text that begins with /", "A.ZIP", "/// Fire", "A.ZIP [0] /// Fire"},
      {"a name with a blank is quoted", "My File.zip", "Mine", "\"My File.zip\" Mine"},
      {"cut to the line's room", "A.ZIP", longText, "A.ZIP " + std::string(2040, 'x')},
      {"cut, blanks at the cut dropped", "A.ZIP", std::string(2039, 'y') + "  z",
       "A.ZIP " + std::string(2039, 'y')},
      {"a name no line can begin with", "-dash.zip", "Text", ""},
      {"a name with a byte above 126 first", "\x81" "ber.zip", "Text", ""},
      {"a name with a line end", "a\nb.zip", "Text", ""},
      {"a name with a quote that would read otherwise", "\"A\" B.ZIP", "Text", ""},
      {"no text", "A.ZIP", "", ""},
  };
  for (const auto& c : cases) {
    const std::string line = NewCatalogLine(c.name, c.text);
    EXPECT_EQ(line, c.line) << c.what;
    if (line.empty()) continue;
    EXPECT_LE(line.size(), kMaxCatalogLine) << c.what;
    const auto [name, text] = ReadBack(line);
    EXPECT_EQ(name, c.name) << c.what;
    // A cut line reads back as the start of the given text and an uncut one as all of it; a "[0] "
    // put in front is taken off again by the reader.
    EXPECT_EQ(text, c.text.substr(0, text.size())) << c.what;
  }
}

// After flags, a "[" text needs a "[0] " counter but a "/" text does not, because the reader takes
// one flag group only before a counter.
TEST(CatalogLineTest, FillsAnEmptyDescriptionAfterItsFlagsAndCounter) {
  const struct {
    const char* what;
    std::string line, text, filled;
  } cases[] = {
      {"a name alone", "A.ZIP", "Text", "A.ZIP Text"},
      {"a name and a blank", "A.ZIP ", "Text", "A.ZIP Text"},
      {"trailing blanks stay", "A.ZIP   ", "Text", "A.ZIP   Text"},
      {"after a counter", "A.ZIP [12]", "Text", "A.ZIP [12] Text"},
      {"after flags and a counter, a tab kept", "A.ZIP\t/b [3] ", "[ACiD]", "A.ZIP\t/b [3] [ACiD]"},
      {"after flags, a [ text gets a counter", "A.ZIP /t", "[ACiD]", "A.ZIP /t [0] [ACiD]"},
      {"after flags, a / text needs none", "A.ZIP /t", "/// x", "A.ZIP /t /// x"},
      {"a counter without ]", "A.ZIP [7", "Text", "A.ZIP [7] Text"},
      {"a quoted name", "\"My File.zip\"", "Text", "\"My File.zip\" Text"},
      {"a line with a description is left", "A.ZIP Old text", "Text", ""},
      {"a line with a bad description is left", "A.ZIP No description", "Text", ""},
  };
  for (const auto& c : cases) {
    const std::string filled = FilledCatalogLine(c.line, c.text);
    EXPECT_EQ(filled, c.filled) << c.what;
    if (filled.empty()) continue;
    EXPECT_EQ(ReadBack(filled).second, c.text) << c.what;
  }
  // No room left on the line: nothing to fill in.
  EXPECT_EQ(FilledCatalogLine("A.ZIP" + std::string(kMaxCatalogLine - 5, ' '), "Text"), "");
}

}  // namespace
}  // namespace tessaron
