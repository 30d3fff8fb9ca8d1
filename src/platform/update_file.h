// A file opened for reading and writing at any offset, with the record lock
// that FidoNet programs take on byte 0 of a Squish data file.
//
// The lock is a POSIX record lock (fcntl), not flock: on Linux the two kinds do
// not see each other, and the other programs use record locks. Record locks
// belong to the process and are dropped when any descriptor of the file in the
// process is closed, so whoever holds one keeps a single UpdateFile per file.
#ifndef TESSARON_PLATFORM_UPDATE_FILE_H_
#define TESSARON_PLATFORM_UPDATE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tessaron {

class UpdateFile {
 public:
  virtual ~UpdateFile() = default;
  // Reads up to `size` bytes at `offset`; the count read (short at the end of
  // the file), -1 on an error.
  virtual long ReadAt(uint64_t offset, char* buffer, size_t size) = 0;
  // Writes all `size` bytes at `offset`; false when that failed.
  virtual bool WriteAt(uint64_t offset, const char* data, size_t size) = 0;
  // The file's size in bytes; false when it cannot be told.
  virtual bool Size(uint64_t* size) = 0;
  // Flushes the file's data to the disk (fsync).
  virtual bool Sync() = 0;
  // Tries once to take an exclusive record lock on byte 0; false when another
  // process holds a conflicting lock.
  virtual bool TryLockFirstByte() = 0;
  virtual void UnlockFirstByte() = 0;
};

// Opens an existing native path for reading and writing; null when it cannot.
std::unique_ptr<UpdateFile> OpenNativeUpdateFile(const std::string& nativePath);

}  // namespace tessaron

#endif  // TESSARON_PLATFORM_UPDATE_FILE_H_
