// A run log written into a TempDir for unit tests of the file collection, read
// back as message texts without their 23-character time prefix.
#ifndef TESSARON_TESTS_SUPPORT_FILE_COLLECTION_LOG_H_
#define TESSARON_TESTS_SUPPORT_FILE_COLLECTION_LOG_H_

#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/real_file_system.h"
#include "run/run_log.h"
#include "support/temp_dir.h"

namespace tessaron::testing_support {

class CapturedLog {
 public:
  CapturedLog(const TempDir& dir, FileSystem& files, unsigned level = 5)
      : dir_(dir), clock_(1'700'000'000) {
    OpenLog(level, dir.Path("capture.log"), files, clock_);
  }
  ~CapturedLog() { CloseLog(); }

  // The messages written so far, one per line, prefix and CR LF removed.
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    std::istringstream text(dir_.Read("capture.log"));
    for (std::string line; std::getline(text, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      messages.push_back(line.size() > 23 ? line.substr(23) : std::string());
    }
    return messages;
  }

 private:
  const TempDir& dir_;
  FixedClock clock_;
};

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_FILE_COLLECTION_LOG_H_
