// The one case-insensitive compare of the whole system.
//
// Board data comes from file systems that ignore letter case, so names, masks,
// keywords and prefixes are compared with the letters A to Z folded to a to z and
// nothing else folded: bytes from 128 up stay as they are, and the underscore
// sorts before the letters. Every sort, lookup and prefix test uses these
// functions so that one order holds everywhere (the pool relies on it).
#ifndef TESSARON_BASE_COMPARE_H_
#define TESSARON_BASE_COMPARE_H_

#include <string>
#include <string_view>

namespace tessaron {

// Folds A to Z to a to z; every other byte is returned unchanged.
inline unsigned char FoldCase(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// The text as the shared compare sees it, A to Z folded: two texts are equal
// under the compare exactly when their folded forms are equal.
std::string FoldedText(std::string_view text);

// Turns a to z into A to Z; every other byte is returned unchanged.
inline unsigned char UpperCase(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

// Compares two texts byte by byte as unsigned values after folding; a text that
// is a prefix of the other sorts first. Negative, 0 or positive, like strcmp.
int CompareText(std::string_view a, std::string_view b);

// Equality under the shared compare.
inline bool EqualText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

// Compares at most n characters of each text, like strnicmp: a text shorter
// than n takes part with all it has and then sorts first.
int CompareTextPrefix(std::string_view a, std::string_view b, size_t n);

// True when `text` begins with `prefix` under the shared compare; only as many
// characters as the prefix has are compared, so an empty prefix always matches.
inline bool BeginsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && CompareText(text.substr(0, prefix.size()), prefix) == 0;
}

// Ordering predicate for sorting with the shared compare.
struct TextLess {
  bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};

// White space as the C library knows it: blank, tab, line feed, vertical tab,
// form feed and carriage return. Bytes from 128 up are never white space.
inline bool IsWhiteSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A to Z, a to z and 0 to 9 only; bytes from 128 up are never letters.
inline bool IsLetterOrDigit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace tessaron

#endif  // TESSARON_BASE_COMPARE_H_
