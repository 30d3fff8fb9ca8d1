// The description pool: a text file of entry lines (a file name, one blank or
// tab, the description) sorted by name with the shared compare, each followed
// by note lines that begin with a tab (date and source of the entry).
//
// A name may hold blanks (the long names of other boards' lists): its entry
// line then has a tab after the name, and the name of an entry line is its
// text before the first tab when it has one, else before its first blank
// (PoolEntryNameEnd). The pool update writes a tab after every name it adds
// and keeps the tab after a name with a blank.
//
// A lookup gives exactly the result of reading the pool from its start: lines
// are read whole, whatever their length (the pool update writes long ones and
// the merge reads them whole too), note lines (beginning with a
// blank or a tab) are never entries, each entry line is compared with the name
// over the name's length only, the first entry line that sorts after the name
// ends the search with not found, and the first one that compares equal
// decides: its text from the first blank or tab on is the description, or,
// when it holds no blank or tab, the search ends with not found. The blank or
// tab is looked for behind the name's length, so that a name with a blank
// gets the text after its whole name (for other names that is the line's
// first blank or tab anyway).
//
// The pool is opened once, by the first lookup that needs it, and searched in
// place: its bytes are mapped (not copied, nothing cooked up front) and one
// pass over its lines keeps the places of the entry lines that sort after
// every entry line before them (the running maximum). The first line that
// does not sort before a name is always one of these, and they are in strict
// order, so a binary search over them finds it, whether the file is in order
// (then they are all its entry lines, duplicates aside) or not.
#ifndef TESSARON_FILES_DESCRIPTION_POOL_H_
#define TESSARON_FILES_DESCRIPTION_POOL_H_

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "textio/text_lines.h"

namespace tessaron {

// The pool of one path, open after the first lookup.
class DescriptionPool {
 public:
  explicit DescriptionPool(FileSystem& files) : files_(files) {}

  // How many times the pool file has been opened (tests check it is opened once).
  size_t loads() const { return loads_; }
  // True when the entry lines of the pool opened last were in order.
  bool entriesInOrder() const { return inOrder_; }

 private:
  friend bool LookupPool(DescriptionPool& pool, std::string_view path, std::string_view name,
                         std::string* description);

  // Opens the pool at `path` unless it is the one open; false when it cannot
  // be opened.
  bool Load(std::string_view path);

  FileSystem& files_;
  std::optional<std::string> path_;  // the pool open (or that failed to open)
  bool inOrder_ = true;
  size_t loads_ = 0;
  WholeText text_;             // the pool's bytes
  std::vector<size_t> lines_;  // where the running maxima begin, in strictly ascending order
};

// Where the name of an entry line (without its line end) ends: at its first
// tab when it has one, else at its first blank; the line's length when it has
// neither.
inline size_t PoolEntryNameEnd(std::string_view line) {
  const size_t tab = line.find('\t');
  return tab != std::string_view::npos ? tab : std::min(line.find(' '), line.size());
}

// Looks `name` up in the pool at `path`. An empty path means there is no pool:
// not found, without a message. On found, `description` holds the text from
// the blank or tab that follows the name in the entry line, which the
// description parser skips.
bool LookupPool(DescriptionPool& pool, std::string_view path, std::string_view name,
                std::string* description);

}  // namespace tessaron

#endif  // TESSARON_FILES_DESCRIPTION_POOL_H_
