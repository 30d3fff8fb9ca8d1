// The order of one list's selection: the sort chosen by SortList, the
// duplicate-name report and the MaxFiles cut.
#ifndef TESSARON_LISTS_LIST_ORDER_H_
#define TESSARON_LISTS_LIST_ORDER_H_

#include <cstddef>

#include "config/section_record.h"
#include "files/file_entry.h"

namespace tessaron {

// Values of SortList.
enum SortOrder : int {
  kSortNone = 0,
  kSortArea = 1,
  kSortFileName = 2,
  kSortFileDate = 3,
  kSortDupeFileName = 4,
  kSortAreaFileName = 5,
  kSortAreaFileDate = 6,
  kSortDownload = 7,
};

// Comparators: negative when a goes first, positive when b goes first, 0 when
// the order does not tell them apart. Names use the shared compare; dates
// compare by the packed date alone, so files of one day go by name.
int CompareArea(const FileEntry& a, const FileEntry& b);
int CompareFileName(const FileEntry& a, const FileEntry& b);
int CompareFileDate(const FileEntry& a, const FileEntry& b);
int CompareAreaFileName(const FileEntry& a, const FileEntry& b);
int CompareAreaFileDate(const FileEntry& a, const FileEntry& b);
int CompareDownloads(const FileEntry& a, const FileEntry& b);

// On entries sorted by name: keeps those whose base name (the text before the
// first ".") equals a neighbour's, in their order, at the front of the table.
// Returns their number; the table is cut to it.
size_t KeepDuplicateNames(ListTable& list, size_t n);

// Orders the first n entries by the section's SortList (any unknown value
// keeps the filter's order), reduces a DUPEFILENAME list to the duplicates
// and cuts the list to MaxFiles. Returns the new count; the table is cut to
// it. The order is exactly the comparators' above, got through sort keys made
// once per entry rather than through the comparators themselves.
size_t OrderList(const SectionRecord& section, ListTable& list, size_t n);

}  // namespace tessaron

#endif  // TESSARON_LISTS_LIST_ORDER_H_
