// Writing and reading the fields of a journal record: numbers little-endian,
// texts with their size before them. A reader never reads past the record:
// a field that does not fit makes it fail, and every later field reads as
// empty, so a damaged record is recognised and never read wrong.
#ifndef TESSARON_JOURNAL_RECORD_CODEC_H_
#define TESSARON_JOURNAL_RECORD_CODEC_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaron {

class RecordWriter {
 public:
  RecordWriter& Put8(uint8_t value) {
    bytes_ += static_cast<char>(value);
    return *this;
  }
  RecordWriter& Put16(uint16_t value) { return PutBytes(value, 2); }
  RecordWriter& Put32(uint32_t value) { return PutBytes(value, 4); }
  RecordWriter& Put64(uint64_t value) { return PutBytes(value, 8); }
  RecordWriter& PutText(std::string_view text) {
    Put32(static_cast<uint32_t>(text.size()));
    bytes_.append(text);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  RecordWriter& PutBytes(uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes_ += static_cast<char>((value >> (8 * i)) & 0xFF);
    return *this;
  }
  std::string bytes_;
};

class RecordReader {
 public:
  explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}
  uint8_t Get8() { return static_cast<uint8_t>(GetBytes(1)); }
  uint16_t Get16() { return static_cast<uint16_t>(GetBytes(2)); }
  uint32_t Get32() { return static_cast<uint32_t>(GetBytes(4)); }
  uint64_t Get64() { return GetBytes(8); }
  std::string GetText() {
    const uint32_t size = Get32();
    if (!ok_ || size > bytes_.size() - at_) {
      ok_ = false;
      return {};
    }
    std::string text(bytes_.substr(at_, size));
    at_ += size;
    return text;
  }
  // True when every field read so far was whole.
  bool ok() const { return ok_; }
  // True when the record is read to its end and every field was whole.
  bool done() const { return ok_ && at_ == bytes_.size(); }

 private:
  uint64_t GetBytes(size_t count) {
    if (!ok_ || count > bytes_.size() - at_) {
      ok_ = false;
      return 0;
    }
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) {
      value |= uint64_t{static_cast<unsigned char>(bytes_[at_ + i])} << (8 * i);
    }
    at_ += count;
    return value;
  }
  std::string_view bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace tessaron

#endif  // TESSARON_JOURNAL_RECORD_CODEC_H_
