#include "platform/real_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>

#include "base/compare.h"
#include "platform/clock.h"

namespace tessaron {

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

class FdSource : public ByteSource {
 public:
  FdSource(int fd, int64_t size) : fd_(fd), size_(size) {}
  ~FdSource() override {
    if (mapped_ != nullptr) munmap(mapped_, mappedSize_);
    close(fd_);
  }
  long Read(char* buffer, size_t size) override {
    while (true) {
      const ssize_t got = read(fd_, buffer, size);
      if (got >= 0 || errno != EINTR) return static_cast<long>(got);
    }
  }
  int64_t Seek(int64_t offset, int whence) override {
    return static_cast<int64_t>(lseek(fd_, static_cast<off_t>(offset), whence));
  }
  int64_t Size() const override { return size_; }
  bool MapWhole(std::string_view* bytes) override {
    if (mapped_ != nullptr) {
      *bytes = std::string_view(static_cast<const char*>(mapped_), mappedSize_);
      return true;
    }
    if (size_ < 0) return false;  // no regular file
    if (size_ == 0) {
      *bytes = {};
      return true;
    }
    const size_t size = static_cast<size_t>(size_);
    void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (at == MAP_FAILED) return false;
    mapped_ = at;
    mappedSize_ = size;
    *bytes = std::string_view(static_cast<const char*>(at), size);
    return true;
  }

 private:
  int fd_;
  int64_t size_;  // -1 for what is no regular file
  void* mapped_ = nullptr;
  size_t mappedSize_ = 0;
};

class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  ~FdSink() override { (void)Close(); }  // a caller that cares has closed and checked
  FileResult Write(const char* data, size_t size) override {
    while (size > 0) {
      if (fd_ < 0) return FileResult::Failed(EBADF);
      const ssize_t put = write(fd_, data, size);
      if (put < 0) {
        if (errno == EINTR) continue;
        return FileResult::Failed(errno);
      }
      data += put;
      size -= static_cast<size_t>(put);
    }
    return FileResult::Ok();
  }
  FileResult Sync() override {
    if (fd_ < 0) return FileResult::Failed(EBADF);
    return fsync(fd_) == 0 ? FileResult::Ok() : FileResult::Failed(errno);
  }
  FileResult Close() override {
    if (fd_ < 0) return FileResult::Ok();
    const int result = close(fd_);
    fd_ = -1;
    return result == 0 ? FileResult::Ok() : FileResult::Failed(errno);
  }

 private:
  int fd_;
};

// The packed local times of the seconds converted during one status query or
// one directory scan (the time zone cannot change meanwhile): a file's access
// time is often its write time, and files copied together share their times,
// so each distinct second is converted once.
class LocalTimes {
 public:
  void Pack(const struct statx_timestamp& ts, PackedDate* date, PackedTime* time) {
    const auto t = static_cast<std::time_t>(ts.tv_sec);
    Known& known = known_[static_cast<size_t>(t) % kKnown];
    if (!known.valid || known.t != t) {
      known.valid = true;
      known.t = t;
      PackLocalTime(LocalTime(t), &known.date, &known.time);
    }
    *date = known.date;
    *time = known.time;
  }

 private:
  static constexpr size_t kKnown = 16;
  struct Known {
    bool valid = false;
    std::time_t t = 0;
    PackedDate date = 0;
    PackedTime time = 0;
  };
  Known known_[kKnown];
};

// Fills the nine directory fields from statx; fails when the path is missing
// or cannot be examined.
FileResult StatPath(int dirfd, const char* path, FileStatus* status, bool* regular,
                    LocalTimes& times) {
  struct statx sx;
  if (statx(dirfd, path, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
    return FileResult::Failed(errno);
  }
  *status = FileStatus{};
  if (sx.stx_mask & STATX_BTIME) {
    times.Pack(sx.stx_btime, &status->creationDate, &status->creationTime);
  }
  times.Pack(sx.stx_atime, &status->accessDate, &status->accessTime);
  times.Pack(sx.stx_mtime, &status->writeDate, &status->writeTime);
  status->size = sx.stx_size;
  status->allocSize = sx.stx_blocks * 512;
  status->attributes = 0x20;
  if (!(sx.stx_mode & S_IWUSR)) status->attributes |= 0x01;
  if (S_ISDIR(sx.stx_mode)) status->attributes |= 0x10;
  *regular = S_ISREG(sx.stx_mode);
  return FileResult::Ok();
}

// Runs a system call that answers 0 or -1 with errno.
FileResult Call(int result) { return result == 0 ? FileResult::Ok() : FileResult::Failed(errno); }

}  // namespace

