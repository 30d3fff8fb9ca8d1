// The run log: one time-stamped line per message, appended and flushed at once.
//
// Every line starts with the 23-character prefix "  %d %b %H:%M:%S TSN  ".
// A message is written only when a log is open and its level is not above the
// configured level. Levels: 1 milestones and whole-phase failures, 2 start of
// each list or foreign list, 3 summaries and notable files, 4 per-area
// decisions, 5 per-item details.
#ifndef TESSARON_RUNTIME_RUN_LOG_H_
#define TESSARON_RUNTIME_RUN_LOG_H_

#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "runtime/console.h"

namespace tessaron {

// Deviation: the log's control calls are OpenLog/CloseLog, apart from Log, so that
// Log keeps the compiler's printf format check (a path in its format would defeat it).
// Closes any open log, then opens `path` for appending (created if missing) as
// the log, with `level` as the configured level. When the file cannot be opened
// the log simply stays closed.
void OpenLog(unsigned level, std::string_view path, FileSystem& files, Clock& clock);

// Closes the log; later messages are dropped.
void CloseLog();

// True when a message of this level would be written; lets callers skip work
// that only serves the log.
bool LogWants(int level);

// Writes one message line. The message never holds a line end of its own.
void Log(int level, const char* format, ...) TESSARON_PRINTF_FORMAT(2, 3);

}  // namespace tessaron

#endif  // TESSARON_RUNTIME_RUN_LOG_H_
