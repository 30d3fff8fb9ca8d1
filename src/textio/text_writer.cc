// Writing text files: the buffered writer and creating a file through the
// file system (the reading half is text_file.cc).
#include "textio/text_file.h"

#include <cstdarg>
#include <string_view>

#include "base/format_text.h"

namespace tessaron {

namespace {
// The writer hands its buffer to the file once it holds this much.
constexpr size_t kChunk = 64 * 1024;
}  // namespace

TextWriter::TextWriter(std::unique_ptr<ByteSink> sink)
    : sink_(std::move(sink)), result_(sink_ ? FileResult::Ok() : kNeverOpened) {}

TextWriter::TextWriter(TextWriter&& other) noexcept
    : sink_(std::move(other.sink_)), buffer_(std::move(other.buffer_)), result_(other.result_) {
  other.buffer_.clear();
  other.result_ = kNeverOpened;
}

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  if (this != &other) {
    if (sink_) (void)Close();  // the caller dropped this file without closing it
    sink_ = std::move(other.sink_);
    buffer_ = std::move(other.buffer_);
    result_ = other.result_;
    other.buffer_.clear();
    other.result_ = kNeverOpened;
  }
  return *this;
}

TextWriter::~TextWriter() {
  if (sink_) (void)Close();  // a caller that must not lose data has closed and checked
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
  if (buffer_.size() >= kChunk) (void)Flush();  // a failure sticks until Close
}

void TextWriter::WriteLine(std::string_view line) {
  if (!sink_) return;
  buffer_.append(line);
  buffer_.append("\r\n", 2);
  if (buffer_.size() >= kChunk) (void)Flush();  // a failure sticks until Close
}

void TextWriter::WriteRaw(std::string_view bytes) {
  if (!sink_) return;
  if (buffer_.size() + bytes.size() < kChunk) {
    buffer_.append(bytes);
    return;
  }
  if (Flush()) Keep(sink_->Write(bytes.data(), bytes.size()));  // a failure sticks until Close
}

void TextWriter::Printf(const char* format, ...) {
  std::string text;
  va_list args;
  va_start(args, format);
  AppendFormatV(&text, format, args);
  va_end(args);
  Write(text);
}

void TextWriter::Keep(FileResult result) {
  if (result_ && !result) result_ = result;
}

FileResult TextWriter::Flush() {
  if (!sink_) return result_;
  if (!buffer_.empty()) {
    Keep(sink_->Write(buffer_.data(), buffer_.size()));
    buffer_.clear();
  }
  return result_;
}

FileResult TextWriter::Sync() {
  if (!Flush()) return result_;
  Keep(sink_->Sync());
  return result_;
}

FileResult TextWriter::Close() {
  if (!sink_) return result_;
  (void)Flush();  // its failure is kept in result_
  Keep(sink_->Close());
  sink_.reset();
  return result_;
}

TextWriter CreateTextFile(FileSystem& files, std::string_view path, WriteMode mode) {
  auto sink = files.OpenForWriting(path, mode);
  if (!sink) return TextWriter();
  return TextWriter(std::move(sink));
}

}  // namespace tessaron
