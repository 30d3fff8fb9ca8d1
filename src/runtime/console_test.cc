/*
 * Checks that Console turns control bytes from its arguments into '?' while keeping the line ends
 * at the start and end of its format.
 */
#include "runtime/console.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaron {
namespace {

std::string Printed(void (*print)()) {
  testing::internal::CaptureStdout();
  print();
  return testing::internal::GetCapturedStdout();
}

TEST(ConsoleTest, TextsFromOutsideCannotDriveTheTerminalOrStartALine) {
  struct Case {
    const char* what;
    void (*print)();
    std::string expected;
  };
  const Case cases[] = {
      {"a name with an escape sequence and a bell",
       [] { Console("Moving %s to %s\n", "a\x1b[2Jb\a.zip", "t\x7f.zip"); },
       "Moving a?[2Jb?.zip to t?.zip\n"},
      {"a name that would forge a line of its own, and a tab and CR",
       [] { Console("Failed to open %s\n", "x\nCan't open\r\tmessage area\n"); },
       "Failed to open x?Can't open??message area?\n"},
      {"the format's own line ends at its start and end stay",
       [] { Console("\n\nToo many %s\n\n", "areas"); },
       "\n\nToo many areas\n\n"},
      {"a progress message left open", [] { Console("Scanning %s", "LIST\x1b"); },
       "Scanning LIST?"},
      {"bytes from 128 up are the board's letters", [] { Console("%s\n", "\x81\x84\x9b\xff"); },
       "\x81\x84\x9b\xff\n"},
      {"a format of line ends alone", [] { Console("\n"); }, "\n"},
      {"an argument of line ends alone", [] { Console("%s", "\n\n"); }, "??"},
  };
  // Each case is captured on its own, so no case sees another's output.
  for (const Case& c : cases) EXPECT_EQ(Printed(c.print), c.expected) << c.what;
}

}  // namespace
}  // namespace tessaron
