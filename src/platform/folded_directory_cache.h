// Directory listings kept for the path mapping's lookups that ignore case.
//
// Looking up a name in another letter case means reading the whole directory.
// A job that creates many files in one folder (one list per area) would read
// that folder again for every new file, so the listings are kept, each
// stamped with the status of its directory (device, inode, modification and
// change time to the nanosecond) taken just before it was read. Every lookup
// queries the directory's status first and reads the folder anew when the
// stamp differs, so a file another process created or removed meanwhile is
// seen. Changes the owner makes itself are reported with BeforeChange and
// AfterChange: they update the listing and its stamp instead of forcing a
// reread. (A change by another process in the moment between our own change
// and the status query after it would go unnoticed until the directory
// changes again; file systems that stamp directory changes to the nanosecond,
// and current kernels, which make a change after a status query visible in
// the time, leave that window at a few microseconds.)
#ifndef TESSARON_PLATFORM_FOLDED_DIRECTORY_CACHE_H_
#define TESSARON_PLATFORM_FOLDED_DIRECTORY_CACHE_H_

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessaron {

// Reads the names of a directory (a native path, "." for the current one);
// false when it cannot be read. The cache reads through ReadDirectoryNames
// unless its owner hands it another reader (tests record the reads that way).
using DirectoryReader = std::function<bool(const char* directory, std::vector<std::string>* names)>;
bool ReadDirectoryNames(const char* directory, std::vector<std::string>* names);

class FoldedDirectoryCache {
 public:
  FoldedDirectoryCache() : readNames_(ReadDirectoryNames) {}
  explicit FoldedDirectoryCache(DirectoryReader readNames) : readNames_(std::move(readNames)) {}

  // The entry of `directory` (a native path ending in "/", or "" for the
  // current directory) whose name equals `name` under the shared compare; the
  // first in byte order among several; empty when there is none.
  std::string FindFolded(const std::string& directory, std::string_view name);

  // Around a change to the entries of a directory made by the owner itself:
  // BeforeChange tells whether the kept listing is still current; AfterChange
  // then records the added or removed name and the new stamp, or forgets the
  // listing when it was not current (or nothing is known of the change).
  bool BeforeChange(const std::string& directory);
  void AfterChange(const std::string& directory, bool wasCurrent, std::string_view added,
                   std::string_view removed);

 private:
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified = {};
    struct timespec changed = {};
  };
  struct Listing {
    Stamp stamp;
    // (folded name, name as on disk): the folded matches of a name are
    // neighbours, in byte order.
    std::set<std::pair<std::string, std::string>> names;
  };

  static bool StampOf(const std::string& directory, Stamp* stamp);
  static bool SameStamp(const Stamp& a, const Stamp& b);
  Listing* Current(const std::string& directory);
  Listing* Read(const std::string& directory);

  DirectoryReader readNames_;
  std::unordered_map<std::string, Listing> listings_;
};

// The directory part of a native path (up to and including its last "/", or
// "" when it has none) and the name after it.
std::pair<std::string, std::string_view> SplitNativePath(std::string_view native);

}  // namespace tessaron

#endif  // TESSARON_PLATFORM_FOLDED_DIRECTORY_CACHE_H_
