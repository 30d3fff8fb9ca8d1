#include "platform/folded_directory_cache.h"

#include <dirent.h>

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

}  // namespace

bool ReadDirectoryNames(const char* directory, std::vector<std::string>* names) {
  DIR* dir = opendir(directory);
  if (!dir) return false;
  while (const dirent* entry = readdir(dir)) names->emplace_back(entry->d_name);
  closedir(dir);
  return true;
}

std::pair<std::string, std::string_view> SplitNativePath(std::string_view native) {
  const size_t cut = native.rfind('/');
  if (cut == std::string_view::npos) return {std::string(), native};
  return {std::string(native.substr(0, cut + 1)), native.substr(cut + 1)};
}

bool FoldedDirectoryCache::StampOf(const std::string& directory, Stamp* stamp) {
  struct stat st;
  if (stat(NativeDirectory(directory), &st) != 0) return false;
  stamp->device = st.st_dev;
  stamp->inode = st.st_ino;
  stamp->modified = st.st_mtim;
  stamp->changed = st.st_ctim;
  return true;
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
  if (StampOf(directory, &now) && SameStamp(now, kept->second.stamp)) return &kept->second;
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
  // A rename between two links of one file changes nothing: the name is only
  // dropped once it is really gone.
  struct stat st;
  if (!removed.empty() && lstat((directory + std::string(removed)).c_str(), &st) != 0) {
    listing.names.erase({Folded(removed), std::string(removed)});
  }
  if (!added.empty()) listing.names.emplace(Folded(added), std::string(added));
}

}  // namespace tessaron
