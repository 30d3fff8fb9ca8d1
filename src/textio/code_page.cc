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

}  // namespace tessaron
