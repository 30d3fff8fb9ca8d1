/*
 * Provides line-based text reading and writing over the FileSystem's byte streams. TextReader
 * pulls 64 KiB chunks from its source, turns CR LF into LF while keeping lone CRs, and drops a
 * Ctrl-Z only when it is the file's last byte. It then hands out lines in pieces of at most a
 * caller's limit, with pos_ marking how much of cooked_ has been handed out. TextWriter turns each
 * LF into CR LF and buffers output before writing it to its sink. ok_ remembers any failure until
 * Close, which the destructor also calls. When a path cannot be opened, the opening functions
 * return a reader or writer without a source or sink, whose calls fail or do nothing.
 */
#include "platform/text_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tessaron {

namespace {
constexpr size_t kChunk = 64 * 1024;
constexpr char kCtrlZ = 0x1A;
}  // namespace

TextReader::TextReader(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

// Reads the next raw chunk and appends it, cooked, to what is left unread.
// A CR or Ctrl-Z at the end of a chunk is held back until the following byte
// (or the end of the file) shows what it is.
bool TextReader::Fill() {
  if (eof_ || !source_) return false;
  // The part already handed out is dropped first, so cooked_ holds only unread text plus one new
  // chunk.
  cooked_.erase(0, pos_);
  pos_ = 0;
  raw_.resize(kChunk);
  while (true) {
    const long got = source_->Read(raw_.data(), raw_.size());
    if (got < 0) error_ = true;
    if (got <= 0) {
      eof_ = true;
      if (held_ == '\r') cooked_.push_back('\r');  // a lone CR at the end stays text
      held_ = 0;                                   // a last Ctrl-Z is dropped
      return !cooked_.empty();
    }
    const size_t before = cooked_.size();
    for (long i = 0; i < got; ++i) {
      const char c = raw_[static_cast<size_t>(i)];
      if (held_ == '\r') {
        held_ = 0;
        if (c == '\n') {
          cooked_.push_back('\n');
          continue;
        }
        cooked_.push_back('\r');
      } else if (held_ == kCtrlZ) {
        held_ = 0;
        cooked_.push_back(kCtrlZ);
      }
      if (c == '\r' || c == kCtrlZ) {
        held_ = c;
      } else {
        cooked_.push_back(c);
      }
    }
    // Another chunk is read when this one added nothing, for example a chunk holding a single CR,
    // which is only held back.
    if (cooked_.size() > before) return true;
  }
}

bool TextReader::ReadLine(size_t limit, std::string* piece) {
  if (!source_ || limit == 0) {
    piece->clear();
    return false;
  }
  // A piece whose text is all NUL bytes, without a line end, holds nothing at
  // all: it is dropped, so that a piece handed out is never empty.
  do {
    piece->clear();
    bool ended = false;
    // Appends up to and including the next LF, or up to the limit. A line longer than the limit
    // comes out in several pieces, and only the last one ends in LF.
    while (!ended && piece->size() < limit) {
      if (pos_ >= cooked_.size() && !Fill()) break;
      const size_t want = std::min(limit - piece->size(), cooked_.size() - pos_);
      const char* start = cooked_.data() + pos_;
      const void* nl = std::memchr(start, '\n', want);
      const size_t take = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) + 1 : want;
      piece->append(start, take);
      pos_ += take;
      ended = nl != nullptr;
    }
    if (piece->empty()) return false;
    // Everything after the first NUL is dropped, but the LF is kept: "ab\0cd\n" becomes "ab\n". A
    // piece that becomes empty makes the loop read the next one.
    const size_t nul = piece->find('\0');
    if (nul != std::string::npos) {
      const bool had_end = piece->back() == '\n';
      piece->resize(nul);
      if (had_end) piece->push_back('\n');
    }
  } while (piece->empty());
  return true;
}

// Without a sink the writer starts out failed.
TextWriter::TextWriter(std::unique_ptr<ByteSink> sink)
    : sink_(std::move(sink)), ok_(sink_ != nullptr) {}

// The moved-from writer is left without a sink, so its destructor closes nothing.
TextWriter::TextWriter(TextWriter&& other) noexcept
    : sink_(std::move(other.sink_)), buffer_(std::move(other.buffer_)), ok_(other.ok_) {
  other.buffer_.clear();
  other.ok_ = false;
}

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  if (this != &other) {
    // The current sink is flushed and closed before the other's is taken over.
    if (sink_) Close();
    sink_ = std::move(other.sink_);
    buffer_ = std::move(other.buffer_);
    ok_ = other.ok_;
    other.buffer_.clear();
    other.ok_ = false;
  }
  return *this;
}

TextWriter::~TextWriter() {
  if (sink_) Close();
}

void TextWriter::Write(std::string_view text) {
  if (!sink_) return;
  size_t start = 0;
  while (start < text.size()) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      buffer_.append(text.substr(start));
      break;
    }
    buffer_.append(text.substr(start, nl - start));
    buffer_.append("\r\n");
    start = nl + 1;
  }
  // Text is written only once the buffer reaches 64 KiB; smaller amounts wait for Flush, Sync or
  // Close.
  if (buffer_.size() >= kChunk) Flush();
}

void TextWriter::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // A first call measures the text on a copy of the arguments, because a va_list is consumed by
  // use. Empty output or a format error writes nothing.
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed > 0) {
    std::string text(static_cast<size_t>(needed), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    Write(text);
  }
  va_end(args);
}

bool TextWriter::Flush() {
  if (!sink_) return false;
  if (!buffer_.empty()) {
    // A failed write clears ok_ for good; the buffer is discarded either way.
    if (!sink_->Write(buffer_.data(), buffer_.size())) ok_ = false;
    buffer_.clear();
  }
  return ok_;
}

bool TextWriter::Sync() {
  if (!Flush()) return false;
  if (!sink_->Sync()) ok_ = false;
  return ok_;
}

bool TextWriter::Close() {
  // After Close, the result recorded at closing is returned again.
  if (!sink_) return ok_;
  Flush();
  if (!sink_->Close()) ok_ = false;
  sink_.reset();
  return ok_;
}

TextReader OpenTextFile(FileSystem& files, std::string_view path) {
  auto source = files.OpenForReading(path);
  if (!source) return TextReader();
  return TextReader(std::move(source));
}

TextWriter CreateTextFile(FileSystem& files, std::string_view path, WriteMode mode) {
  auto sink = files.OpenForWriting(path, mode);
  if (!sink) return TextWriter();
  return TextWriter(std::move(sink));
}

}  // namespace tessaron
