// The description pool as the F and S commands of the mail robot see it, read
// once per scan of a MailScan section and then searched in memory. The robot's
// own commands never change the pool, so every search answers exactly as a
// reading of the pool file from its start would.
//
// F looks for entry lines that begin with a text. In a pool whose entry lines
// are in order (the pool update keeps them so) those lines stand together, so
// a binary search finds the first; in a pool out of order every entry line is
// looked at, as a reading does.
//
// S looks for entry lines that hold a text anywhere. The pool's folded text is
// cut into blocks of whole lines, and each block gets a signature: a bit for
// every three-character piece (trigram) it holds, hashed into a fixed set of
// bits. A block whose signature lacks a bit of one of the search text's
// trigrams cannot hold the text and is passed over; the others are searched.
// The signatures are made at the first S of the scan. Each distinct search
// text is answered once per scan: the entry lines found are kept for a
// repetition.
#ifndef TESSARON_MAIL_POOL_CACHE_H_
#define TESSARON_MAIL_POOL_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"

namespace tessaron {

class PoolCache {
 public:
  // Reads the pool at `path` unless it was read already (a different path is
  // read anew). False when the file cannot be opened; that answer is kept too.
  bool Load(FileSystem& files, std::string_view path);

  // The whole lines of the pool, in file order, without their line ends. A line
  // longer than a read piece is joined from its pieces and kept up to the room
  // of a reply.
  size_t size() const { return starts_.size(); }
  std::string_view line(size_t index) const {
    const size_t start = starts_[index];
    const size_t end = index + 1 < starts_.size() ? starts_[index + 1] - 1 : text_.size() - 1;
    return std::string_view(text_).substr(start, end - start);
  }
  // A note line (beginning with a tab or blank) belongs to the entry above it.
  bool IsNote(size_t index) const {
    const char first = text_[starts_[index]];
    return first == ' ' || first == '\t';
  }

  // True when the entry lines of the pool read are in order (F then searches by halves).
  bool entriesInOrder() const { return entriesInOrder_; }

  // The first `most` entry lines (indexes) that begin with `search` under the
  // shared compare, in pool order.
  std::vector<size_t> EntriesBeginningWith(std::string_view search, size_t most) const;
  // The first `most` entry lines (indexes) that hold `wanted` (folded: A to Z
  // as a to z, no line end in it) anywhere, in pool order.
  const std::vector<size_t>& EntriesHolding(const std::string& wanted, size_t most);

 private:
  // Where the line that holds the position `offset` of the text begins.
  size_t LineAt(size_t offset, size_t firstCandidate) const;
  void MakeSignatures();
  std::vector<size_t> FindHolding(const std::string& wanted, size_t most) const;

  bool loaded_ = false;
  bool opened_ = false;
  std::string path_;
  // Every line followed by "\n" (which no line contains), and the same text
  // with A to Z folded to a to z (the shared compare's folding), so that a
  // search folds only its own text and then compares bytes.
  std::string text_;
  std::string folded_;
  std::vector<size_t> starts_;
  std::vector<size_t> entries_;  // the entry lines, in pool order
  bool entriesInOrder_ = true;
  // The blocks of whole lines (by their first line) and their signatures.
  std::vector<size_t> blockLines_;
  std::vector<uint64_t> signatures_;
  struct Answer {
    size_t most = 0;
    std::vector<size_t> entries;
  };
  std::unordered_map<std::string, Answer> answers_;  // by search text
};

}  // namespace tessaron

#endif  // TESSARON_MAIL_POOL_CACHE_H_
