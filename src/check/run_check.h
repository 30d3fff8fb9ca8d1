// CHECK: the configuration and everything it names are read as a run reads
// them, and every problem found is reported at the configuration line that
// names it, one console line each, "FILE:LINE: text", in the order of the
// lines. Nothing is written: no log, no list, no pool, no lock, no temporary
// file. The check itself makes no call that changes a file, and the driver
// hands it a read-only file system besides (platform/read_only_file_system.h),
// so that a reader that tried would fail, not write; the readers' own console
// lines are kept quiet, and the log is never opened.
#ifndef TESSARON_CHECK_RUN_CHECK_H_
#define TESSARON_CHECK_RUN_CHECK_H_

#include <string_view>

#include "platform/platform.h"

namespace tessaron {

enum class CheckResult {
  kSound,     // no problem: a one-line all-clear was written
  kProblems,  // problems were reported, then a line with their count
  kNotRead,   // the configuration could not be read at all
};

// Checks the configuration `configFile` through `platform.files`.
CheckResult RunCheck(std::string_view configFile, const Platform& platform);

}  // namespace tessaron

#endif  // TESSARON_CHECK_RUN_CHECK_H_
