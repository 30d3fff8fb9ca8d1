// Other boards' file lists: one file per line with date, size and description
// in columns of the publishing board's choosing, descriptions often continued
// on indented lines. A DescScan section's FileLine template says which column
// holds what:
//   ^n  the file name          ^d  a date (checked, not used)
//   ^s  a size (checked)       ^0  a column that is skipped
//   ^i  the description: the rest of the line
//   ^w  as ^i, and following indented lines continue the description
// The name column takes 8.3 names, quoted names and the long names of Linux
// boards' lists (pool/list_columns.h). Lines are read whole, however long; a
// description keeps at most 2047 characters. Every name and description pair
// that passes the checks becomes a pool entry text: the name in upper case, a
// tab, and the cleaned description. A description of exactly "n/a" (any
// letter case), the mark list makers write for none, is no description.
#ifndef TESSARON_POOL_FOREIGN_LIST_H_
#define TESSARON_POOL_FOREIGN_LIST_H_

#include <string>
#include <string_view>
#include <vector>

#include "config/section_record.h"
#include "pool/list_columns.h"

namespace tessaron {

// The entries found in one foreign list; created empty for each DescScan
// section. Grows with the list: every pair that passes the checks is kept.
struct PoolEntryTable {
  std::vector<std::string> entries;
};

// Reads the whole list from its bytes (in place: a line is copied only where
// cleaning changes it) and adds its entries to `table`. `items` are the
// template items in order (the FileLine text split at blanks, tabs and line
// ends). The section's BadDesc and SkipDesc clean the descriptions. The lines
// are those a TextReader gives (textio/text_lines.h).
void ParseForeignList(const SectionRecord& section, std::string_view bytes,
                      const std::vector<std::string>& items, PoolEntryTable* table);

// Adds at most one entry: nothing when the description cleaned under the
// section's BadDesc/SkipDesc comes out empty or as "n/a".
void AcceptPoolEntry(const SectionRecord& section, std::string_view name,
                     std::string_view rawDescription, PoolEntryTable* table);

// Sorts the entries with the shared compare (entries of equal text in the
// list's order) and leaves one entry per name: of several entries for one
// name the one with the longest description, the first of them in the list on
// a tie (the pool merge decides the same way against the old pool). Names are
// upper case, as AcceptPoolEntry writes them.
void SortOneEntryPerName(PoolEntryTable* table);

}  // namespace tessaron

#endif  // TESSARON_POOL_FOREIGN_LIST_H_
