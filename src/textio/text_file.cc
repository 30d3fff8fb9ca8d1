// Reading text files: the text-mode reader, whole-file buffers and their
// pieces (the writing half is text_writer.cc).
#include "textio/text_file.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tessaron {

namespace {
constexpr size_t kChunk = 64 * 1024;
// ReadAll doubles its reads from kChunk up to this size: few calls for a large
// file, little zero-filled room for a small one.
constexpr size_t kLargestRead = 1024 * 1024;
constexpr char kCtrlZ = 0x1A;
}  // namespace

TextReader::TextReader(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

// The runs between CRs and Ctrl-Zs are moved in bulk; a CR drops
// when an LF follows it, a Ctrl-Z stays unless it is the last byte of the
// file, so both are held back when they end the chunk.
size_t TextReader::Cook(char* const data, size_t got) {
  const char* in = data + 1;
  const char* const in_end = in + got;
  char* out = data;
  if (held_ != 0) {
    // What was held back is settled by this chunk's first byte.
    if (held_ == '\r' && *in == '\n') {
      *out++ = '\n';
      ++in;
    } else {
      *out++ = held_;
    }
    held_ = 0;
  }
  // A Ctrl-Z is rare: its next position is looked up once and kept.
  const char* next_z = static_cast<const char*>(std::memchr(in, kCtrlZ, in_end - in));
  while (in < in_end) {
    if (next_z != nullptr && next_z < in) {
      next_z = static_cast<const char*>(std::memchr(in, kCtrlZ, in_end - in));
    }
    const char* next_cr = static_cast<const char*>(std::memchr(in, '\r', in_end - in));
    const char* stop = next_cr ? next_cr : in_end;
    if (next_z != nullptr && next_z < stop) stop = next_z;
    const size_t run = static_cast<size_t>(stop - in);
    if (out != in) std::memmove(out, in, run);
    out += run;
    in = stop;
    if (in == in_end) break;
    const char special = *in++;
    if (in == in_end) {
      held_ = special;  // the next chunk, or the end of the file, decides
    } else if (special == '\r' && *in == '\n') {
      *out++ = '\n';
      ++in;
    } else {
      *out++ = special;  // a lone CR, or a Ctrl-Z with more text after it
    }
  }
  return static_cast<size_t>(out - data);
}

// The same pieces as ReadLineView, copied out: one rule for both.
bool TextReader::ReadLine(size_t limit, std::string* piece) {
  std::string_view view;
  if (!ReadLineView(limit, &view)) {
    piece->clear();
    return false;
  }
  piece->assign(view);
  return true;
}

bool TextReader::FillBehind() {
  if (eof_ || !source_) return false;
  const size_t kept = end_ - pos_;
  if (bufferSize_ < kept + 1 + kChunk) {
    // A piece longer than the buffer: the buffer grows to hold it.
    const size_t size = std::max(kChunk + 1, 2 * kept + 1 + kChunk);
    auto grown = std::make_unique_for_overwrite<char[]>(size);
    if (kept > 0) std::memcpy(grown.get(), buffer_.get() + pos_, kept);
    buffer_ = std::move(grown);
    bufferSize_ = size;
  } else if (kept > 0 && pos_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + pos_, kept);
  }
  pos_ = 0;
  end_ = kept;
  while (true) {
    // Raw bytes one byte behind the cooked text, as in Fill.
    const long got = source_->Read(buffer_.get() + end_ + 1, kChunk);
    if (got < 0) error_ = true;
    if (got <= 0) {
      eof_ = true;
      if (held_ == '\r') buffer_[end_++] = '\r';  // a lone CR at the end stays text
      held_ = 0;                                  // a last Ctrl-Z is dropped
      break;
    }
    const size_t cooked = Cook(buffer_.get() + end_, static_cast<size_t>(got));
    const bool nul = std::memchr(buffer_.get() + end_, '\0', cooked) != nullptr;
    nulInBuffer_ = (nulInBuffer_ && kept > 0) || nul;
    end_ += cooked;
    if (cooked > 0) break;
  }
  return end_ > kept;
}