std::string MapPath(std::string_view text) {
  // Read once and dropped: nothing to watch.
  FoldedDirectoryCache once(ReadDirectoryNames, nullptr);
  return MapPath(text, once);
}

std::string MapPath(std::string_view text, FoldedDirectoryCache& cache) {
  std::string path(text);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || Exists(path)) return path;

  // Only the last component missing, the common case of a file about to be
  // made: its folder's listing answers (and querying the folder's status
  // shows it exists as written), with no status query per component.
  const size_t cut = path.rfind('/');
  const std::string_view name =
      std::string_view(path).substr(cut == std::string::npos ? 0 : cut + 1);
  if (cut != 0 && !name.empty() && name != "." && name != "..") {
    const std::string directory = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    bool listed = false;
    std::string found = cache.FindFolded(directory, name, &listed);
    if (listed) return found.empty() ? path : directory + found;
  }

  std::string mapped;
  size_t start = 0;
  if (path[0] == '/') {
    mapped = "/";
    start = 1;
  }
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view component(path.data() + start, end - start);
    const bool last = end == path.size();
    std::string candidate = mapped;
    candidate.append(component);
    if (component.empty() || component == "." || component == ".." || Exists(candidate)) {
      mapped = std::move(candidate);
    } else {
      std::string found = cache.FindFolded(mapped, component);
      if (found.empty()) {
        // Nothing below a missing component can exist: keep the rest as written.
        mapped.append(path, start, std::string::npos);
        return mapped;
      }
      mapped += found;
    }
    if (last) break;
    mapped += '/';
    start = end + 1;
  }
  return mapped;
}

std::string RealFileSystem::Map(std::string_view path) {
  folded_.ForgetChecked();  // a new operation
  return MapPath(path, folded_);
}

