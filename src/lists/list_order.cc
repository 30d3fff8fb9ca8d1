#include "lists/list_order.h"

#include <algorithm>
#include <string_view>

#include "base/compare.h"

namespace tessaron {

namespace {

int CompareNumbers(unsigned a, unsigned b) { return a < b ? -1 : (a > b ? 1 : 0); }

std::string_view AreaName(const FileEntry& file) {
  return file.area ? std::string_view(file.area->record.name) : std::string_view();
}

// Later date first.
int CompareWriteDates(const FileEntry& a, const FileEntry& b) {
  return CompareNumbers(b.writeDate, a.writeDate);
}

std::string_view BaseName(std::string_view name) { return name.substr(0, name.find('.')); }

using Comparator = int (*)(const FileEntry&, const FileEntry&);

Comparator ComparatorFor(int sortList) {
  switch (sortList) {
    case kSortArea: return CompareArea;
    case kSortFileName:
    case kSortDupeFileName: return CompareFileName;
    case kSortFileDate: return CompareFileDate;
    case kSortAreaFileName: return CompareAreaFileName;
    case kSortAreaFileDate: return CompareAreaFileDate;
    case kSortDownload: return CompareDownloads;
    default: return nullptr;
  }
}

}  // namespace

int CompareArea(const FileEntry& a, const FileEntry& b) {
  if (a.area == b.area) return 0;  // one area, one name: most compares of a sort
  return CompareText(AreaName(a), AreaName(b));
}

int CompareFileName(const FileEntry& a, const FileEntry& b) { return CompareText(a.name, b.name); }

int CompareFileDate(const FileEntry& a, const FileEntry& b) {
  if (const int order = CompareWriteDates(a, b); order != 0) return order;
  return CompareFileName(a, b);
}

int CompareAreaFileName(const FileEntry& a, const FileEntry& b) {
  if (const int order = CompareArea(a, b); order != 0) return order;
  return CompareFileName(a, b);
}

int CompareAreaFileDate(const FileEntry& a, const FileEntry& b) {
  if (const int order = CompareArea(a, b); order != 0) return order;
  return CompareFileDate(a, b);
}

int CompareDownloads(const FileEntry& a, const FileEntry& b) {
  if (const int order = CompareNumbers(b.downloadCount, a.downloadCount); order != 0) return order;
  return CompareFileName(a, b);
}

size_t KeepDuplicateNames(ListTable& list, size_t n) {
  std::vector<FileEntry*>& entries = list.entries;
  n = std::min(n, entries.size());
  for (size_t i = 0; i < n; ++i) entries[i]->selected = 0;
  for (size_t i = 0; i + 1 < n; ++i) {
    if (EqualText(BaseName(entries[i]->name), BaseName(entries[i + 1]->name))) {
      entries[i]->selected = 1;
      entries[i + 1]->selected = 1;
    }
  }
  // remove_if keeps the order of what stays and needs no extra storage.
  const auto end = std::remove_if(entries.begin(), entries.begin() + static_cast<long>(n),
                                  [](const FileEntry* file) { return file->selected == 0; });
  const size_t kept = static_cast<size_t>(end - entries.begin());
  entries.resize(kept);
  return kept;
}

size_t OrderList(const SectionRecord& section, ListTable& list, size_t n) {
  n = std::min(n, list.entries.size());
  list.entries.resize(n);
  // Deviation: a stable sort, so that repeated runs write identical lists.
  // A stable sort: files that the order does not tell apart (the files of one
  // area under AREA) keep the filter's order, which is the catalog's order, so
  // that repeated runs write the same list.
  if (const Comparator compare = ComparatorFor(section.SortList)) {
    std::stable_sort(list.entries.begin(), list.entries.end(),
              [compare](const FileEntry* a, const FileEntry* b) { return compare(*a, *b) < 0; });
  }
  if (section.SortList == kSortDupeFileName) n = KeepDuplicateNames(list, n);
  // A negative MaxFiles is treated like 0, no limit: cutting to a negative
  // count has no meaning, and dropping every file would hide a typing slip.
  if (section.MaxFiles > 0 && static_cast<size_t>(section.MaxFiles) < n) {
    n = static_cast<size_t>(section.MaxFiles);
    list.entries.resize(n);
  }
  return n;
}

}  // namespace tessaron
