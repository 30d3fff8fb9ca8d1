// The file line of a catalog: the file name and the raw description after it.
//
// A file line begins with a character from 33 to 126 other than "-". The name
// runs from there to the first blank, tab or line end; after the one character
// that ends the name, the rest of the line is the raw description. A name may
// also be given in double quotes, and may then hold blanks:
//   "My File.zip" A description
// The quotes are not part of the name. A quoted name is taken only when its
// closing quote is followed by a blank, a tab or the line end; a quote without
// such a closing quote leaves the line read the plain way, quote included, so
// catalogs that never quote read exactly as they always did.
#ifndef TESSARON_FILES_CATALOG_LINE_H_
#define TESSARON_FILES_CATALOG_LINE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaron {

// The longest name a catalog line can give for a file on disk: the file
// system's own limit (NAME_MAX). Deviation: the old limit was 12 characters,
// which left every long name of a modern catalog without its description.
constexpr size_t kMaxCatalogName = 255;

// The longest line a catalog reader takes whole: its pieces hold 2047
// characters with the line end, so a longer line is read in parts.
constexpr size_t kMaxCatalogLine = 2046;

// True for the first character of a file line: 33 to 126, not "-".
inline bool IsFileLineStart(unsigned char c) { return c >= 33 && c <= 126 && c != '-'; }

struct CatalogLine {
  std::string_view name;                           // without quotes
  std::optional<std::string_view> rawDescription;  // none when nothing follows the name
};

// The name inside the quotes when `line` begins with a quoted name (see
// above), with `*end` set to the position after the closing quote; none
// otherwise. `line` may end in its line feed.
std::optional<std::string_view> QuotedCatalogName(std::string_view line, size_t* end = nullptr);

// Splits a file line (its line feed, if any, is dropped first).
CatalogLine SplitCatalogLine(std::string_view line);

// The name as a catalog line writes it: in double quotes when it holds a
// blank or a tab (which would end a plain name), otherwise as it is.
std::string CatalogName(std::string_view name);

// Writing a description found elsewhere (in an archive) into a catalog, so that
// the line reads back with that text as its description and the least change:
// a text that begins with "[" or "/" (as many FILE_ID.DIZ texts do) gets a
// counter "[0] " before it where the line has none (so it is not taken for a
// counter or flags), and the text is cut (trailing blanks dropped) so that the
// whole line stays within kMaxCatalogLine.
//
// The new line for a file the catalog does not name: its name, a blank, the
// text. Empty when no line can name the file (a name beginning with "-" or a
// byte outside 33 to 126, a name too long, a line with no room for text).
std::string NewCatalogLine(std::string_view name, std::string_view text);

// `line` (a file line without its line end) with `text` filled in after its
// flags and counter, when its description is empty (nothing, or only flags
// and a counter); a counter without "]" gets its "]". Empty when the line's
// description is not empty or the line has no room left.
std::string FilledCatalogLine(std::string_view line, std::string_view text);

}  // namespace tessaron

#endif  // TESSARON_FILES_CATALOG_LINE_H_