// A file made only when it does not exist yet is almost always missing, and
// a missing name is looked up in its folder's listing anyway: the listing is
// asked first, without a status query of the name as written. Only when the
// listing holds the name in other letter case (an exact spelling wins, and
// the listing gives the first in byte order) or the folder cannot be listed
// as written does the whole mapping decide.
std::string RealFileSystem::MapNew(std::string_view path) {
  folded_.ForgetChecked();  // a new operation
  std::string native(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  const size_t cut = native.rfind('/');
  const std::string_view name =
      std::string_view(native).substr(cut == std::string::npos ? 0 : cut + 1);
  if (cut != 0 && !name.empty() && name != "." && name != "..") {
    const std::string directory =
        cut == std::string::npos ? std::string() : native.substr(0, cut + 1);
    bool listed = false;
    const std::string found = folded_.FindFolded(directory, name, &listed);
    if (listed && (found.empty() || found == name)) return native;
  }
  return MapPath(path, folded_);
}

template <typename Attempt>
bool RealFileSystem::WrittenThenMapped(std::string_view path, std::string* native,
                                       Attempt attempt) {
  native->assign(path);
  std::replace(native->begin(), native->end(), '\\', '/');
  if (!native->empty()) {
    if (attempt(*native)) return true;
    if (errno != ENOENT && errno != ENOTDIR) return false;
  }
  std::string mapped = Map(path);
  if (mapped == *native) return false;  // nothing else to try
  *native = std::move(mapped);
  return attempt(*native);
}

template <typename Change>
FileResult RealFileSystem::Tracked(const std::string& added, const std::string& removed,
                             Change change) {
  const auto [addedDirectory, addedName] = SplitNativePath(added);
  const auto [removedDirectory, removedName] = SplitNativePath(removed);
  const bool oneDirectory = added.empty() || removed.empty() || addedDirectory == removedDirectory;
  const bool addedCurrent = !added.empty() && folded_.BeforeChange(addedDirectory);
  const bool removedCurrent = !removed.empty() && (oneDirectory && !added.empty()
                                                       ? addedCurrent
                                                       : folded_.BeforeChange(removedDirectory));
  const FileResult result = change();
  if (!result) return result;
  if (oneDirectory) {
    folded_.AfterChange(added.empty() ? removedDirectory : addedDirectory,
                        added.empty() ? removedCurrent : addedCurrent, addedName, removedName);
  } else {
    folded_.AfterChange(removedDirectory, removedCurrent, {}, removedName);
    folded_.AfterChange(addedDirectory, addedCurrent, addedName, {});
  }
  return result;
}

std::unique_ptr<ByteSource> RealFileSystem::OpenForReading(std::string_view path,
                                                           bool denyWriters) {
  std::string native;
  int fd = -1;
  if (!WrittenThenMapped(path, &native, [&fd](const std::string& tried) {
        fd = open(tried.c_str(), O_RDONLY | O_CLOEXEC);
        return fd >= 0;
      })) {
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
      (denyWriters && flock(fd, LOCK_SH | LOCK_NB) != 0)) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<FdSource>(fd, S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1);
}

std::unique_ptr<ByteSink> RealFileSystem::OpenForWriting(std::string_view path, WriteMode mode) {
  const std::string native = mode == WriteMode::kExclusive ? MapNew(path) : Map(path);
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  switch (mode) {
    case WriteMode::kTruncate: flags |= O_TRUNC; break;
    case WriteMode::kAppend: flags |= O_APPEND; break;
    case WriteMode::kExclusive: flags |= O_EXCL; break;
    case WriteMode::kUpdate: flags &= ~O_CREAT; break;
  }
  int fd = -1;
  const auto openFile = [&] {
    fd = open(native.c_str(), flags, 0666);
    return fd >= 0 ? FileResult::Ok() : FileResult::Failed(errno);
  };
  // A failed open is seen in `fd`; the result adds nothing.
  (void)((flags & O_CREAT) ? Tracked(native, {}, openFile) : openFile());
  if (fd < 0) return nullptr;
  return std::make_unique<FdSink>(fd);
}

FileResult RealFileSystem::QueryFileStatus(std::string_view path, FileStatus* status) {
  const std::string native = Map(path);
  if (native.empty()) return FileResult::Failed(ENOENT);
  bool regular = false;
  LocalTimes times;
  return StatPath(AT_FDCWD, native.c_str(), status, &regular, times);
}

FileResult RealFileSystem::IdentifyObject(std::string_view path, ObjectIdentity* identity) {
  const std::string native = Map(path);
  if (native.empty()) return FileResult::Failed(ENOENT);
  struct statx sx;
  if (statx(AT_FDCWD, native.c_str(), AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_INO, &sx) != 0) {
    return FileResult::Failed(errno);
  }
  identity->key = std::to_string(sx.stx_dev_major) + ":" + std::to_string(sx.stx_dev_minor) +
                  ":" + std::to_string(sx.stx_ino);
  identity->regularFile = S_ISREG(sx.stx_mode);
  identity->folder = S_ISDIR(sx.stx_mode);
  return FileResult::Ok();
}

bool RealFileSystem::ScanDirectory(std::string_view directory, std::vector<DirEntry>* entries) {
  entries->clear();
  std::string native;
  DIR* dir = nullptr;
  if (directory.empty()) {
    dir = opendir(".");  // the current folder, as Map("") names it
  } else {
    (void)WrittenThenMapped(directory, &native, [&dir](const std::string& tried) {
      dir = opendir(tried.empty() ? "." : tried.c_str());
      return dir != nullptr;
    });
  }
  if (!dir) return false;
  const int dirfd = ::dirfd(dir);
  LocalTimes times;
  while (const dirent* found = readdir(dir)) {
    if (found->d_name[0] == '.') continue;  // hidden files, "." and ".."
    DirEntry entry;
    bool regular = false;
    if (!StatPath(dirfd, found->d_name, &entry, &regular, times) || !regular) continue;
    entry.name = found->d_name;
    entry.nameLength = static_cast<uint8_t>(std::min<size_t>(entry.name.size(), 255));
    entries->push_back(std::move(entry));
  }
  closedir(dir);
  std::sort(entries->begin(), entries->end(), [](const DirEntry& a, const DirEntry& b) {
    const int order = CompareText(a.name, b.name);
    return order != 0 ? order < 0 : a.name < b.name;
  });
  return !entries->empty();
}

std::string RealFileSystem::ExistingName(std::string_view path) {
  const std::string native = Map(path);
  if (!Exists(native)) return std::string(path);
  const size_t textCut = path.find_last_of("\\/");
  const size_t nativeCut = native.rfind('/');
  std::string result(path.substr(0, textCut == std::string_view::npos ? 0 : textCut + 1));
  result.append(native, nativeCut == std::string::npos ? 0 : nativeCut + 1, std::string::npos);
  return result;
}

FileResult RealFileSystem::Remove(std::string_view path) {
  const std::string native = Map(path);
  return Tracked({}, native, [&] { return Call(unlink(native.c_str())); });
}

FileResult RealFileSystem::Rename(std::string_view from, std::string_view to) {
  // The target is mapped first: a name it shares in other letter case is
  // replaced, never joined by a second one. The source is then tried as
  // written (a file this run made, such as a list under its temporary name,
  // is there as written) and mapped only when it is missing as written.
  const std::string target = Map(to);
  std::string source(from);
  std::replace(source.begin(), source.end(), '\\', '/');
  if (!source.empty()) {
    const FileResult renamed =
        Tracked(target, source, [&] { return Call(rename(source.c_str(), target.c_str())); });
    if (renamed || !renamed.missing()) return renamed;
  }
  std::string mapped = Map(from);
  if (mapped == source) return FileResult::Failed(ENOENT);
  source = std::move(mapped);
  return Tracked(target, source, [&] { return Call(rename(source.c_str(), target.c_str())); });
}

FileResult RealFileSystem::RenameNew(std::string_view from, std::string_view to) {
  const std::string source = Map(from);
  const std::string target = Map(to);
  return Tracked(target, source, [&] {
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      return FileResult::Ok();
    }
    if (errno != EINVAL && errno != ENOSYS) return FileResult::Failed(errno);
    // File systems without the no-replace rename: a hard link fails on an
    // existing target just the same.
    if (link(source.c_str(), target.c_str()) != 0) return FileResult::Failed(errno);
    // The source name stays as a second name of the moved file if this fails;
    // nothing is lost.
    (void)unlink(source.c_str());
    return FileResult::Ok();
  });
}

