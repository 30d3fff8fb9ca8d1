// Opens the run log in a scratch directory for a unit test and hands back the
// messages written to it, without their 23-character time prefix.
#ifndef TESSARON_TESTS_SUPPORT_LOG_LINES_H_
#define TESSARON_TESTS_SUPPORT_LOG_LINES_H_

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/real_file_system.h"
#include "support/temp_dir.h"

namespace tessaron::testing_support {

class LogLines {
 public:
  explicit LogLines(unsigned level);
  ~LogLines();
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  // The messages written so far, in order.
  std::vector<std::string> Lines() const;

 private:
  TempDir dir_;
  RealFileSystem files_;
  FixedClock clock_;
};

// The messages of a log file's text (CR LF lines), without the time prefix.
std::vector<std::string> LogMessages(const std::string& text);

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_LOG_LINES_H_
