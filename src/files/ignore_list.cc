/*
 * Decides whether a file found on disk is left out, by the FILES. prefix or any IgnoreFile prefix,
 * and logs each one that is left out at level 5.
 */
#include "files/ignore_list.h"

#include <string>

#include "base/compare.h"
#include "runtime/run_log.h"

namespace tessaron {

bool IsIgnoredFile(const SectionRecord& section, std::string_view name) {
  bool ignored = BeginsWith(name, "FILES.");
  for (const std::string& prefix : section.IgnoreFile) {
    if (ignored) break;
    ignored = BeginsWith(name, prefix);
  }
  if (ignored) Log(5, "Ignoring file %s", std::string(name).c_str());
  return ignored;
}

}  // namespace tessaron