FileResult RealFileSystem::LinkNew(std::string_view from, std::string_view to) {
  const std::string source = Map(from);
  const std::string target = Map(to);
  return Tracked(target, {}, [&] { return Call(link(source.c_str(), target.c_str())); });
}

FileResult RealFileSystem::CopyFile(std::string_view from, std::string_view to) {
  const int in = open(Map(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return FileResult::Failed(errno);
  FdSource source(in, -1);  // closes the file on every way out
  struct stat st;
  if (fstat(in, &st) != 0) return FileResult::Failed(errno);
  if (!S_ISREG(st.st_mode)) return FileResult::Failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  const std::string target = Map(to);
  // Deviation: a copy takes the rwx bits only, never set-user-ID or set-group-ID (safety).
  // Only the read, write and execute bits travel: a set-user-ID bit must not
  // reappear on a copy that now belongs to whoever runs Tessaron.
  const mode_t permissions = st.st_mode & 0777;
  int out = -1;
  const FileResult created = Tracked(target, {}, [&] {
    out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
    return out >= 0 ? FileResult::Ok() : FileResult::Failed(errno);
  });
  if (!created) return created;
  FdSink sink(out);
  FileResult result;
  std::vector<char> buffer(64 * 1024);
  while (result) {
    const long got = source.Read(buffer.data(), buffer.size());
    if (got < 0) result = FileResult::Failed(errno);
    if (got <= 0) break;
    result = sink.Write(buffer.data(), static_cast<size_t>(got));
  }
  if (result) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (futimens(out, times) != 0 || fchmod(out, permissions) != 0) {
      result = FileResult::Failed(errno);
    } else {
      result = sink.Sync();
    }
  }
  const FileResult closed = sink.Close();
  if (result && !closed) result = closed;
  if (!result) {
    // The cut copy goes; if even that fails, the copy's own failure is what the
    // caller must hear.
    (void)Tracked({}, target, [&] { return Call(unlink(target.c_str())); });
  }
  return result;
}

}  // namespace tessaron
