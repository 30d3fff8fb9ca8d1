#include "mail/pool_cache.h"

#include <string.h>  // memmem

#include <algorithm>

#include "base/compare.h"
#include "mail/reply_text.h"
#include "textio/text_file.h"

namespace tessaron {

namespace {

// The pool is read in pieces of this size, like the board's own tools do.
constexpr size_t kPoolPiece = 2046;

// A block of the S index holds whole lines that begin within this many bytes
// of its first; its signature has kSignatureBits bits (a quarter of the
// block's size in bytes: a few thousand trigrams leave most bits clear).
constexpr size_t kBlockBytes = 4096;
constexpr unsigned kSignatureShift = 13;
constexpr size_t kSignatureBits = size_t{1} << kSignatureShift;
constexpr size_t kSignatureWords = kSignatureBits / 64;

// So many distinct search texts are answered from memory; more start over.
constexpr size_t kMostAnswers = 4096;

// The signature bit of the trigram in the low 24 bits of `trigram`.
uint32_t TrigramBit(uint32_t trigram) {
  return ((trigram & 0xFFFFFFu) * 2654435761u) >> (32 - kSignatureShift);
}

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
  entries_.clear();
  entriesInOrder_ = true;
  blockLines_.clear();
  signatures_.clear();
  answers_.clear();
  TextReader pool = OpenTextFile(files, path);
  opened_ = pool.is_open();
  if (!opened_) return false;
  // A read error ends the pool where it happened, as it ended a reading of the
  // file for one search.
  std::string text, piece;
  while (ReadPoolLine(pool, &text, &piece)) {
    const size_t index = starts_.size();
    starts_.push_back(text_.size());
    text_.append(text);
    text_.push_back('\n');
    if (IsNote(index)) continue;
    if (!entries_.empty() && CompareText(text, line(entries_.back())) < 0) entriesInOrder_ = false;
    entries_.push_back(index);
  }
  folded_ = FoldedText(text_);
  return true;
}

std::vector<size_t> PoolCache::EntriesBeginningWith(std::string_view search, size_t most) const {
  std::vector<size_t> found;
  const auto begins = [&](size_t index) { return BeginsWith(line(index), search); };
  if (!entriesInOrder_) {
    for (const size_t index : entries_) {
      if (found.size() >= most) break;
      if (begins(index)) found.push_back(index);
    }
    return found;
  }
  // In order, the entry lines that begin with the text follow each other from
  // the first that does not sort before it.
  auto entry = std::partition_point(entries_.begin(), entries_.end(), [&](size_t index) {
    return CompareTextPrefix(line(index), search, search.size()) < 0;
  });
  for (; entry != entries_.end() && found.size() < most && begins(*entry); ++entry) {
    found.push_back(*entry);
  }
  return found;
}

const std::vector<size_t>& PoolCache::EntriesHolding(const std::string& wanted, size_t most) {
  const auto known = answers_.find(wanted);
  if (known != answers_.end() && known->second.most == most) return known->second.entries;
  if (signatures_.empty()) MakeSignatures();
  if (answers_.size() >= kMostAnswers) answers_.clear();
  Answer& answer = answers_[wanted];
  answer.most = most;
  answer.entries = FindHolding(wanted, most);
  return answer.entries;
}

void PoolCache::MakeSignatures() {
  for (size_t first = 0; first < size();) {
    const size_t start = starts_[first];
    size_t after = first + 1;
    while (after < size() && starts_[after] - start < kBlockBytes) ++after;
    const size_t end = after < size() ? starts_[after] : folded_.size();
    blockLines_.push_back(first);
    signatures_.resize(signatures_.size() + kSignatureWords);
    uint64_t* const signature = &signatures_[signatures_.size() - kSignatureWords];
    uint32_t trigram = 0;
    for (size_t i = start; i < end; ++i) {
      trigram = trigram << 8 | static_cast<unsigned char>(folded_[i]);
      if (i < start + 2) continue;
      const uint32_t bit = TrigramBit(trigram);
      signature[bit >> 6] |= uint64_t{1} << (bit & 63);
    }
    first = after;
  }
}

std::vector<size_t> PoolCache::FindHolding(const std::string& wanted, size_t most) const {
  std::vector<uint32_t> bits;
  uint32_t trigram = 0;
  for (size_t i = 0; i < wanted.size(); ++i) {
    trigram = trigram << 8 | static_cast<unsigned char>(wanted[i]);
    if (i >= 2) bits.push_back(TrigramBit(trigram));
  }
  std::vector<size_t> found;
  for (size_t block = 0; block < blockLines_.size() && found.size() < most; ++block) {
    const uint64_t* const signature = &signatures_[block * kSignatureWords];
    const bool mayHold = std::all_of(bits.begin(), bits.end(), [signature](uint32_t bit) {
      return (signature[bit >> 6] >> (bit & 63)) & 1;
    });
    if (!mayHold) continue;
    const size_t lastLine = block + 1 < blockLines_.size() ? blockLines_[block + 1] : size();
    const size_t end = lastLine < size() ? starts_[lastLine] : folded_.size();
    for (size_t next = blockLines_[block]; next < lastLine && found.size() < most;) {
      const size_t from = starts_[next];
      const void* hit = memmem(folded_.data() + from, end - from, wanted.data(), wanted.size());
      if (!hit) break;
      const size_t index =
          LineAt(static_cast<size_t>(static_cast<const char*>(hit) - folded_.data()), next);
      if (!IsNote(index)) found.push_back(index);  // note lines are never entries
      next = index + 1;
    }
  }
  return found;
}

size_t PoolCache::LineAt(size_t offset, size_t firstCandidate) const {
  const auto after =
      std::upper_bound(starts_.begin() + static_cast<long>(firstCandidate), starts_.end(), offset);
  return static_cast<size_t>(after - starts_.begin()) - 1;
}

}  // namespace tessaron
