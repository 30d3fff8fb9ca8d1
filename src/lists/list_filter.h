// Selects the files of one list: area and file masks, privilege, age and size.
#ifndef TESSARON_LISTS_LIST_FILTER_H_
#define TESSARON_LISTS_LIST_FILTER_H_

#include <cstddef>

#include "base/packed_date.h"
#include "config/section_record.h"
#include "files/file_entry.h"
#include "platform/clock.h"

namespace tessaron {

// Overwrites the ListTable with the entries of the FileTable that pass the
// section's tests (in table order), orders them with OrderList and returns
// the count it yields.
//
// A negative MaxDays or MaxWrtDays counts as 0, no limit: a limit in the
// future would reject every file, which no sysop means by it.
size_t FilterList(const SectionRecord& section, const FileTable& files, ListTable& list,
                  Clock& clock);

// The packed date of the day `days` days before today (local time). A day
// count below 0 counts as 0 (today). When the day lies before 1 January 1980,
// which a packed date cannot hold, the result is 0: no file is older than that,
// so such a limit passes every dated file, as it would on a calendar.
PackedDate DateDaysAgo(int days, Clock& clock);

}  // namespace tessaron

#endif  // TESSARON_LISTS_LIST_FILTER_H_
