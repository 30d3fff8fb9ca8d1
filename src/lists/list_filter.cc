#include "lists/list_filter.h"

#include <algorithm>
#include <new>

#include "base/text_helpers.h"
#include "lists/list_order.h"
#include "runtime/console.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

int DaysInMonth(int month, int year) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 2: return year % 4 == 0 ? 29 : 28;
    default: return 31;
  }
}

bool MatchesAny(std::string_view name, const TextList& masks) {
  return std::any_of(masks.begin(), masks.end(),
                     [name](const std::string& mask) { return MatchMask(name, mask); });
}

// Day, month and year minus 1900 of a packed date, as the log shows them.
struct ShownDate {
  unsigned day, month, year;
};
ShownDate ShowDate(PackedDate date) { return {DayOf(date), MonthOf(date), YearOf(date) - 1900}; }

// Runs the tests of one entry; logs why it is rejected.
bool PassesTests(const FileEntry& file, const SectionRecord& section, int maxDays,
                 int maxWrtDays, PackedDate limit) {
  const AreaRecord& area = file.area->record;
  const char* name = file.name.c_str();
  if (!section.AreaMask.empty() && !MatchesAny(area.name, section.AreaMask)) {
    Log(5, "Area %s of %s doesn't match AreaMask", area.name.c_str(), name);
    return false;
  }
  if (!section.FileMask.empty() && !MatchesAny(file.name, section.FileMask)) {
    Log(5, "File %s doesn't match FileMask", name);
    return false;
  }
  if (area.privilege > section.MaxLevel) {
    Log(5, "Privileg %u of %s too high", static_cast<unsigned>(static_cast<uint16_t>(area.privilege)),
        name);
    return false;
  }
  // When both limits are set, the MaxDays limit serves both dates.
  PackedDate old = 0;
  bool tooOld = false;
  if (maxDays != 0 && file.creationDate < limit) {
    old = file.creationDate;
    tooOld = true;
  } else if (maxWrtDays != 0 && file.writeDate < limit) {
    old = file.writeDate;
    tooOld = true;
  }
  if (tooOld) {
    const ShownDate shown = ShowDate(old);
    Log(5, "Date %u.%u.%u of %s too old", shown.day, shown.month, shown.year, name);
    return false;
  }
  if (file.size == 0) {
    Log(5, "Size %llu of %s too small", static_cast<unsigned long long>(file.size), name);
    return false;
  }
  return true;
}

}  // namespace

PackedDate DateDaysAgo(int days, Clock& clock) {
  const std::tm today = LocalTime(clock.Now());
  days = std::max(days, 0);
  int day = today.tm_mday;
  int month = today.tm_mon + 1;
  int year = today.tm_year + 1900;
  while (day <= days) {
    if (--month == 0) {
      month = 12;
      --year;
    }
    day += DaysInMonth(month, year);
    if (year < 1980) return 0;
  }
  if (year < 1980) return 0;
  if (year > 2107) year = 2107;  // a clock beyond the packed range: keep the latest year
  return MakePackedDate(static_cast<unsigned>(day - days), static_cast<unsigned>(month),
                        static_cast<unsigned>(year));
}

size_t FilterList(const SectionRecord& section, const FileTable& files, ListTable& list,
                  Clock& clock) {
  const int maxDays = std::max<int>(section.MaxDays, 0);
  const int maxWrtDays = std::max<int>(section.MaxWrtDays, 0);
  PackedDate limit = 0;
  if (maxDays != 0) {
    limit = DateDaysAgo(maxDays, clock);
  } else if (maxWrtDays != 0) {
    limit = DateDaysAgo(maxWrtDays, clock);
  }
  const ShownDate shown = ShowDate(limit);
  Log(4, "Filter with privileg %u and date %u.%u.%u",
      static_cast<unsigned>(static_cast<uint16_t>(section.MaxLevel)), shown.day, shown.month,
      shown.year);

  list.entries.clear();
  // The selection can hold every collected file; room for all of them is
  // taken at once (it stays for the following lists). Memory is the one limit
  // left: when it runs out, the list selects nothing and says so.
  try {
    list.entries.reserve(files.entries.size());
  } catch (const std::bad_alloc&) {
    Console("\nToo many files\n");
    Log(1, "Too many files");
    return 0;
  }
  for (const auto& entry : files.entries) {
    entry->selected = 0;
    if (PassesTests(*entry, section, maxDays, maxWrtDays, limit)) {
      entry->selected = 1;
      list.entries.push_back(entry.get());
    }
  }
  return OrderList(section, list, list.entries.size());
}

}  // namespace tessaron
