/*
 * Parses a descript.ion text into a name-sorted list of descriptions and answers lookups by binary
 * search. The constructor walks the text line by line, splitting each named line with
 * SplitCatalogLine and folding indented lines into the entry above through DescriptionOf and Join.
 * A leading byte order mark switches the multi-line mark to its UTF-8 form and turns on conversion
 * to the code page once all lines are joined. A stable sort keeps the first of equal names ahead,
 * so Find, which takes the lower bound, returns that one.
 */
#include "files/descriptions/descript_ion.h"

#include <algorithm>

#include "base/compare.h"
#include "files/catalog_line.h"
#include "textio/code_page.h"

namespace tessaron {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kEndOfDescription = '\x04';

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Appends `piece` to `text`, one blank between; an empty piece adds nothing.
void Join(std::string_view piece, std::string* text) {
  piece = Trimmed(piece);
  if (piece.empty()) return;
  if (!text->empty()) *text += ' ';
  text->append(piece);
}

// The description part of a line: up to 0x04, its "\n" line breaks joined
// when the mark of several lines follows the 0x04.
std::string DescriptionOf(std::string_view rest, bool utf8) {
  const size_t end = rest.find(kEndOfDescription);
  std::string_view text = rest.substr(0, end);
  // In a UTF-8 file the character 0xC2 is written as the two bytes 0xC3 0x82, so the mark is
  // looked for in that form.
  const std::string_view mark = utf8 ? "\xC3\x82" : "\xC2";
  const bool lines = end != std::string_view::npos && rest.substr(end + 1).starts_with(mark);
  std::string description;
  if (!lines) {
    Join(text, &description);
    return description;
  }
  // Each piece between two-character "\n" escapes is joined. Empty pieces from "\n\n" add nothing,
  // so "second line\n\nthird" gets one blank. The loop runs while at <= size so the piece after
  // the last escape is read; at = next + 2 then passes the size and ends it.
  for (size_t at = 0; at <= text.size();) {
    const size_t next = std::min(text.find("\\n", at), text.size());
    Join(text.substr(at, next - at), &description);
    at = next + 2;
  }
  return description;
}

}  // namespace

bool IsDescriptIonName(std::string_view fileName) { return EqualText(fileName, "descript.ion"); }

DescriptIon::DescriptIon(std::string_view text, int codePage) {
  const bool utf8 = text.starts_with(kByteOrderMark);
  if (utf8) text.remove_prefix(kByteOrderMark.size());
  Utf8ToCodePage converter(utf8 ? codePage : 0);
  std::vector<std::pair<std::string, std::string>> lines;
  bool continues = false;  // the line above named a file
  while (!text.empty()) {
    // The last line may lack "\n": min keeps end inside the text, and remove_prefix then empties
    // it, ending the loop.
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    // An indented line only continues the entry added just before. After an empty line or a line
    // without a name, continues is false and the line is dropped.
    if (!line.empty() && IsBlank(line.front())) {
      if (continues) Join(DescriptionOf(line, utf8), &lines.back().second);
      continue;
    }
    continues = false;
    if (Trimmed(line).empty()) continue;
    const CatalogLine split = SplitCatalogLine(line);
    if (split.name.empty()) continue;
    lines.emplace_back(std::string(split.name),
                       split.rawDescription ? DescriptionOf(*split.rawDescription, utf8) : "");
    continues = true;
  }
  // Conversion runs on whole descriptions, after every continuation has been joined.
  for (auto& [name, description] : lines) {
    if (utf8) description = converter.FromUtf8(description);
  }
  // Sorted by name, the first of equal names first: a lookup finds it.
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
    return CompareText(a.first, b.first) < 0;
  });
  entries_ = std::move(lines);
}

std::optional<std::string_view> DescriptIon::Find(std::string_view name) const {
  const auto found = std::lower_bound(
      entries_.begin(), entries_.end(), name,
      [](const auto& entry, std::string_view key) { return CompareText(entry.first, key) < 0; });
  // A name listed with an empty description counts as not found, the same as a missing name.
  if (found == entries_.end() || !EqualText(found->first, name) || found->second.empty()) {
    return std::nullopt;
  }
  return found->second;
}

}  // namespace tessaron
