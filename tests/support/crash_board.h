// The board of the crash and power-cut tables: three file areas with catalogs
// and backups, two zips with a FILE_ID.DIZ, a pool and another board's list,
// a list and a list that is added to ("+"), a second configuration that
// writes descriptions from archives into the catalogs, and netmail in one of the message-base formats
// (netmail_formats.h) holding three requests: P, D, M and S; H, P and a D on
// the catalog the M added to; F and an unknown command.
#ifndef TESSARON_TESTS_SUPPORT_CRASH_BOARD_H_
#define TESSARON_TESTS_SUPPORT_CRASH_BOARD_H_

#include <string>
#include <vector>

#include "support/netmail_formats.h"
#include "support/temp_dir.h"

namespace tessaron::testing_support {

void WriteCrashBoard(const TempDir& board, const NetmailFormat& format);

// A job of the tables, run over the crash board.
struct TableJob {
  const char* name;  // for test names
  std::vector<std::string> args;
  const NetmailFormat* format;
  // The next run must leave exactly what one uninterrupted run leaves (the
  // robot); otherwise each file as one run or two leave it (POOL, LIST).
  bool exactlyOnce;
};
// POOL, SCAN -p over each message-base format, LIST -p, and LIST -p writing
// descriptions from archives into the catalogs (ArchiveDesc 2).
const std::vector<TableJob>& TableJobs();

// Which of a table's points run: every one, or under the sanitizers, where
// every run is several times slower, every third (evenly spread, starting
// at `offset` % 3, so that jobs and cases together still cover each place).
constexpr unsigned kTableStride =
#if defined(__SANITIZE_ADDRESS__)
    3;
#else
    1;
#endif
inline bool TakesPoint(unsigned point, unsigned offset) {
  return (point + offset) % kTableStride == 0;
}

// The file the M of the first request moves, where it is before and after.
constexpr const char* kMovedFrom = "tools/OLD.ZIP";
constexpr const char* kMovedTo = "games/OLD.ZIP";
std::string MovedFileContent();

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_CRASH_BOARD_H_
