#include "lists/list_order.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/compare.h"
#include "base/compare_key.h"

namespace tessaron {

namespace {

int CompareNumbers(uint64_t a, uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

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

// The sort works on keys made once per entry rather than on the comparators:
// the comparators fold every name again on every one of the n log n
// compares. A key gives exactly the comparator's order: the area as the rank
// of its name under the shared compare (equal names, equal rank), the date or
// download count turned so that the larger goes first, and the name's first
// eight folded bytes; only names whose first eight folded bytes agree are
// compared whole, with the shared compare.
struct SortKey {
  uint64_t areaAndNumber;  // area rank in the high half, the turned number in the low
  uint64_t namePrefix;
  FileEntry* file;
};

// The rank of every area of the entries under CompareArea: the areas sorted
// by name, equal names sharing a rank. Looked up by address.
class AreaRanks {
 public:
  explicit AreaRanks(const std::vector<FileEntry*>& entries) {
    std::vector<const AreaEntry*> areas;
    for (const FileEntry* file : entries) {
      if (areas.empty() || areas.back() != file->area) areas.push_back(file->area);
    }
    std::sort(areas.begin(), areas.end());
    areas.erase(std::unique(areas.begin(), areas.end()), areas.end());
    std::vector<const AreaEntry*> byName = areas;
    std::sort(byName.begin(), byName.end(), [](const AreaEntry* a, const AreaEntry* b) {
      return CompareText(NameOf(a), NameOf(b)) < 0;
    });
    ranks_.reserve(byName.size());
    uint32_t rank = 0;
    for (size_t i = 0; i < byName.size(); ++i) {
      if (i > 0 && CompareText(NameOf(byName[i - 1]), NameOf(byName[i])) != 0) ++rank;
      ranks_.push_back({byName[i], rank});
    }
    std::sort(ranks_.begin(), ranks_.end(),
              [](const Ranked& a, const Ranked& b) { return a.area < b.area; });
  }

  uint32_t Of(const AreaEntry* area) const {
    const auto found = std::lower_bound(
        ranks_.begin(), ranks_.end(), area,
        [](const Ranked& ranked, const AreaEntry* wanted) { return ranked.area < wanted; });
    return found->rank;
  }

 private:
  struct Ranked {
    const AreaEntry* area;
    uint32_t rank;
  };
  static std::string_view NameOf(const AreaEntry* area) {
    return area ? std::string_view(area->record.name) : std::string_view();
  }
  std::vector<Ranked> ranks_;
};

// Sorts the entries by the order `sortList` names, stably.
void SortByKeys(int sortList, std::vector<FileEntry*>& entries) {
  const bool byArea = sortList == kSortArea || sortList == kSortAreaFileName ||
                      sortList == kSortAreaFileDate;
  const bool byDate = sortList == kSortFileDate || sortList == kSortAreaFileDate;
  const bool byDownloads = sortList == kSortDownload;
  const bool byName = sortList != kSortArea;
  std::vector<SortKey> keys;
  keys.reserve(entries.size());
  if (byArea) {
    const AreaRanks ranks(entries);
    const AreaEntry* lastArea = nullptr;
    uint64_t lastRank = 0;
    for (FileEntry* file : entries) {
      if (keys.empty() || file->area != lastArea) {
        lastArea = file->area;
        lastRank = ranks.Of(file->area);
      }
      keys.push_back({lastRank << 32, 0, file});
    }
  } else {
    for (FileEntry* file : entries) keys.push_back({0, 0, file});
  }
  for (SortKey& key : keys) {
    if (byDate) key.areaAndNumber |= 0xFFFFu - key.file->writeDate;
    // The download order has no area part, so the whole key holds the count.
    if (byDownloads) key.areaAndNumber = ~key.file->downloadCount;
    if (byName) key.namePrefix = CompareKey(key.file->name);
  }
  std::stable_sort(keys.begin(), keys.end(), [byName](const SortKey& a, const SortKey& b) {
    if (a.areaAndNumber != b.areaAndNumber) return a.areaAndNumber < b.areaAndNumber;
    if (a.namePrefix != b.namePrefix) return a.namePrefix < b.namePrefix;
    return byName && CompareText(a.file->name, b.file->name) < 0;
  });
  for (size_t i = 0; i < keys.size(); ++i) entries[i] = keys[i].file;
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
  if (ComparatorFor(section.SortList) != nullptr) SortByKeys(section.SortList, list.entries);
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
