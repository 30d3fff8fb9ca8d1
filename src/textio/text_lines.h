// A whole text file read in place: its raw bytes, mapped where the system can
// (no copy, nothing cooked up front), and its lines found in them one by one.
//
// The lines are exactly those TextReader::ReadLine gives with a limit no line
// reaches, so code that reads a file in place answers as code that reads it
// through a TextReader: one Ctrl-Z as the very last byte is no text; a line
// ends at LF; a CR right before that LF is not part of the line (any other CR
// is); a NUL ends the line's text (the line end stays); a last line without a
// line end and with no text before a NUL is no line at all. Each of those
// rules only ever cuts a line short, so a line's text is always a view of the
// file's bytes.
#ifndef TESSARON_TEXTIO_TEXT_LINES_H_
#define TESSARON_TEXTIO_TEXT_LINES_H_

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tessaron {

// The bytes of one whole file, as they were when it was opened.
class WholeText {
 public:
  // Opens `path`; false when it cannot be opened. A read error keeps what
  // was read before it, as a TextReader ends there too, and is told by failed().
  bool Open(FileSystem& files, std::string_view path);
  bool is_open() const { return open_; }
  bool failed() const { return failed_; }
  // The raw bytes, without the Ctrl-Z that ends some files.
  std::string_view bytes() const { return bytes_; }

 private:
  bool open_ = false;
  bool failed_ = false;
  std::unique_ptr<ByteSource> source_;  // holds the mapping, when there is one
  std::string copy_;                    // the bytes read, where none could be mapped
  std::string_view bytes_;
};

// One line of a text in place.
struct TextLine {
  std::string_view text;  // without its line end
  bool ended = false;     // a line end followed it (the last line may have none)
  size_t start = 0;       // where the line begins in the text
  size_t next = 0;        // where the line after it begins
};

// The line that begins at `start` of `bytes` (start < bytes.size()); false
// when what is left there is no line (only a NUL and what follows it).
bool LineAt(std::string_view bytes, size_t start, TextLine* line);

// The lines of a text from its start, one after the other. Inline: a pass
// over a large file calls it for every line.
class TextLines {
 public:
  explicit TextLines(std::string_view bytes) : bytes_(bytes) {}

  bool Next(TextLine* line) {
    while (pos_ < bytes_.size()) {
      if (nextNul_ == kUnknown || nextNul_ < pos_) {
        const void* nul = std::memchr(bytes_.data() + pos_, '\0', bytes_.size() - pos_);
        nextNul_ = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes_.data())
                       : bytes_.size();
      }
      const char* const begin = bytes_.data() + pos_;
      const size_t left = bytes_.size() - pos_;
      const void* lf = std::memchr(begin, '\n', left);
      size_t length = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : left;
      line->start = pos_;
      line->ended = lf != nullptr;
      pos_ += length + (lf ? 1 : 0);
      line->next = pos_;
      if (lf && length > 0 && begin[length - 1] == '\r') --length;
      // A NUL ends the text; with nothing before it and no line end there is no line.
      if (nextNul_ < line->start + length) length = nextNul_ - line->start;
      line->text = std::string_view(begin, length);
      if (length > 0 || line->ended) return true;
    }
    return false;
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
  // The first NUL at or after pos_ (or the text's end), looked up once for
  // many lines: NULs are rare, and a line before it needs no look of its own.
  // Not looked up yet while it is kUnknown.
  static constexpr size_t kUnknown = static_cast<size_t>(-1);
  size_t nextNul_ = kUnknown;
};

}  // namespace tessaron

#endif  // TESSARON_TEXTIO_TEXT_LINES_H_
