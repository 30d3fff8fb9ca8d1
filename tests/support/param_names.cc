/*
 * Turns a case's text into a gtest-safe name by walking it byte by byte: letters and digits are
 * copied, a single blank becomes an underscore, a run of blanks becomes its count, known
 * punctuation becomes a word and any other byte becomes its hex value. AddWord keeps words apart
 * with exactly one underscore, and trailing underscores are trimmed at the end.
 */
#include "support/param_names.h"

#include <cstdio>

namespace tessaron::testing_support {

namespace {

std::string_view WordOf(char c) {
  switch (c) {
    case '%': return "Pct";
    case '^': return "Caret";
    case '|': return "Bar";
    case '.': return "Dot";
    case ',': return "Comma";
    case ':': return "Colon";
    case ';': return "Semicolon";
    // An underscore in the text becomes a word, because a bare '_' is already used as the
    // separator.
    case '_': return "Underscore";
    case '-': return "Minus";
    case '/': return "Slash";
    case '\\': return "Backslash";
    case '&': return "Amp";
    case '<': return "Lt";
    case '>': return "Gt";
    case '"': return "Quote";
    case '\'': return "Apostrophe";
    case '\n': return "Newline";
    case '\t': return "Tab";
    default: return {};
  }
}

void AddWord(std::string& name, std::string_view word) {
  // Adds a separator only if the name does not already end in one, so "%^" builds "Pct_Caret_"
  // rather than "Pct__Caret_".
  if (!name.empty() && name.back() != '_') name += '_';
  name.append(word);
  name += '_';
}

}  // namespace

std::string ParamName(std::string_view text) {
  std::string name;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name += c;
    } else if (c == ' ') {
      size_t blanks = 1;
      while (i + 1 < text.size() && text[i + 1] == ' ') ++blanks, ++i;
      if (blanks == 1) {
        if (!name.empty() && name.back() != '_') name += '_';
      } else {
        // Four blanks in a row become "4_blanks", so "%n    X" reads "Pct_n_4_blanks_X".
        AddWord(name, std::to_string(blanks) + "_blanks");
      }
    } else if (const std::string_view word = WordOf(c); !word.empty()) {
      AddWord(name, word);
    } else {
      char hex[8];
      // The cast keeps bytes above 0x7F from printing as negative values, so byte 0x80 gives
      // "x80".
      std::snprintf(hex, sizeof hex, "x%02X", static_cast<unsigned char>(c));
      AddWord(name, hex);
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "Empty" : name;
}

std::string ParamName(size_t index, std::string_view text) {
  // The index is padded to two digits so cases 0 to 99 sort in order; index 3 with "a b" gives
  // "03_a_b".
  return (index < 10 ? "0" : "") + std::to_string(index) + "_" + ParamName(text);
}

}  // namespace tessaron::testing_support
