// The description pool as the F and S commands of the mail robot see it, read
// once per scan of a MailScan section and then searched in memory. The robot's
// own commands never change the pool, so every search answers exactly as a
// reading of the pool file from its start would.
#ifndef TESSARON_MAIL_POOL_CACHE_H_
#define TESSARON_MAIL_POOL_CACHE_H_

#include <cstddef>
#include <string>
#include <string_view>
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

  // Every line followed by "\n" (which no line contains), for searching all
  // lines at once, and the index of the line that holds a position of it.
  std::string_view text() const { return text_; }
  // The same text with A to Z folded to a to z (the shared compare's folding),
  // so that a search folds only its own text and then compares bytes.
  std::string_view folded() const { return folded_; }
  size_t offset(size_t index) const { return starts_[index]; }
  size_t LineAt(size_t offset, size_t firstCandidate) const;

 private:
  bool loaded_ = false;
  bool opened_ = false;
  std::string path_;
  std::string text_;
  std::string folded_;
  std::vector<size_t> starts_;
};

}  // namespace tessaron

#endif  // TESSARON_MAIL_POOL_CACHE_H_
