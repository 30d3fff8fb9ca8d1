// Notice of the entries added to and removed from watched directories, so
// that kept directory listings can follow changes made by any process without
// reading the folders again (see folded_directory_cache.h).
//
// On Linux this is inotify: one non-blocking queue per watcher, open while
// the watcher lives. A folder is only watched on a file system known
// to be local: inotify sees the changes made through this machine's kernel,
// never those another machine makes on a network share (NFS, SMB, FUSE, 9p
// and the like), so such folders are refused and their listings keep the
// clock rule. Elsewhere MakeDirectoryWatcher gives no watcher at all.
#ifndef TESSARON_PLATFORM_DIRECTORY_WATCHER_H_
#define TESSARON_PLATFORM_DIRECTORY_WATCHER_H_

#include <memory>
#include <string>
#include <vector>

namespace tessaron {

struct DirectoryEvent {
  enum class Kind {
    kAdded,     // `name` appeared (created, linked or moved in)
    kRemoved,   // `name` disappeared (deleted or moved away)
    kGone,      // the watch ended: the folder was removed or moved, or unwatched
    kOverflow,  // the queue overflowed: events of any watch may be missing
  };
  Kind kind = Kind::kOverflow;
  int watch = -1;  // the watch the event belongs to (-1 for kOverflow)
  std::string name;
};

class DirectoryWatcher {
 public:
  virtual ~DirectoryWatcher() = default;
  // Starts watching the directory `directory` (a native path, "." for the
  // current one) and answers the watch's number (the same number for a folder
  // already watched), or -1 when it cannot be watched: not a local file
  // system, the system's limit of watches reached, no such directory.
  virtual int Watch(const char* directory) = 0;
  // Ends a watch; later events of it are no longer reported.
  virtual void Unwatch(int watch) = 0;
  // Appends the events waiting, in the order they happened, without blocking;
  // false when the queue could not be read (events may then be lost).
  virtual bool Drain(std::vector<DirectoryEvent>* events) = 0;
};

// The watcher of this system (inotify on Linux), or null where there is none.
std::unique_ptr<DirectoryWatcher> MakeDirectoryWatcher();

// Whether the directory lies on a file system whose changes all pass through
// this machine's kernel (ext4, xfs, btrfs, tmpfs, vfat and the like); false
// for network and user-space file systems and for what cannot be asked.
bool OnLocalFileSystem(const char* directory);
// The same for the type statfs reports (f_type).
bool LocalFileSystemType(long type);

}  // namespace tessaron

#endif  // TESSARON_PLATFORM_DIRECTORY_WATCHER_H_
