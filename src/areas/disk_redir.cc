/*
 * Rewrites a path by the first DiskRedir entry whose leading word is a caseless prefix of it.
 */
#include "areas/disk_redir.h"

#include "base/compare.h"

namespace tessaron {

std::string ApplyDiskRedir(const TextList& redirections, std::string_view path) {
  for (const std::string& entry : redirections) {
    size_t end = 0;
    while (end < entry.size() && !IsWhiteSpace(static_cast<unsigned char>(entry[end]))) ++end;
    const std::string_view prefix(entry.data(), end);
    if (!BeginsWith(path, prefix)) continue;
    size_t from = end;
    while (from < entry.size() && IsWhiteSpace(static_cast<unsigned char>(entry[from]))) ++from;
    std::string result(entry, from);
    result.append(path.substr(prefix.size()));
    return result;
  }
  return std::string(path);
}

}  // namespace tessaron
