#include "platform/folded_directory_cache.h"

#include <dirent.h>
#include <time.h>

#include <algorithm>

#include "base/compare.h"

namespace tessaron {

namespace {

// Listings of more directories than this are dropped all at once: a run looks
// up names in other letter case in a handful of folders, so the bound only
// keeps an unusual board from growing the cache without end.
constexpr size_t kMostDirectories = 256;

std::chrono::nanoseconds Nanoseconds(const struct timespec& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

struct timespec CutToTick(const struct timespec& time, std::chrono::nanoseconds tick) {
  const auto ns = Nanoseconds(time);
  const auto cut = ns - ns % tick;
  struct timespec result;
  result.tv_sec =
      static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(cut).count());
  result.tv_nsec = static_cast<long>((cut % std::chrono::seconds(1)).count());
  return result;
}

// The tick of the clock the kernel stamps files with (before 6.13 always, and
// still where a file system does not ask for finer stamps). 10 ms when the
// kernel does not say: the longest tick Linux has.
std::chrono::nanoseconds CoarseTick() {
  struct timespec resolution;
  if (clock_getres(CLOCK_REALTIME_COARSE, &resolution) != 0) return std::chrono::milliseconds(10);
  return Nanoseconds(resolution);
}

}  // namespace

const char* FoldedDirectoryCache::NativeDirectory(const std::string& directory) {
  return directory.empty() ? "." : directory.c_str();
}

bool ReadDirectoryNames(const char* directory, std::vector<std::string>* names) {
  DIR* dir = opendir(directory);
  if (!dir) return false;
  while (const dirent* entry = readdir(dir)) names->emplace_back(entry->d_name);
  closedir(dir);
  return true;
}

FoldedDirectoryCache::FoldedDirectoryCache(DirectoryReader readNames,
                                           std::unique_ptr<DirectoryWatcher> watcher)
    : readNames_(std::move(readNames)), watcher_(std::move(watcher)), granularity_(CoarseTick()) {}

std::pair<std::string, std::string_view> SplitNativePath(std::string_view native) {
  const size_t cut = native.rfind('/');
  if (cut == std::string_view::npos) return {std::string(), native};
  return {std::string(native.substr(0, cut + 1)), native.substr(cut + 1)};
}

bool FoldedDirectoryCache::StampOf(const std::string& directory, Stamp* stamp) const {
  struct stat st;
  if (stat(NativeDirectory(directory), &st) != 0) return false;
  stamp->device = st.st_dev;
  stamp->inode = st.st_ino;
  stamp->modified = st.st_mtim;
  stamp->changed = st.st_ctim;
  if (stampTick_.count() > 0) {
    stamp->modified = CutToTick(stamp->modified, stampTick_);
    stamp->changed = CutToTick(stamp->changed, stampTick_);
  }
  return true;
}

bool FoldedDirectoryCache::Racy(const Stamp& stamp) const {
  std::chrono::nanoseconds granularity = granularity_;
  // Stamps in whole seconds come from a file system that keeps no finer ones
  // (FAT keeps two seconds).
  if (stampTick_.count() == 0 && granularity.count() > 0 && stamp.modified.tv_nsec == 0 &&
      stamp.changed.tv_nsec == 0) {
    granularity = std::max<std::chrono::nanoseconds>(granularity, std::chrono::seconds(2));
  }
  if (granularity.count() <= 0) return false;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const auto newest = std::max(Nanoseconds(stamp.modified), Nanoseconds(stamp.changed));
  return Nanoseconds(now) - newest < granularity;
}

bool FoldedDirectoryCache::SameStamp(const Stamp& a, const Stamp& b) {
  return a.device == b.device && a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec &&
         a.modified.tv_nsec == b.modified.tv_nsec && a.changed.tv_sec == b.changed.tv_sec &&
         a.changed.tv_nsec == b.changed.tv_nsec;
}

// The kept listing of `directory` when its stamp still matches the directory.
FoldedDirectoryCache::Listing* FoldedDirectoryCache::Current(const std::string& directory) {
  const auto kept = listings_.find(directory);
  if (kept == listings_.end()) return nullptr;
  Listing& listing = kept->second;
  Stamp now;
  const bool known = StampOf(directory, &now);
  if (listing.watch >= 0) {
    // The events keep it current as long as the path names the same folder.
    if (known && now.device == listing.stamp.device && now.inode == listing.stamp.inode) {
      const auto folder = watches_.find(listing.watch);
      if (folder != watches_.end()) folder->second.lastUse = ++useClock_;
      return &listing;
    }
    listings_.erase(kept);
    DropWatch(directory);
    return nullptr;
  }
  if (listing.verified && known && SameStamp(now, listing.stamp)) {
    return &listing;
  }
  listings_.erase(kept);
  return nullptr;
}

// Reads `directory` anew. The stamp is taken before the reading: a change
// made while the folder is read then shows as a different stamp next time.
// A folder changed within the clock tick is watched first where it can be,
// so that every change after the reading arrives as an event.
FoldedDirectoryCache::Listing* FoldedDirectoryCache::Read(const std::string& directory) {
  Listing listing;
  if (!StampOf(directory, &listing.stamp)) return nullptr;
  // Whether the reading counts toward a watch is decided before it: a long
  // reading may end after the tick, and must count all the same.
  const bool racy = Racy(listing.stamp);
  listing.watch = WatchFor(directory, listing.stamp);
  std::vector<std::string> names;
  if (!readNames_(NativeDirectory(directory), &names)) return nullptr;
  listing.names.reserve(names.size());
  for (std::string& name : names) {
    std::string folded = FoldedText(name);
    listing.names.emplace(std::move(folded), std::move(name));
  }
  listing.verified = listing.watch >= 0 || !Racy(listing.stamp);
  if (racy && listing.watch < 0) {
    if (racyNames_.size() >= kMostDirectories) racyNames_.clear();
    racyNames_[directory] += names.size() + kReadingCost;
  }
  if (listings_.size() >= kMostDirectories) listings_.clear();
  Listing& kept = listings_[directory];
  kept = std::move(listing);
  return &kept;
}

std::string FoldedDirectoryCache::FindFolded(const std::string& directory,
                                             std::string_view name, bool* listed) {
  ApplyEvents();
  Listing* listing = Current(directory);
  if (!listing) listing = Read(directory);
  if (listed) *listed = listing != nullptr;
  if (!listing) return {};
  checked_ = directory;
  hasChecked_ = true;
  const auto [begin, end] = listing->names.equal_range(FoldedText(name));
  const std::string* first = nullptr;
  for (auto match = begin; match != end; ++match) {
    if (!first || match->second < *first) first = &match->second;
  }
  return first ? *first : std::string();
}

bool FoldedDirectoryCache::BeforeChange(const std::string& directory) {
  if (hasChecked_ && checked_ == directory && listings_.count(directory) != 0) {
    hasChecked_ = false;  // one change per check
    return true;
  }
  ApplyEvents();
  return Current(directory) != nullptr;
}

void FoldedDirectoryCache::AddName(Listing& listing, std::string_view name) {
  std::string folded = FoldedText(name);
  const auto [begin, end] = listing.names.equal_range(folded);
  for (auto match = begin; match != end; ++match) {
    if (match->second == name) return;
  }
  listing.names.emplace(std::move(folded), std::string(name));
}

void FoldedDirectoryCache::RemoveName(Listing& listing, std::string_view name) {
  const auto [begin, end] = listing.names.equal_range(FoldedText(name));
  for (auto match = begin; match != end; ++match) {
    if (match->second == name) {
      listing.names.erase(match);
      return;
    }
  }
}

void FoldedDirectoryCache::AfterChange(const std::string& directory, bool wasCurrent,
                                       std::string_view added, std::string_view removed) {
  const auto kept = listings_.find(directory);
  if (kept == listings_.end()) return;
  Listing& listing = kept->second;
  if (!wasCurrent) {
    listings_.erase(kept);
    return;
  }
  // A watched listing gets the change as an event, queued before the call
  // that made it returned, so the next lookup applies it.
  if (listing.watch >= 0) return;
  // Our change stamped the directory just now: a change by another process in
  // the same tick would leave that stamp as it is.
  if (!StampOf(directory, &listing.stamp)) {
    listings_.erase(kept);
    return;
  }
  listing.verified = !Racy(listing.stamp);
  // A rename between two links of one file changes nothing: the name is only
  // dropped once it is really gone.
  struct stat st;
  if (!removed.empty() && lstat((directory + std::string(removed)).c_str(), &st) != 0) {
    RemoveName(listing, removed);
  }
  if (!added.empty()) AddName(listing, added);
}

}  // namespace tessaron