bool TextReader::ReadLineView(size_t limit, std::string_view* piece) {
  if (!source_ || limit == 0) return false;
  size_t scanned = 0;  // bytes from pos_ on known to hold no line end
  while (true) {
    const size_t have = end_ - pos_;
    const size_t window = std::min(limit, have);
    char* const begin = buffer_ ? buffer_.get() + pos_ : nullptr;
    const void* nl =
        window > scanned ? std::memchr(begin + scanned, '\n', window - scanned) : nullptr;
    size_t take;
    if (nl != nullptr) {
      take = static_cast<size_t>(static_cast<const char*>(nl) - begin) + 1;
    } else if (have >= limit) {
      take = limit;
    } else if (FillBehind()) {
      scanned = window;
      continue;
    } else {
      take = end_ - pos_;  // the end of the file: the rest, if any
      if (take == 0) return false;
    }
    char* const text = buffer_.get() + pos_;
    pos_ += take;
    scanned = 0;
    const void* nul = nulInBuffer_ ? std::memchr(text, '\0', take) : nullptr;
    if (nul == nullptr) {
      *piece = std::string_view(text, take);
      return true;
    }
    // A NUL ends the piece's text; the line end, if any, is kept behind it.
    const size_t length = static_cast<size_t>(static_cast<const char*>(nul) - text);
    if (text[take - 1] == '\n') {
      text[length] = '\n';
      *piece = std::string_view(text, length + 1);
      return true;
    }
    if (length > 0) {
      *piece = std::string_view(text, length);
      return true;
    }
    // Nothing before the NUL and no line end: no piece; the next one follows.
  }
}

void TextBuffer::Free::operator()(char* p) const { std::free(p); }

// A large text (the description pool runs to megabytes) goes into blocks of
// whole huge pages: touching fresh memory a 4 KB page at a time costs ten
// times the reading itself, a 2 MB page at a time next to nothing. The advice
// is only a hint; where the kernel takes no huge pages the block works as any.
constexpr size_t kHugePage = 2 * 1024 * 1024;

bool TextBuffer::Reserve(size_t more) {
  if (capacity_ - size_ >= more) return true;
  size_t capacity = std::max(capacity_ * 2, size_ + more);
  if (capacity >= kHugePage) {
    capacity = (capacity + kHugePage - 1) / kHugePage * kHugePage;
    char* block = static_cast<char*>(std::aligned_alloc(kHugePage, capacity));
    if (block == nullptr) return false;
    (void)madvise(block, capacity, MADV_HUGEPAGE);  // a hint; refusal changes nothing
    if (size_ > 0) std::memcpy(block, data_.get(), size_);
    data_.reset(block);
    capacity_ = capacity;
    return true;
  }
  char* grown = static_cast<char*>(std::realloc(data_.get(), capacity));
  if (grown == nullptr) return false;
  (void)data_.release();  // realloc has taken the old block over
  data_.reset(grown);
  capacity_ = capacity;
  return true;
}

bool TextReader::ReadAll(TextBuffer* text) {
  if (!source_) return false;
  if (pos_ < end_) {
    if (!text->Reserve(end_ - pos_)) {
      error_ = true;
      return false;
    }
    std::memcpy(text->data() + text->size_, buffer_.get() + pos_, end_ - pos_);
    text->size_ += end_ - pos_;
  }
  pos_ = end_ = 0;
  size_t chunk = kChunk;
  while (!eof_) {
    // The raw bytes go in one byte behind the cooked text, as in Fill; one
    // more byte stays free for a CR held back at the end.
    if (!text->Reserve(chunk + 2)) {
      error_ = true;
      break;
    }
    char* const at = text->data() + text->size_;
    const long got = source_->Read(at + 1, chunk);
    if (got < 0) error_ = true;
    if (got <= 0) {
      eof_ = true;
      if (held_ == '\r') {  // a lone CR at the end stays text
        at[0] = '\r';
        ++text->size_;
      }
      held_ = 0;  // a last Ctrl-Z is dropped
      break;
    }
    text->size_ += Cook(at, static_cast<size_t>(got));
    chunk = std::min(chunk * 2, kLargestRead);
  }
  return !error_;
}

TextReader OpenTextFile(FileSystem& files, std::string_view path) {
  auto source = files.OpenForReading(path);
  if (!source) return TextReader();
  return TextReader(std::move(source));
}

}  // namespace tessaron
