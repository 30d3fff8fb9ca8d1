/*
 * Opens the run log in the scratch directory on construction and closes it on destruction; Lines
 * reads the file back, and LogMessages splits it into messages.
 */
#include "support/log_lines.h"

#include "runtime/run_log.h"

namespace tessaron::testing_support {

namespace {
constexpr size_t kPrefixLength = 23;
constexpr const char* kLogName = "test.log";
}  // namespace

LogLines::LogLines(unsigned level) : clock_(0) {
  OpenLog(level, dir_.Path(kLogName), files_, clock_);
}

LogLines::~LogLines() { CloseLog(); }

std::vector<std::string> LogLines::Lines() const { return LogMessages(dir_.Read(kLogName)); }

std::vector<std::string> LogMessages(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // Lines shorter than the prefix are kept whole. Only CR LF ends a line, so a bare LF stays
    // inside one, and a final CR LF adds no empty line.
    lines.push_back(line.size() >= kPrefixLength ? line.substr(kPrefixLength) : line);
    start = end + 2;
  }
  return lines;
}

}  // namespace tessaron::testing_support
