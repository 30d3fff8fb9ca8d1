// The watches of FoldedDirectoryCache: which folders are watched, and how
// their events keep the listings current (see folded_directory_cache.h).
#include <algorithm>

#include "platform/folded_directory_cache.h"

namespace tessaron {

int FoldedDirectoryCache::WatchFor(const std::string& directory, const Stamp& stamp) {
  const auto known = watchOf_.find(directory);
  if (known != watchOf_.end()) {
    const WatchedFolder& folder = watches_[known->second];
    if (folder.device == stamp.device && folder.inode == stamp.inode) return known->second;
    DropWatch(directory);  // the path names another folder now
  }
  if (!watcher_ || !Racy(stamp)) return -1;
  if (watches_.size() >= kMostWatches) DropLeastRecentWatch();
  const int watch = watcher_->Watch(NativeDirectory(directory));
  if (watch < 0) return -1;
  const auto existing = watches_.find(watch);
  // The watch is on the folder the path named when it was added; the status
  // taken before and after tells that it is the folder of `stamp`.
  Stamp after;
  if (!StampOf(directory, &after) || after.device != stamp.device || after.inode != stamp.inode ||
      (existing != watches_.end() &&
       (existing->second.device != stamp.device || existing->second.inode != stamp.inode))) {
    if (existing == watches_.end()) watcher_->Unwatch(watch);
    return -1;
  }
  WatchedFolder& folder = watches_[watch];
  folder.lastUse = ++useClock_;
  folder.device = stamp.device;
  folder.inode = stamp.inode;
  folder.directories.push_back(directory);
  watchOf_[directory] = watch;
  return watch;
}

void FoldedDirectoryCache::DropWatch(const std::string& directory) {
  const auto known = watchOf_.find(directory);
  if (known == watchOf_.end()) return;
  const int watch = known->second;
  watchOf_.erase(known);
  const auto folder = watches_.find(watch);
  if (folder == watches_.end()) return;
  auto& directories = folder->second.directories;
  directories.erase(std::remove(directories.begin(), directories.end(), directory),
                    directories.end());
  const auto listing = listings_.find(directory);
  if (listing != listings_.end() && listing->second.watch == watch) listings_.erase(listing);
  // Another path may still name the same folder through this watch.
  if (directories.empty()) {
    watches_.erase(folder);
    if (watcher_) watcher_->Unwatch(watch);
  }
}

void FoldedDirectoryCache::DropLeastRecentWatch() {
  auto oldest = watches_.end();
  for (auto it = watches_.begin(); it != watches_.end(); ++it) {
    if (oldest == watches_.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
  }
  if (oldest != watches_.end()) ForgetWatched(oldest->first, true);
}

void FoldedDirectoryCache::ForgetWatched(int watch, bool end) {
  const auto folder = watches_.find(watch);
  if (folder == watches_.end()) return;
  for (const std::string& directory : folder->second.directories) {
    const auto listing = listings_.find(directory);
    if (listing != listings_.end() && listing->second.watch == watch) listings_.erase(listing);
    if (end) watchOf_.erase(directory);
  }
  if (end) {
    watches_.erase(folder);
    // A folder moved away stays watched by the system until told otherwise.
    if (watcher_) watcher_->Unwatch(watch);
  }
}

void FoldedDirectoryCache::ApplyEvents() {
  if (!watcher_ || watches_.empty()) return;
  events_.clear();
  if (!watcher_->Drain(&events_)) {
    // Events may be lost, now and later: every watched listing is forgotten
    // and the clock rule takes over for good.
    std::vector<int> watches;
    for (const auto& [watch, folder] : watches_) watches.push_back(watch);
    for (const int watch : watches) ForgetWatched(watch, true);
    watcher_.reset();
    return;
  }
  for (const DirectoryEvent& event : events_) {
    switch (event.kind) {
      case DirectoryEvent::Kind::kOverflow:
        // The watches still hold: a folder read again under its watch is exact.
        for (const auto& [watch, folder] : watches_) ForgetWatched(watch, false);
        break;
      case DirectoryEvent::Kind::kGone:
        ForgetWatched(event.watch, true);
        break;
      case DirectoryEvent::Kind::kAdded:
      case DirectoryEvent::Kind::kRemoved: {
        const auto folder = watches_.find(event.watch);
        if (folder == watches_.end()) break;  // a watch ended already
        for (const std::string& directory : folder->second.directories) {
          const auto listing = listings_.find(directory);
          if (listing == listings_.end() || listing->second.watch != event.watch) continue;
          if (event.kind == DirectoryEvent::Kind::kAdded) {
            AddName(listing->second, event.name);
          } else {
            RemoveName(listing->second, event.name);
          }
        }
        break;
      }
    }
  }
}

}  // namespace tessaron
