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

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
  return folded;
}

const char* NativeDirectory(const std::string& directory) {
  return directory.empty() ? "." : directory.c_str();
}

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

bool ReadDirectoryNames(const char* directory, std::vector<std::string>* names) {
  DIR* dir = opendir(directory);
  if (!dir) return false;
  while (const dirent* entry = readdir(dir)) names->emplace_back(entry->d_name);
  closedir(dir);
  return true;
}

FoldedDirectoryCache::FoldedDirectoryCache(DirectoryReader readNames)
    : readNames_(std::move(readNames)), granularity_(CoarseTick()) {}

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
  Stamp now;
  if (kept->second.verified && StampOf(directory, &now) && SameStamp(now, kept->second.stamp)) {
    return &kept->second;
  }
  listings_.erase(kept);
  return nullptr;
}

// Reads `directory` anew. The stamp is taken before the reading: a change
// made while the folder is read then shows as a different stamp next time.
FoldedDirectoryCache::Listing* FoldedDirectoryCache::Read(const std::string& directory) {
  Listing listing;
  if (!StampOf(directory, &listing.stamp)) return nullptr;
  std::vector<std::string> names;
  if (!readNames_(NativeDirectory(directory), &names)) return nullptr;
  for (std::string& name : names) listing.names.emplace(Folded(name), std::move(name));
  listing.verified = !Racy(listing.stamp);
  if (listings_.size() >= kMostDirectories) listings_.clear();
  Listing& kept = listings_[directory];
  kept = std::move(listing);
  return &kept;
}

std::string FoldedDirectoryCache::FindFolded(const std::string& directory,
                                             std::string_view name) {
  Listing* listing = Current(directory);
  if (!listing) listing = Read(directory);
  if (!listing) return {};
  std::string folded = Folded(name);
  const auto first = listing->names.lower_bound({folded, std::string()});
  if (first == listing->names.end() || first->first != folded) return {};
  return first->second;
}

bool FoldedDirectoryCache::BeforeChange(const std::string& directory) {
  return Current(directory) != nullptr;
}

void FoldedDirectoryCache::AfterChange(const std::string& directory, bool wasCurrent,
                                       std::string_view added, std::string_view removed) {
  const auto kept = listings_.find(directory);
  if (kept == listings_.end()) return;
  Listing& listing = kept->second;
  if (!wasCurrent || !StampOf(directory, &listing.stamp)) {
    listings_.erase(kept);
    return;
  }
  // Our change stamped the directory just now: a change by another process in
  // the same tick would leave that stamp as it is.
  listing.verified = !Racy(listing.stamp);
  // A rename between two links of one file changes nothing: the name is only
  // dropped once it is really gone.
  struct stat st;
  if (!removed.empty() && lstat((directory + std::string(removed)).c_str(), &st) != 0) {
    listing.names.erase({Folded(removed), std::string(removed)});
  }
  if (!added.empty()) listing.names.emplace(Folded(added), std::string(added));
}

}  // namespace tessaron
