/*
 * Checks ArchiveText against a table: each case pairs raw screen bytes with the one catalog line
 * expected, covering line joins, control codes, ANSI colour and cursor-forward sequences,
 * sequences cut off by a line end or the end, bytes of 128 and above, and an all-blank input.
 */
#include "files/descriptions/archive_text.h"

#include <gtest/gtest.h>

namespace tessaron {
namespace {

TEST(ArchiveTextTest, MakesOneLineOfAScreenText) {
  const struct {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"lines joined by one blank", "TOOLKIT 2.0\r\n  The sysop's   toolkit  \r\n\r\n", "TOOLKIT 2.0 The sysop's toolkit"},
      {"bare line feeds and carriage returns", "one\ntwo\rthree", "one two three"},
      {"control codes and the end of file mark", "a\tb\x01\x02" "c\x1A", "a b c"},
      {"colours dropped", "\x1B[1;33mYellow\x1B[0m text", "Yellow text"},
      {"a cursor forward is a blank", "left\x1B[5Cright\x1B[Cend", "left right end"},
      {"a cursor forward among blanks is one blank", "a \x1B[3C b", "a b"},
      {"a sequence cut off by a line end", "cut\x1B[1;3\r\nnext", "cut next"},
      {"a sequence cut off by the end", "end\x1B[12", "end"},
      {"an escape without [ is a blank", "a\x1B" "b", "a b"},
      {"bytes of 128 and above kept", "\xC9\xCD\xCD\xBB Gr\x81\xE1" "e", "\xC9\xCD\xCD\xBB Gr\x81\xE1" "e"},
      {"a bracket and a slash at the start stay", "[ACiD] /// Productions", "[ACiD] /// Productions"},
      {"nothing but blanks", " \r\n\t ", ""},
  };
  // The case's label goes into the failure message, so a failing row names itself.
  for (const auto& c : cases) EXPECT_EQ(ArchiveText(c.bytes), c.text) << c.what;
}

}  // namespace
}  // namespace tessaron
