#include "textio/code_page.h"

#include <iconv.h>

#include <cerrno>

namespace tessaron {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
// Any character of a single-byte code page fits into 4 UTF-8 bytes.
constexpr size_t kMaxGrowth = 4;

iconv_t Handle(void* handle) { return static_cast<iconv_t>(handle); }

}  // namespace

CodePageConverter::CodePageConverter(int codePage) {
  if (codePage <= 0) return;
  const std::string name = "CP" + std::to_string(codePage);
  const iconv_t handle = iconv_open("UTF-8", name.c_str());
  if (handle != reinterpret_cast<iconv_t>(-1)) handle_ = handle;
}

CodePageConverter::~CodePageConverter() {
  if (handle_) iconv_close(Handle(handle_));
}

std::string CodePageConverter::ToUtf8(std::string_view text) {
  if (!handle_) return std::string(text);
  iconv(Handle(handle_), nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
  std::string result(text.size() * kMaxGrowth + 8, '\0');
  // iconv takes non-const input pointers but does not write through them.
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* out = result.data();
  size_t outLeft = result.size();
  while (inLeft > 0) {
    if (iconv(Handle(handle_), &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {  // only a multi-byte code page could get here: make room
      const size_t used = static_cast<size_t>(out - result.data());
      result.resize(result.size() * 2);
      out = result.data() + used;
      outLeft = result.size() - used;
      continue;
    }
    // EILSEQ or EINVAL: a byte without a character; mark it and go on.
    const size_t used = static_cast<size_t>(out - result.data());
    result.resize(used);
    result += kReplacement;
    result.resize(result.size() + inLeft * kMaxGrowth + 8, '\0');
    out = result.data() + used + kReplacement.size();
    outLeft = result.size() - used - kReplacement.size();
    ++in;
    --inLeft;
  }
  result.resize(static_cast<size_t>(out - result.data()));
  return result;
}

namespace {

// How many bytes of `text` (at least 1) make the character that iconv could not
// take: a lead byte and the continuation bytes that follow it, as far as they
// are there.
size_t Utf8CharacterLength(std::string_view text) {
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  const size_t expected = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
  size_t length = 1;
  while (length < expected && length < text.size() &&
         (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
    ++length;
  }
  return lead >= 0xF5 ? 1 : length;
}

}  // namespace

Utf8ToCodePage::Utf8ToCodePage(int codePage) {
  if (codePage <= 0) return;
  const std::string name = "CP" + std::to_string(codePage);
  const iconv_t handle = iconv_open(name.c_str(), "UTF-8");
  if (handle != reinterpret_cast<iconv_t>(-1)) handle_ = handle;
}

Utf8ToCodePage::~Utf8ToCodePage() {
  if (handle_) iconv_close(Handle(handle_));
}

std::string Utf8ToCodePage::FromUtf8(std::string_view text) {
  if (!handle_) return std::string(text);
  iconv(Handle(handle_), nullptr, nullptr, nullptr, nullptr);
  // A single-byte code page never needs more bytes than the UTF-8 text has.
  std::string result(text.size() + 8, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* out = result.data();
  size_t outLeft = result.size();
  while (inLeft > 0) {
    if (iconv(Handle(handle_), &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) break;
    const size_t used = static_cast<size_t>(out - result.data());
    if (errno == E2BIG) {  // a code page of several bytes a character: make room
      result.resize(result.size() * 2 + 8);
      out = result.data() + used;
      outLeft = result.size() - used;
      continue;
    }
    // EILSEQ (no such character in the code page, or no UTF-8) or EINVAL (a
    // character cut off at the end): a "?" for it, and on behind it.
    if (outLeft == 0) {
      result.resize(result.size() + 8);
      out = result.data() + used;
      outLeft = result.size() - used;
    }
    *out++ = '?';
    --outLeft;
    const size_t skip = Utf8CharacterLength(std::string_view(in, inLeft));
    in += skip;
    inLeft -= skip;
  }
  result.resize(static_cast<size_t>(out - result.data()));
  return result;
}

}  // namespace tessaron
