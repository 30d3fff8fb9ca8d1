#include "mail/pool_cache.h"

#include <algorithm>

#include "base/compare.h"
#include "mail/reply_text.h"
#include "textio/text_file.h"

namespace tessaron {

namespace {

// The pool is read in pieces of this size, like the board's own tools do.
constexpr size_t kPoolPiece = 2046;

// Reads one whole line of the pool, without its line end. A line longer than a
// piece is joined from its pieces (and kept up to the room of a reply, which
// could not take more), so that its rest is never taken for a line of its own.
bool ReadPoolLine(TextReader& reader, std::string* line, std::string* piece) {
  line->clear();
  bool any = false;
  while (reader.ReadLine(kPoolPiece, piece)) {
    any = true;
    const bool ended = piece->back() == '\n';
    if (ended) piece->pop_back();
    if (line->size() < kReplyRoom) line->append(*piece, 0, kReplyRoom - line->size());
    if (ended) break;
  }
  return any;
}

}  // namespace

bool PoolCache::Load(FileSystem& files, std::string_view path) {
  if (loaded_ && path_ == path) return opened_;
  loaded_ = true;
  path_ = path;
  text_.clear();
  folded_.clear();
  starts_.clear();
  TextReader pool = OpenTextFile(files, path);
  opened_ = pool.is_open();
  if (!opened_) return false;
  // A read error ends the pool where it happened, as it ended a reading of the
  // file for one search.
  std::string line, piece;
  while (ReadPoolLine(pool, &line, &piece)) {
    starts_.push_back(text_.size());
    text_.append(line);
    text_.push_back('\n');
  }
  folded_ = FoldedText(text_);
  return true;
}

size_t PoolCache::LineAt(size_t offset, size_t firstCandidate) const {
  const auto after =
      std::upper_bound(starts_.begin() + static_cast<long>(firstCandidate), starts_.end(), offset);
  return static_cast<size_t>(after - starts_.begin()) - 1;
}

}  // namespace tessaron
