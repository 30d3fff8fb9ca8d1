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
// reread.
//
// A stamp only tells changes apart when they fall in different ticks of the
// clock that stamps them: kernels before 6.13 stamp directories per clock tick
// (a few milliseconds), file systems such as FAT per two seconds. A change by
// another process in the same tick as the listing's stamp leaves the stamp
// as it was. So a listing whose directory changed within the clock's
// granularity of the moment the listing was taken is unverified (the rule git
// uses for racily clean index entries): the next lookup reads the folder anew,
// and a listing read once that tick has passed is trusted.
//
// Under that rule alone our own changes would make every next lookup in the
// folder read it again: writing 1,000 lists into one folder would read it
// 1,000 times (quadratic in the files created). So a folder that is found
// changed within the tick is watched instead (a DirectoryWatcher, inotify on
// Linux, only on file systems known local) and read once after the watch
// exists. A watch is not free: when the process ends, the kernel waits a grace
// period to tear the watches down, several milliseconds, more than reading a
// small folder a few times. So a folder is watched only once its readings
// within the tick have cost a fair part of that (kNamesBeforeWatch, counting
// each name read and kReadingCost for the calls of each reading): a job that
// changes a folder a few times (the pool's) reads it again instead, one that
// keeps changing it (1,000 lists, a reply per request) soon has it watched.
// From the watch on the events of the watch keep its listing current:
// every lookup and BeforeChange first applies the events waiting (a name
// added that is there already, or removed that is gone, changes nothing), and
// after that the listing equals the folder whatever the stamps say (events
// older than the reading may still be applied to it: the last event of a
// name tells its present state, so that is harmless). Our own changes arrive
// as events too, queued before the call that made them returns. While any
// folder is watched, a lookup costs one non-blocking read of the queue. A lost event (the queue overflowed or could
// not be read) or a folder removed or moved away forgets the listings
// concerned, and the status check still catches a path that now names
// another directory (other device or inode). Where no watch can be had (not
// Linux, a network or user-space file system, the system's watch limit) the
// clock rule above applies unchanged. At most kMostWatches folders are watched
// at once; a folder that needs a watch beyond that takes the one of the folder
// looked up least recently, which falls back to the clock rule. The folder a
// job keeps changing (the robot's netmail folder, written once per reply while
// it edits hundreds of catalog folders) so keeps its watch, where refusing
// new watches once the limit was reached left it to be read after every reply.
//
// (For a folder that is not watched, a change by another process in the few
// microseconds between our status query before our own change and that change
// stays unnoticed until the directory changes again.) ForgetAll drops every
// listing, so each folder is read anew: the run calls it after every command
// it starts. The watches stay, so that one reading then suffices.
#ifndef TESSARON_PLATFORM_FOLDED_DIRECTORY_CACHE_H_
#define TESSARON_PLATFORM_FOLDED_DIRECTORY_CACHE_H_

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/directory_watcher.h"

namespace tessaron {

// Reads the names of a directory (a native path, "." for the current one);
// false when it cannot be read. The cache reads through ReadDirectoryNames
// unless its owner hands it another reader (tests record the reads that way).
using DirectoryReader = std::function<bool(const char* directory, std::vector<std::string>* names)>;
bool ReadDirectoryNames(const char* directory, std::vector<std::string>* names);

class FoldedDirectoryCache {
 public:
  FoldedDirectoryCache() : FoldedDirectoryCache(ReadDirectoryNames) {}
  explicit FoldedDirectoryCache(DirectoryReader readNames)
      : FoldedDirectoryCache(std::move(readNames), MakeDirectoryWatcher()) {}
  // Watches folders through `watcher`; none (null) leaves every listing to
  // the clock rule.
  FoldedDirectoryCache(DirectoryReader readNames, std::unique_ptr<DirectoryWatcher> watcher);

  // The entry of `directory` (a native path ending in "/", or "" for the
  // current directory) whose name equals `name` under the shared compare; the
  // first in byte order among several; empty when there is none. `listed`
  // (when given) tells whether the directory could be listed at all.
  std::string FindFolded(const std::string& directory, std::string_view name,
                         bool* listed = nullptr);

