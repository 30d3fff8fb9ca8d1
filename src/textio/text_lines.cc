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
  if (!bytes_.empty() && bytes_.back() == kCtrlZ) bytes_.remove_suffix(1);
  open_ = true;
  return true;
}

namespace {

// The line at `start` without a look for NULs: up to its LF, without a CR
// right before it.
void SplitLine(std::string_view bytes, size_t start, TextLine* line) {
  const char* const begin = bytes.data() + start;
  const size_t left = bytes.size() - start;
  const void* lf = std::memchr(begin, '\n', left);
  size_t length = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : left;
  line->start = start;
  line->ended = lf != nullptr;
  line->next = start + length + (lf ? 1 : 0);
  if (lf && length > 0 && begin[length - 1] == '\r') --length;
  line->text = std::string_view(begin, length);
}

// Cuts the line's text at the NUL at `nul` of the text, if it lies within the
// text; false when nothing is left that makes a line.
bool CutAtNul(size_t nul, TextLine* line) {
  if (nul < line->start + line->text.size()) line->text = line->text.substr(0, nul - line->start);
  return !line->text.empty() || line->ended;
}

}  // namespace

bool LineAt(std::string_view bytes, size_t start, TextLine* line) {
  SplitLine(bytes, start, line);
  const void* nul = std::memchr(line->text.data(), '\0', line->text.size());
  return CutAtNul(nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes.data()) : bytes.size(),
                  line);
}

bool TextLines::Next(TextLine* line) {
  while (pos_ < bytes_.size()) {
    if (nextNul_ == kUnknown || nextNul_ < pos_) {
      const void* nul = std::memchr(bytes_.data() + pos_, '\0', bytes_.size() - pos_);
      nextNul_ = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes_.data()) : bytes_.size();
    }
    SplitLine(bytes_, pos_, line);
    pos_ = line->next;
    if (CutAtNul(nextNul_, line)) return true;
  }
  return false;
}

}  // namespace tessaron
