// Cutting a command line of the mail robot into words. White space is blank,
// tab, line feed, vertical tab, form feed and carriage return; bytes from 128
// up never are.
#ifndef TESSARON_MAIL_COMMAND_WORDS_H_
#define TESSARON_MAIL_COMMAND_WORDS_H_

#include <string>
#include <string_view>

#include "areas/area_table.h"
#include "base/compare.h"
#include "base/text_helpers.h"

namespace tessaron {

// Position of the first white-space character at or after `from` (or the end).
inline size_t SkipWord(std::string_view text, size_t from) {
  while (from < text.size() && !IsWhiteSpace(static_cast<unsigned char>(text[from]))) ++from;
  return from;
}

// Position of the first character at or after `from` that is not white space.
inline size_t SkipWhiteSpace(std::string_view text, size_t from) {
  while (from < text.size() && IsWhiteSpace(static_cast<unsigned char>(text[from]))) ++from;
  return from;
}

// Where the arguments begin: after the command word and the white space after it.
inline size_t ArgumentStart(std::string_view line) {
  return SkipWhiteSpace(line, SkipWord(line, 0));
}

// The first word of a text (up to its first white-space character).
inline std::string_view FirstWord(std::string_view text) {
  return text.substr(0, SkipWord(text, 0));
}

// The first area in table order whose name equals `name` (A to Z folded).
inline const AreaEntry* FindArea(const AreaTable& areas, std::string_view name) {
  for (const auto& entry : areas.entries) {
    if (entry && EqualText(entry->record.name, name)) return entry.get();
  }
  return nullptr;
}

}  // namespace tessaron

#endif  // TESSARON_MAIL_COMMAND_WORDS_H_
