#include "pool/list_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tessaron {

namespace {

// The bytes of `word` that lie outside 32 to 126 (the blank and printable
// ASCII), each marked by its high bit: eight bytes looked at at once.
uint64_t OddBytes(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const uint64_t low = word & (0x7F * kOnes);  // no carry crosses a byte below
  const uint64_t below32 = ~(low + (0x80 - 32) * kOnes);
  const uint64_t from127 = low + (0x80 - 127) * kOnes;
  return (word | below32 | from127) & (0x80 * kOnes);
}

// True when a byte of `text` lies outside 32 to 126.
bool HasOddByte(std::string_view text) {
  uint64_t odd = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    odd |= OddBytes(word);
  }
  if (i < text.size()) {
    uint64_t word = 0x2020202020202020u;  // blanks after the text's end
    std::memcpy(&word, text.data() + i, text.size() - i);
    odd |= OddBytes(word);
  }
  return odd != 0;
}

bool IsBlankCode(char c) { return static_cast<unsigned char>(c) <= 32; }

// The bytes of `word` that are codes of 32 or less, each marked by its high bit.
uint64_t BlankBytes(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const uint64_t low = word & (0x7F * kOnes);
  return ~((low + (0x80 - 33) * kOnes) | word) & (0x80 * kOnes);
}

// The bytes of `word` that are 0, each marked by its high bit.
uint64_t ZeroBytes(uint64_t word) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// How much of `text`, which begins with a code above 32, squeezing leaves as
// it is: the bytes up to a code of 32 or less that is no blank, or a blank
// that another such code follows. Most descriptions are words between single
// blanks, looked at eight bytes at once.
size_t UnchangedLength(std::string_view text) {
  constexpr uint64_t kBlanks = 0x2020202020202020u;
  const char* const p = text.data();
  size_t i = 0;
  for (; i + 9 <= text.size(); i += 8) {
    uint64_t word;
    uint64_t after;  // the same eight bytes, one place on
    std::memcpy(&word, p + i, 8);
    std::memcpy(&after, p + i + 1, 8);
    const uint64_t blanks = BlankBytes(word);
    const uint64_t plainBlanks = ZeroBytes(word ^ kBlanks);  // the bytes that are 32 exactly
    if ((blanks & ~plainBlanks) != 0 || (blanks & BlankBytes(after)) != 0) break;
  }
  for (; i < text.size(); ++i) {
    if (IsBlankCode(p[i]) && (p[i] != ' ' || (i + 1 < text.size() && IsBlankCode(p[i + 1])))) {
      return i;
    }
  }
  return text.size();
}

}  // namespace

std::string_view CleanListLine(std::string_view raw, bool keep8Bit, std::string* scratch) {
  std::string_view line = raw;
  if (HasOddByte(raw)) {
    scratch->assign(raw);
    const unsigned char lastBlanked = keep8Bit ? 127 : 255;
    for (char& c : *scratch) {
      const unsigned char code = static_cast<unsigned char>(c);
      if (code <= 32 || (code >= 127 && code <= lastBlanked)) c = ' ';
    }
    line = *scratch;
  }
  const size_t last = line.find_last_not_of(' ');
  if (last == std::string_view::npos) return line.substr(0, std::min<size_t>(line.size(), 1));
  return line.substr(0, last + 1);
}

void AppendSqueezed(std::string_view text, std::string* out) {
  bool blankBefore = out->empty() || out->back() == ' ';
  size_t at = 0;
  while (at < text.size()) {
    if (IsBlankCode(text[at])) {
      // A run of blanks becomes one blank.
      while (at < text.size() && IsBlankCode(text[at])) ++at;
      if (!blankBefore) out->push_back(' ');
      blankBefore = true;
      continue;
    }
    const size_t length = UnchangedLength(text.substr(at));
    out->append(text.data() + at, length);
    at += length;
    blankBefore = text[at - 1] == ' ';
  }
}

}  // namespace tessaron
