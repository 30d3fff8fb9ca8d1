// Console output: standard output, printf style, no time stamp.
//
// The operator sees these lines even with the log off. A message ends its line
// only where its text says "\n"; some progress messages are left open on
// purpose and completed by the next console output.
//
// Every control byte (codes below 32, and 127) in the output becomes '?',
// except the line ends that the format itself has at its very start and end:
// a name or text from outside (a message, a list, a file name) can neither
// drive the terminal nor start a line of its own. A format therefore puts its
// line ends only at its start and end; a text of several lines is printed a
// line at a time.
#ifndef TESSARON_RUNTIME_CONSOLE_H_
#define TESSARON_RUNTIME_CONSOLE_H_

#include "base/printf_format.h"

namespace tessaron {

void Console(const char* format, ...) TESSARON_PRINTF_FORMAT(1, 2);

// Flushes standard output: before a command runs and before the program ends.
void FlushConsole();

// While one lives, Console writes nothing. CHECK runs the real readers, whose
// progress lines ("Collecting areas from ...") are not its output.
class QuietConsole {
 public:
  QuietConsole();
  ~QuietConsole();
  QuietConsole(const QuietConsole&) = delete;
  QuietConsole& operator=(const QuietConsole&) = delete;
};

}  // namespace tessaron

#endif  // TESSARON_RUNTIME_CONSOLE_H_
