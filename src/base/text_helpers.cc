#include "base/text_helpers.h"

#include <climits>

#include "base/compare.h"

namespace tessaron {

bool MatchMask(std::string_view name, std::string_view mask) {
  const size_t star = mask.find('*');
  // An empty mask matches every name, like one that begins with "*".
  if (star == std::string_view::npos && !mask.empty()) return EqualText(name, mask);
  return BeginsWith(name, mask.substr(0, star));
}

namespace {

// A decimal number the C way: leading white space, an optional sign, digits.
// The digits' value is held at the largest 64-bit value instead of overflowing.
uint64_t ReadDecimal(std::string_view text, bool* negative) {
  size_t i = 0;
  while (i < text.size() && IsWhiteSpace(static_cast<unsigned char>(text[i]))) ++i;
  *negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) *negative = text[i++] == '-';
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
  }
  return value;
}

}  // namespace

int ReadNumber(std::string_view text) {
  bool negative = false;
  const uint64_t value = ReadDecimal(text, &negative);
  const uint64_t limit = negative ? uint64_t{INT_MAX} + 1 : uint64_t{INT_MAX};
  const uint64_t held = value < limit ? value : limit;
  return negative ? static_cast<int>(-static_cast<int64_t>(held)) : static_cast<int>(held);
}

uint64_t ReadCount(std::string_view text) {
  bool negative = false;
  const uint64_t value = ReadDecimal(text, &negative);
  return negative ? 0 : value;
}

std::string_view NumberBefore(std::string_view text, char separator, int* number) {
  const size_t at = text.find(separator);
  if (at == std::string_view::npos) return text;
  *number = ReadNumber(text);
  return text.substr(at + 1);
}

void ParseAddress(std::string_view text, int* zone, int* net, int* node, int* point) {
  std::string_view rest = NumberBefore(text, ':', zone);
  rest = NumberBefore(rest, '/', net);
  const size_t dot = rest.find('.');
  *node = ReadNumber(rest);
  *point = dot == std::string_view::npos ? 0 : ReadNumber(rest.substr(dot + 1));
}

std::string ReplaceExtension(std::string_view fileName, std::string_view extension) {
  std::string result(fileName);
  // Deviation: only the last path component's dot is replaced, never one in a directory name.
  // Only a dot of the file name itself counts: a dot in a directory name (as in
  // /srv/bbs.d/POOL) must not turn the backup into a file outside the directory.
  const size_t separator = result.find_last_of("\\/");
  const size_t dot = result.rfind('.');
  const bool inName =
      dot != std::string::npos && (separator == std::string::npos || dot > separator);
  if (inName && result.size() - dot - 1 <= 3) result.resize(dot);
  result += '.';
  result.append(extension);
  return result;
}

std::string_view DirectoryPart(std::string_view path) {
  // Deviation (mended fault): a path with no separator and no colon has an empty directory
  // part, not the whole path, which glued file names onto the catalog's name.
  size_t end = path.find_last_of("\\/");
  if (end == std::string_view::npos) end = path.rfind(':');
  return end == std::string_view::npos ? std::string_view() : path.substr(0, end + 1);
}

size_t SkipBlanks(std::string_view text, size_t from) {
  while (from < text.size() && (text[from] == ' ' || text[from] == '\t')) ++from;
  return std::min(from, text.size());
}

size_t SkipToBlank(std::string_view text, size_t from) {
  // One compare for the common byte above the blank (names run long in a pool).
  while (from < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[from]);
    if (c <= ' ' && (c == ' ' || c == '\t')) break;
    ++from;
  }
  return std::min(from, text.size());
}

}  // namespace tessaron
