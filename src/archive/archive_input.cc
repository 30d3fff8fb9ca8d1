#include "archive/archive_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace tessaron {

namespace {

// Reads of the file for libarchive: the first one large (the few bytes a
// format is told by lie anywhere in the first 36 KB, and most archives a board
// holds are smaller), small right after a seek (an index entry, a local
// header), growing fourfold while reading on, so that passing from entry to
// entry reads little and a packed stream is still read in large pieces.
constexpr size_t kFirstPiece = 1024;
constexpr size_t kLargestPiece = 64 * 1024;

// The pieces are read into one buffer, kept for the next archive: a board
// has thousands, and a fresh buffer for each cost more than reading them.
char* PieceBuffer() {
  static thread_local const std::unique_ptr<char[]> buffer(new char[kLargestPiece]);
  return buffer.get();
}

la_ssize_t ReadPiece(struct archive* a, void* data, const void** buffer) {
  ArchiveInput& source = *static_cast<ArchiveInput*>(data);
  if (source.read >= source.maxRead) {
    source.overRead = true;
    archive_set_error(a, EFBIG, "more bytes to read than allowed");
    return -1;
  }
  if (source.seekable) {
    if (source.position >= source.pieceStart && source.position < source.pieceEnd) {
      const int64_t left = source.pieceEnd - source.position;
      *buffer = source.piece + (source.position - source.pieceStart);
      source.position = source.pieceEnd;
      return static_cast<la_ssize_t>(left);
    }
    if (source.size >= 0 && source.position >= source.size) return 0;  // the end
    if (source.filePosition != source.position) {
      if (source.file->Seek(source.position, SEEK_SET) < 0) {
        archive_set_error(a, EIO, "seek error");
        return -1;
      }
      source.filePosition = source.position;
    }
  }
  const size_t want =
      static_cast<size_t>(std::min<uint64_t>(source.nextPiece, source.maxRead - source.read));
  const long got = source.file->Read(source.piece, want);
  if (got < 0) {
    archive_set_error(a, EIO, "read error");
    return -1;
  }
  source.read += static_cast<uint64_t>(got);
  if (got > 0) {  // the end read nothing into the piece: it still holds the last bytes
    source.pieceStart = source.position;
    source.pieceEnd = source.position + got;
  }
  source.position += got;
  source.filePosition += got;
  source.nextPiece = std::min(source.nextPiece * 4, kLargestPiece);
  *buffer = source.piece;
  return got;
}

la_int64_t SeekTo(struct archive*, void* data, la_int64_t offset, int whence) {
  ArchiveInput& source = *static_cast<ArchiveInput*>(data);
  int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = source.position;
  } else if (whence == SEEK_END) {
    if (source.size < 0) {
      source.size = source.file->Seek(0, SEEK_END);
      if (source.size < 0) return ARCHIVE_FATAL;
      source.filePosition = source.size;
    }
    base = source.size;
  } else if (whence != SEEK_SET) {
    return ARCHIVE_FATAL;
  }
  if (offset < -base) return ARCHIVE_FATAL;
  if (base + offset != source.position) source.nextPiece = kFirstPiece;
  source.position = base + offset;
  return source.position;
}

// Passing over bytes by seeking costs nothing; without a seek libarchive reads
// them (and counts them against the bound).
la_int64_t SkipOver(struct archive*, void* data, la_int64_t request) {
  ArchiveInput& source = *static_cast<ArchiveInput*>(data);
  if (!source.seekable || request <= 0) return 0;
  source.nextPiece = kFirstPiece;
  source.position += request;
  return request;
}

}  // namespace

ArchiveInput::ArchiveInput() : nextPiece(kLargestPiece), piece(PieceBuffer()) {}

void ReadThrough(struct archive* a, ArchiveInput* input) {
  archive_read_set_read_callback(a, ReadPiece);
  if (input->seekable) archive_read_set_seek_callback(a, SeekTo);
  archive_read_set_skip_callback(a, SkipOver);
  archive_read_set_callback_data(a, input);
}

}  // namespace tessaron
