/*
 * Implements UpdateFile on a POSIX descriptor. OpenNativeUpdateFile opens an existing path for
 * reading and writing, rejects anything that is not a regular file, and gives the descriptor to
 * FdUpdateFile, which closes it when destroyed. Reads and writes use explicit offsets, so calls
 * share no file position, and both retry after EINTR and after short transfers.
 */
#include "platform/update_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tessaron {

namespace {

class FdUpdateFile : public UpdateFile {
 public:
  explicit FdUpdateFile(int fd) : fd_(fd) {}
  ~FdUpdateFile() override { close(fd_); }

  long ReadAt(uint64_t offset, char* buffer, size_t size) override {
    size_t done = 0;
    while (done < size) {
      // Reads until the size is met or the end of the file is reached. An error after a partial
      // read returns -1 and loses the count.
      const ssize_t got = pread(fd_, buffer + done, size - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return -1;
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    return static_cast<long>(done);
  }

  bool WriteAt(uint64_t offset, const char* data, size_t size) override {
    size_t done = 0;
    while (done < size) {
      const ssize_t put = pwrite(fd_, data + done, size - done, static_cast<off_t>(offset + done));
      if (put < 0 && errno == EINTR) continue;
      // A write of 0 bytes counts as failure, so the loop cannot spin forever.
      if (put <= 0) return false;
      done += static_cast<size_t>(put);
    }
    return true;
  }

  bool Size(uint64_t* size) override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return false;
    *size = static_cast<uint64_t>(st.st_size);
    return true;
  }

  bool Sync() override { return fsync(fd_) == 0; }

  bool TryLockFirstByte() override { return SetLock(F_WRLCK); }
  void UnlockFirstByte() override { SetLock(F_UNLCK); }

 private:
  bool SetLock(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    // F_SETLK does not wait: a lock held elsewhere fails at once, and only EINTR is retried.
    while (fcntl(fd_, F_SETLK, &lock) != 0) {
      if (errno != EINTR) return false;
    }
    return true;
  }

  int fd_;
};

}  // namespace

std::unique_ptr<UpdateFile> OpenNativeUpdateFile(const std::string& nativePath) {
  int fd;
  do {
    fd = open(nativePath.c_str(), O_RDWR | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat st;
  // Directories and other non-regular files are closed and rejected.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<FdUpdateFile>(fd);
}

}  // namespace tessaron
