// Text files the way board software reads and writes them.
//
// Reading emulates the text mode of the board's original platform: a line ends
// at LF, a CR directly before that LF is dropped, and one Ctrl-Z as the very
// last byte of a file is ignored. Lines are handed out in pieces of a limited
// size, like fgets: the rest of a longer line comes as a piece of its own.
// Writing ends every line with CR LF, the convention of the boards and tools
// that read these files. textio/text_lines.h reads a whole file in place by
// the same rules.
#ifndef TESSARON_TEXTIO_TEXT_FILE_H_
#define TESSARON_TEXTIO_TEXT_FILE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/printf_format.h"
#include "platform/file_system.h"

namespace tessaron {

// A whole text file in memory, as TextReader::ReadAll leaves it. It grows by
// realloc, which moves no bytes for a large block, and is never zero-filled.
class TextBuffer {
 public:
  char* data() { return data_.get(); }
  size_t size() const { return size_; }
  std::string_view view() const { return std::string_view(data_.get(), size_); }

 private:
  friend class TextReader;
  struct Free {
    void operator()(char* p) const;
  };
  // Makes room for `more` bytes behind size_; false when memory runs out.
  bool Reserve(size_t more);

  std::unique_ptr<char, Free> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

class TextReader {
 public:
  TextReader() = default;
  explicit TextReader(std::unique_ptr<ByteSource> source);

  bool is_open() const { return source_ != nullptr; }

  // Reads the next piece of a line into `piece`: the characters up to and
  // including the line end ("\n"), but at most `limit` characters (the limit
  // counts the line end, as fgets with a buffer of limit + 1 does). A NUL byte
  // ends the piece's text: what follows it in the piece is dropped, the line end
  // kept; a piece left with no text and no line end is skipped, so a piece is
  // never empty. Returns false at the end of the file or on a read error.
  bool ReadLine(size_t limit, std::string* piece);

  // The same piece as ReadLine, as a view into the reader's buffer: no copy
  // and no allocation per line, and the buffer stays small (it grows only for
  // a piece longer than itself). The view is valid until the next call; where
  // a NUL ends the text of a piece with a line end, the line end is written
  // over the NUL in the buffer.
  bool ReadLineView(size_t limit, std::string_view* piece);

  // Appends everything not read yet to `text`, cooked as ReadLine cooks it
  // (line ends as "\n"; NUL bytes stay). The file
  // is read in large reads straight into `text`, with no copy per line. False
  // after a read error; what was read before it is kept.
  bool ReadAll(TextBuffer* text);

  // True when a read error ended the reading early.
  bool failed() const { return error_; }

 private:
  // Moves the unread text to the front of the buffer and cooks more behind
  // it; false when nothing more came.
  bool FillBehind();
  // Cooks the `got` raw bytes at data[1] in place into data[0, n); returns n.
  size_t Cook(char* data, size_t got);

  std::unique_ptr<ByteSource> source_;
  // One buffer for reading and cooking: a chunk is read in behind a spare
  // byte and cooked in place (cooking never lengthens the text by more than a
  // held-back byte), so [0, end_) is cooked text and pos_ the next unread byte.
  // Not zero-filled: a board opens a thousand small catalogs, and clearing
  // 64 KB for each cost more than reading them.
  std::unique_ptr<char[]> buffer_;
  size_t bufferSize_ = 0;
  bool nulInBuffer_ = false;  // a NUL may be in the cooked text
  size_t pos_ = 0;
  size_t end_ = 0;
  char held_ = 0;  // a CR or Ctrl-Z held back until the next byte is known
  bool eof_ = false;
  bool error_ = false;
};

class TextWriter {
 public:
  TextWriter() = default;
  explicit TextWriter(std::unique_ptr<ByteSink> sink);
  TextWriter(TextWriter&& other) noexcept;
  // Closes the file this writer held first, so its buffered text is not lost.
  TextWriter& operator=(TextWriter&& other) noexcept;
  ~TextWriter();

  bool is_open() const { return sink_ != nullptr; }

  // Writes text; every "\n" becomes CR LF on disk.
  void Write(std::string_view text);
  // Writes one line and its line end. `line` holds no "\n": it is copied as
  // it is, without the search for line ends that Write makes.
  void WriteLine(std::string_view line);
  void Printf(const char* format, ...) TESSARON_PRINTF_FORMAT(2, 3);
  // Writes bytes exactly as they are, line ends included (CR LF already):
  // lines copied unchanged from another file. A large run goes to the file in
  // one write, behind what is buffered.
  void WriteRaw(std::string_view bytes);

  // Hands the buffered text to the file. The first failure of any write
  // sticks: every later answer, Close's included, reports it.
  FileResult Flush();
  // Flushes and makes the data durable (fsync).
  FileResult Sync();
  // Flushes and closes. A failure when any write since the open, or the close,
  // failed, or when the file was never opened (EBADF): the file is then not to
  // be trusted. Closing again gives the same answer.
  FileResult Close();

  bool ok() const { return result_; }

 private:
  // A writer that never opened a file has written nothing.
  static constexpr FileResult kNeverOpened{EBADF};
  void Keep(FileResult result);

  std::unique_ptr<ByteSink> sink_;
  std::string buffer_;
  FileResult result_ = kNeverOpened;
};

// Opens a text file for reading through the file system; the reader is not open
// (is_open() false) when the file cannot be opened.
TextReader OpenTextFile(FileSystem& files, std::string_view path);

// Creates or appends to a text file; the writer is not open on failure.
TextWriter CreateTextFile(FileSystem& files, std::string_view path,
                          WriteMode mode = WriteMode::kTruncate);

}  // namespace tessaron

#endif  // TESSARON_TEXTIO_TEXT_FILE_H_
