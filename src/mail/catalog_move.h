// What M does to the two catalogs, on their bytes: the lines that name the
// file leave the source catalog and are added at the end of the target
// catalog, so that no sequence of moves grows a catalog. A line names the
// file when its name (the quoted name, or else its first word, as the catalog
// readers take it from the line's first piece) equals the file name, A to Z
// counting as a to z; the rest of a long line goes with it. Every other byte
// of both catalogs is kept as it is.
#ifndef TESSARON_MAIL_CATALOG_MOVE_H_
#define TESSARON_MAIL_CATALOG_MOVE_H_

#include <string>
#include <string_view>

namespace tessaron {

struct CatalogSplit {
  std::string kept;   // the source catalog without the lines
  std::string lines;  // the lines, each ended (CR LF added to an unended last one)
  unsigned count = 0;  // how many lines name the file
};

// Splits the source catalog's bytes.
CatalogSplit SplitCatalogLines(std::string_view catalog, std::string_view fileName);

// The target catalog's bytes with `lines` added: after its last line, which
// gets a line end when it has none (a Ctrl-Z that ends the file is dropped,
// as it would otherwise stand before the lines).
std::string AddCatalogLines(std::string_view catalog, std::string_view lines);

}  // namespace tessaron

#endif  // TESSARON_MAIL_CATALOG_MOVE_H_
