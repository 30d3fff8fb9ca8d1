// The board of the crash and power-cut tables: three file areas with catalogs
// and backups, a pool and another board's list, a list and a list that is
// added to ("+"), and netmail in one of the message-base formats
// (netmail_formats.h) holding three requests: P, D, M and S; H, P and a D on
// the catalog the M added to; F and an unknown command.
#ifndef TESSARON_TESTS_SUPPORT_CRASH_BOARD_H_
#define TESSARON_TESTS_SUPPORT_CRASH_BOARD_H_

#include <string>

#include "support/netmail_formats.h"
#include "support/temp_dir.h"

namespace tessaron::testing_support {

void WriteCrashBoard(const TempDir& board, const NetmailFormat& format);

// The file the M of the first request moves, where it is before and after.
constexpr const char* kMovedFrom = "tools/OLD.ZIP";
constexpr const char* kMovedTo = "games/OLD.ZIP";
std::string MovedFileContent();

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_CRASH_BOARD_H_
