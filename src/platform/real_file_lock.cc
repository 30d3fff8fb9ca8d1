// The folder flushes, the file-system test, the hidden-file listing and the
// run lock of RealFileSystem.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <utility>

#include "platform/real_file_system.h"

namespace tessaron {

namespace {

// The folder's native path; the current folder for an empty text.
std::string NativeFolder(const std::string& native) { return native.empty() ? "." : native; }

class FlockSet : public RunLock {
 public:
  explicit FlockSet(std::shared_ptr<HeldLocks> held) : held_(std::move(held)) {}
  ~FlockSet() override {
    for (const auto& [fd, object] : fds_) {
      held_->erase(object);
      close(fd);
    }
  }
  void Add(int fd, std::pair<dev_t, ino_t> object) {
    held_->insert(object);
    fds_.emplace_back(fd, object);
  }

 private:
  std::shared_ptr<HeldLocks> held_;
  std::vector<std::pair<int, std::pair<dev_t, ino_t>>> fds_;
};

// The process holding a lock on the file `st` describes, from /proc/locks
// ("1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"); 0 when unknown.
long LockHolder(const struct stat& st) {
  FILE* locks = std::fopen("/proc/locks", "re");
  if (!locks) return 0;
  long holder = 0;
  char line[256];
  while (holder == 0 && std::fgets(line, sizeof line, locks)) {
    char kind[16], mode[16], access[16];
    long pid = 0;
    unsigned major = 0, minor = 0;
    unsigned long inode = 0;
    // Waiting requests ("1: -> FLOCK ...") do not hold the lock and do not match.
    if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%lu", kind, mode, access, &pid, &major,
                    &minor, &inode) == 7 &&
        std::string_view(kind) == "FLOCK" && major == ::major(st.st_dev) &&
        minor == ::minor(st.st_dev) && inode == st.st_ino) {
      holder = pid;
    }
  }
  std::fclose(locks);
  return holder;
}

}  // namespace

FileResult RealFileSystem::SyncDirectory(std::string_view directory) {
  const int fd = open(NativeFolder(Map(directory)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FileResult::Failed(errno);
  const FileResult synced = fsync(fd) == 0 ? FileResult::Ok() : FileResult::Failed(errno);
  close(fd);  // a read-only descriptor: nothing to lose on close
  return synced;
}

bool RealFileSystem::SameFileSystem(std::string_view from, std::string_view toDirectory) {
  struct stat source, target;
  // When either is missing the rename will fail on its own; nothing to copy.
  if (stat(Map(from).c_str(), &source) != 0 ||
      stat(NativeFolder(Map(toDirectory)).c_str(), &target) != 0) {
    return true;
  }
  return source.st_dev == target.st_dev;
}

std::vector<std::string> RealFileSystem::ListHiddenFiles(std::string_view directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(NativeFolder(Map(directory)).c_str());
  if (!dir) return names;
  while (const dirent* found = readdir(dir)) {
    const std::string_view name = found->d_name;
    if (name.size() > 2 && name[0] == '.' && name != "..") names.emplace_back(name);
  }
  closedir(dir);
  return names;
}

std::unique_ptr<RunLock> RealFileSystem::LockExclusive(const std::vector<std::string>& paths,
                                                       LockConflict* conflict) {
  auto held = std::make_unique<FlockSet>(held_);
  std::set<std::pair<dev_t, ino_t>> locked;
  for (const std::string& path : paths) {
    // Folders and files alike are opened for reading: flock needs no write
    // access, and a configuration file may be read-only.
    const int fd = open(NativeFolder(Map(path)).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;  // nothing there to change
    struct stat st;
    // One object named twice, or held already by another lock of this
    // process (the run's lock, when a command locks a folder it shares), is
    // locked once: a second flock on it through another descriptor would
    // conflict with our own first lock.
    if (fstat(fd, &st) != 0 || !locked.insert({st.st_dev, st.st_ino}).second ||
        held_->count({st.st_dev, st.st_ino}) != 0) {
      close(fd);
      continue;
    }
    const int operation = LOCK_EX | LOCK_NB;
    if ((lockCall_ ? lockCall_(fd, operation) : flock(fd, operation)) != 0) {
      const int error = errno;
      close(fd);
      if (error != EWOULDBLOCK && error != EINTR) {
        // A file system without locks (ENOLCK, EOPNOTSUPP; EBADF on NFS for a
        // file opened for reading) is no other run: refusing every run there
        // would stop the board's nightly job for good.
        if (conflict) conflict->unlockable.emplace_back(path, error);
        continue;
      }
      if (conflict) {
        conflict->path = path;
        conflict->holder = LockHolder(st);
      }
      return nullptr;
    }
    held->Add(fd, {st.st_dev, st.st_ino});
  }
  return held;
}

}  // namespace tessaron
