#include "files/descriptions/archive_text.h"

namespace tessaron {

namespace {

constexpr char kEscape = '\x1B';

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

}  // namespace

std::string ArchiveText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  bool blank = false;  // a blank is due before the next character
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == kEscape && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // An ANSI sequence runs to its letter; one cut off by a line end or
      // the end of the text is dropped up to there.
      size_t end = i + 2;
      while (end < bytes.size() && !IsLetter(bytes[end]) && !IsLineEnd(bytes[end])) ++end;
      const bool complete = end < bytes.size() && IsLetter(bytes[end]);
      if (complete && bytes[end] == 'C') blank = true;  // cursor forward
      i = complete ? end : end - 1;
      continue;
    }
    if (static_cast<unsigned char>(c) <= 32) {
      blank = true;
      continue;
    }
    if (blank && !text.empty()) text += ' ';
    blank = false;
    text += c;
  }
  return text;
}

}  // namespace tessaron
