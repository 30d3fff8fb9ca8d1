#include "mail/catalog_move.h"

#include "base/compare.h"
#include "files/catalog_line.h"
#include "mail/command_words.h"

namespace tessaron {

namespace {

// The catalog readers read a line in pieces of this many characters.
constexpr size_t kCatalogPiece = 2047;
constexpr char kEndOfText = 0x1A;  // Ctrl-Z, which a reader ignores as a file's last byte

// The name of a raw catalog line as a reader sees it: in its first piece, up
// to a NUL (where a reader's text ends).
std::string_view RawLineName(std::string_view line) {
  line = line.substr(0, kCatalogPiece);
  line = line.substr(0, line.find('\0'));
  return QuotedCatalogName(line).value_or(FirstWord(line));
}

}  // namespace

CatalogSplit SplitCatalogLines(std::string_view catalog, std::string_view fileName) {
  CatalogSplit split;
  size_t start = 0;
  while (start < catalog.size()) {
    const size_t newline = catalog.find('\n', start);
    const size_t end = newline == std::string_view::npos ? catalog.size() : newline + 1;
    std::string_view line = catalog.substr(start, end - start);
    start = end;
    if (!EqualText(RawLineName(line), fileName)) {
      split.kept.append(line);
      continue;
    }
    ++split.count;
    if (line.back() != '\n') {
      // The last line: a Ctrl-Z that ends the file stays out of the lines.
      if (line.back() == kEndOfText) {
        line.remove_suffix(1);
        split.kept.push_back(kEndOfText);
      }
      split.lines.append(line);
      split.lines.append("\r\n");
    } else {
      split.lines.append(line);
    }
  }
  return split;
}

std::string AddCatalogLines(std::string_view catalog, std::string_view lines) {
  std::string added(catalog);
  if (lines.empty()) return added;
  if (!added.empty() && added.back() == kEndOfText) added.pop_back();
  if (!added.empty() && added.back() != '\n') added.append("\r\n");
  added.append(lines);
  return added;
}

}  // namespace tessaron
