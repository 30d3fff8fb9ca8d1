#include "platform/directory_watcher.h"

#include <cerrno>
#include <climits>
#include <cstring>

#if defined(__linux__)
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

namespace tessaron {

bool LocalFileSystemType(long type) {
  // statfs f_type values (linux/magic.h and the drivers). Only file systems
  // that every change passes through this kernel: no NFS, SMB/CIFS, FUSE
  // (ntfs-3g, sshfs), 9p, Ceph or AFS, where another machine may change the
  // folder unseen.
  static constexpr unsigned long kLocal[] = {
      0xEF53,      // ext2, ext3, ext4
      0x58465342,  // xfs
      0x9123683E,  // btrfs
      0x01021994,  // tmpfs
      0x858458F6,  // ramfs
      0xF2F52010,  // f2fs
      0x2FC12FC1,  // zfs
      0xCA451A4E,  // bcachefs
      0x3153464A,  // jfs
      0x52654973,  // reiserfs
      0x3434,      // nilfs2
      0x4D44,      // vfat, msdos
      0x2011BAB0,  // exfat
      0x5346544E,  // ntfs (the kernel's read-write driver of old)
      0x7366746E,  // ntfs3
      0x482B,      // hfsplus
      0x15013346,  // udf
      0x794C7630,  // overlayfs
  };
  const auto value = static_cast<unsigned long>(type) & 0xFFFFFFFFul;
  for (const unsigned long local : kLocal) {
    if (value == local) return true;
  }
  return false;
}

#if defined(__linux__)

bool OnLocalFileSystem(const char* directory) {
  struct statfs fs;
  if (statfs(directory, &fs) != 0) return false;
  return LocalFileSystemType(static_cast<long>(fs.f_type));
}

namespace {

constexpr uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// An inotify queue, open as long as the watcher lives (opened at once, so a
// program's count of open files does not change with its first lookup).
class InotifyWatcher : public DirectoryWatcher {
 public:
  InotifyWatcher() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  InotifyWatcher(const InotifyWatcher&) = delete;
  InotifyWatcher& operator=(const InotifyWatcher&) = delete;
  ~InotifyWatcher() override {
    if (fd_ >= 0) close(fd_);
  }

  int Watch(const char* directory) override {
    if (fd_ < 0 || !OnLocalFileSystem(directory)) return -1;
    const int watch = inotify_add_watch(fd_, directory, kWatchedEvents);
    return watch >= 0 ? watch : -1;
  }

  void Unwatch(int watch) override {
    // Fails only for a watch the kernel has ended already.
    if (fd_ >= 0) (void)inotify_rm_watch(fd_, watch);
  }

  bool Drain(std::vector<DirectoryEvent>* events) override {
    if (fd_ < 0) return true;
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      if (got == 0) return true;
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= got;) {
        struct inotify_event event;
        std::memcpy(&event, buffer + at, sizeof event);
        const char* name = buffer + at + sizeof event;
        at += static_cast<ssize_t>(sizeof event + event.len);
        if (at > got) return false;
        Add(event, std::string(name, strnlen(name, event.len)), events);
      }
      // The queue hands out every waiting event that fits: with room left for
      // the largest one, none was waiting, and no read more is needed to see
      // the queue empty.
      if (sizeof buffer - static_cast<size_t>(got) >= sizeof(struct inotify_event) + NAME_MAX + 1) {
        return true;
      }
    }
  }

 private:
  static void Add(const struct inotify_event& event, std::string name,
                  std::vector<DirectoryEvent>* events) {
    DirectoryEvent::Kind kind;
    if (event.mask & IN_Q_OVERFLOW) {
      kind = DirectoryEvent::Kind::kOverflow;
    } else if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
      kind = DirectoryEvent::Kind::kGone;
    } else if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
      kind = DirectoryEvent::Kind::kAdded;
    } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
      kind = DirectoryEvent::Kind::kRemoved;
    } else {
      return;
    }
    events->push_back({kind, event.wd, std::move(name)});
  }

  const int fd_;  // -1 when the queue could not be opened: nothing is watched
};

}  // namespace

std::unique_ptr<DirectoryWatcher> MakeDirectoryWatcher() {
  return std::make_unique<InotifyWatcher>();
}

#else

bool OnLocalFileSystem(const char*) { return false; }

std::unique_ptr<DirectoryWatcher> MakeDirectoryWatcher() { return nullptr; }

#endif

}  // namespace tessaron
