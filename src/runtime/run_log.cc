#include "runtime/run_log.h"

#include "base/format_text.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

namespace tessaron {

namespace {

// The one log of the process (the program is single-threaded).
struct LogState {
  std::unique_ptr<ByteSink> file;
  unsigned level = 0;
  Clock* clock = nullptr;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

void OpenLog(unsigned level, std::string_view path, FileSystem& files, Clock& clock) {
  CloseLog();
  LogState& state = State();
  state.level = level;
  state.clock = &clock;
  state.file = files.OpenForWriting(path, WriteMode::kAppend);
}

void CloseLog() {
  LogState& state = State();
  if (state.file) (void)state.file->Close();  // write errors on the log are ignored
  state.file.reset();
}

bool LogWants(int level) {
  const LogState& state = State();
  return state.file && level >= 0 && static_cast<unsigned>(level) <= state.level;
}

void Log(int level, const char* format, ...) {
  if (!LogWants(level)) return;
  LogState& state = State();
  const std::tm now = LocalTime(state.clock->Now());
  char prefix[64];
  const size_t prefix_length = std::strftime(prefix, sizeof prefix, "  %d %b %H:%M:%S TSN  ", &now);

  std::string line(prefix, prefix_length);
  va_list args;
  va_start(args, format);
  AppendFormatV(&line, format, args);
  va_end(args);
  // Deviation (safety): control bytes and escape sequences in a message become
  // '?', so that a text from outside can neither forge a log line nor drive the
  // terminal of whoever reads the log.
  MaskControlBytes(&line, prefix_length, line.size());
  line += "\r\n";
  // One write per line: every line is with the system when the call returns,
  // so the log survives an abnormal end of the run. Errors are ignored.
  (void)state.file->Write(line.data(), line.size());
}

}  // namespace tessaron