  // Around a change to the entries of a directory made by the owner itself:
  // BeforeChange tells whether the kept listing is still current; AfterChange
  // then records the added or removed name and the new stamp, or forgets the
  // listing when it was not current (or nothing is known of the change). A
  // watched listing learns of the change from its event instead.
  bool BeforeChange(const std::string& directory);
  // The directory a lookup has just checked (its events applied, its status
  // queried) is taken as current by the next BeforeChange of the same
  // directory, which then asks the system nothing: a lookup and the change it
  // serves are one operation of the owner (RealFileSystem maps a path, then
  // changes what it names). ForgetChecked ends such an operation; the owner
  // calls it before every path it maps.
  void ForgetChecked() { hasChecked_ = false; }
  void AfterChange(const std::string& directory, bool wasCurrent, std::string_view added,
                   std::string_view removed);

  // Drops every kept listing, so each folder is read anew when next needed.
  // The watches stay: a watched folder is then read once and trusted.
  void ForgetAll() { listings_.clear(); }

  // At most this many folders are watched at once; more fall to the clock rule.
  static constexpr size_t kMostWatches = 64;
  // A folder is watched once its readings within the clock tick of its last
  // change cost this much: each name read counts 1 and each reading
  // kReadingCost more (its calls cost about as much as that many names).
  static constexpr size_t kReadingCost = 256;
  static constexpr size_t kNamesBeforeWatch = 4096;
  // For tests: watch after `names` (0 watches at the first such reading).
  void SetNamesBeforeWatch(size_t names) { namesBeforeWatch_ = names; }

  // A fake clock granularity for tests: directory stamps are cut to whole
  // ticks of `stampTick` (as a kernel stamping per tick of that length would
  // show them; 0 leaves them as they are), and listings taken within
  // `ruleTick` of their directory's last change are unverified (by default the
  // coarse clock's tick; 0 trusts every stamp).
  void SetGranularity(std::chrono::nanoseconds stampTick, std::chrono::nanoseconds ruleTick) {
    stampTick_ = stampTick;
    granularity_ = ruleTick;
  }

 private:
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified = {};
    struct timespec changed = {};
  };
  struct Listing {
    Stamp stamp;
    // Folded name -> name as on disk; a name has few folded matches, so the
    // first in byte order is found among its equal keys.
    std::unordered_multimap<std::string, std::string> names;
    // False while another change in the stamp's clock tick could be missing.
    bool verified = false;
    // The watch keeping the listing current, or -1 (then the stamp must).
    int watch = -1;
  };
  struct WatchedFolder {
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<std::string> directories;  // the paths it was watched under
    unsigned long long lastUse = 0;        // useClock_ when last looked up
  };

  // The path to hand the system ("." for the current directory).
  static const char* NativeDirectory(const std::string& directory);
  bool StampOf(const std::string& directory, Stamp* stamp) const;
  static bool SameStamp(const Stamp& a, const Stamp& b);
  // True when the directory changed within the clock's granularity of now.
  bool Racy(const Stamp& stamp) const;
  Listing* Current(const std::string& directory);
  Listing* Read(const std::string& directory);
  static void AddName(Listing& listing, std::string_view name);
  static void RemoveName(Listing& listing, std::string_view name);

  // folded_directory_watch.cc: the watches and their events.
  // The watch of the folder `stamp` describes (an existing one, or a new one
  // when the folder changed within the clock tick), or -1.
  int WatchFor(const std::string& directory, const Stamp& stamp);
  // Stops watching the folder under `directory`.
  void DropWatch(const std::string& directory);
  // Ends the watch looked up least recently, making room for another.
  void DropLeastRecentWatch();
  // Forgets the listings kept current by `watch`; `end` also ends the watch.
  void ForgetWatched(int watch, bool end);
  // Applies the events waiting to the watched listings.
  void ApplyEvents();

  DirectoryReader readNames_;
  std::unordered_map<std::string, Listing> listings_;
  std::unique_ptr<DirectoryWatcher> watcher_;
  std::unordered_map<int, WatchedFolder> watches_;
  std::unordered_map<std::string, int> watchOf_;  // directory -> watch
  // What the readings of each folder cost while it was changed within the tick.
  std::unordered_map<std::string, size_t> racyNames_;
  size_t namesBeforeWatch_ = kNamesBeforeWatch;
  std::vector<DirectoryEvent> events_;            // reused by ApplyEvents
  std::chrono::nanoseconds granularity_;
  std::chrono::nanoseconds stampTick_{0};
  unsigned long long useClock_ = 0;  // counts the lookups of watched listings
  std::string checked_;              // the directory a lookup checked in this operation
  bool hasChecked_ = false;
};

// The directory part of a native path (up to and including its last "/", or
// "" when it has none) and the name after it.
std::pair<std::string, std::string_view> SplitNativePath(std::string_view native);

}  // namespace tessaron

#endif  // TESSARON_PLATFORM_FOLDED_DIRECTORY_CACHE_H_
