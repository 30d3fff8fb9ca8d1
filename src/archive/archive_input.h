// The file an archive is read from, as libarchive's callbacks see it: read
// through the FileSystem's ByteSource, never by a path behind its back, and
// the bytes read held to a bound. Only src/archive uses it.
//
// libarchive seeks often (to the end to learn the size, back to the start, to
// an index, from entry to entry); where the source can seek, the position is
// kept here and the file is moved only when a read needs it, and the piece
// read last (all of a small archive) is served again from memory.
#ifndef TESSARON_ARCHIVE_ARCHIVE_INPUT_H_
#define TESSARON_ARCHIVE_ARCHIVE_INPUT_H_

#include <archive.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/file_system.h"

namespace tessaron {

struct ArchiveInput {
  ArchiveInput();

  std::unique_ptr<ByteSource> file;
  bool seekable = false;
  int64_t position = 0;      // where libarchive reads next
  int64_t filePosition = 0;  // where the ByteSource stands
  int64_t size = -1;         // the file's size, once known
  uint64_t read = 0;         // bytes read from the file
  uint64_t maxRead = 0;
  bool overRead = false;     // a read was refused by the bound
  size_t nextPiece;
  char* piece;  // the run's read buffer
  // The bytes of the file the piece holds.
  int64_t pieceStart = 0;
  int64_t pieceEnd = 0;
};

// Sets `a`'s callbacks to read through `input` (seeking where it can).
void ReadThrough(struct archive* a, ArchiveInput* input);

}  // namespace tessaron

#endif  // TESSARON_ARCHIVE_ARCHIVE_INPUT_H_
