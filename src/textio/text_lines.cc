/*
 * Opens a whole file as one view of its bytes, mapped where the source allows and otherwise read
 * in 64 KiB pieces into an owned copy, and cuts one line out of such bytes at a given offset.
 */
#include "textio/text_lines.h"

#include <cstring>

namespace tessaron {

namespace {
constexpr char kCtrlZ = 0x1A;
constexpr size_t kPiece = 64 * 1024;
}  // namespace

bool WholeText::Open(FileSystem& files, std::string_view path) {
  open_ = false;
  failed_ = false;
  copy_.clear();
  bytes_ = {};
  source_ = files.OpenForReading(path);
  if (!source_) return false;
  // When mapping fails, bytes_ ends up viewing copy_, so copy_ must not change while that view is
  // in use.
  if (!source_->MapWhole(&bytes_)) {
    // A file system that maps nothing (a test double, a pipe): read it all.
    size_t size = 0;
    while (true) {
      copy_.resize(size + kPiece);
      const long got = source_->Read(copy_.data() + size, kPiece);
      if (got < 0) failed_ = true;  // a read error ends the text there
      if (got <= 0) break;
      size += static_cast<size_t>(got);
    }
    copy_.resize(size);
    bytes_ = copy_;
  }
  // Only one Ctrl-Z is dropped: bytes that end in two keep one of them.
  if (!bytes_.empty() && bytes_.back() == kCtrlZ) bytes_.remove_suffix(1);
  open_ = true;
  return true;
}

bool LineAt(std::string_view bytes, size_t start, TextLine* line) {
  const char* const begin = bytes.data() + start;
  const size_t left = bytes.size() - start;
  const void* lf = std::memchr(begin, '\n', left);
  size_t length = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : left;
  line->start = start;
  line->ended = lf != nullptr;
  line->next = start + length + (lf ? 1 : 0);
  // For example, "ab\r\n" at start 0 gives the text "ab" with next at 4.
  if (lf && length > 0 && begin[length - 1] == '\r') --length;
  if (const void* nul = std::memchr(begin, '\0', length)) {
    length = static_cast<size_t>(static_cast<const char*>(nul) - begin);
  }
  line->text = std::string_view(begin, length);
  return length > 0 || line->ended;
}

}  // namespace tessaron
