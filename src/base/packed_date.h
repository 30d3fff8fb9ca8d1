// The 16-bit date and time words of the board's file systems.
//
// Date: bits 0-4 day (1-31), bits 5-8 month (1-12), bits 9-15 years since 1980.
// Time: bits 0-4 seconds / 2, bits 5-10 minutes, bits 11-15 hours.
// A PackedDate orders as an unsigned number in calendar order; 0 means no date.
#ifndef TESSARON_BASE_PACKED_DATE_H_
#define TESSARON_BASE_PACKED_DATE_H_

#include <cstdint>
#include <ctime>

namespace tessaron {

using PackedDate = uint16_t;
using PackedTime = uint16_t;

inline unsigned DayOf(PackedDate d) { return d & 0x1Fu; }
inline unsigned MonthOf(PackedDate d) { return (d >> 5) & 0x0Fu; }
inline unsigned YearOf(PackedDate d) { return 1980u + (d >> 9); }  // four digits
inline unsigned SecondsOf(PackedTime t) { return 2u * (t & 0x1Fu); }
inline unsigned MinutesOf(PackedTime t) { return (t >> 5) & 0x3Fu; }
inline unsigned HoursOf(PackedTime t) { return t >> 11; }

// True when day, month and year name a day of the Gregorian calendar: 29
// February only in leap years (every fourth year, but not a century's first
// year unless it is divisible by 400: 2000 is one, 1900 and 2100 are not).
bool IsCalendarDate(unsigned day, unsigned month, unsigned year);

inline PackedDate MakePackedDate(unsigned day, unsigned month, unsigned year) {
  return static_cast<PackedDate>(((year - 1980u) << 9) | (month << 5) | day);
}
inline PackedTime MakePackedTime(unsigned hours, unsigned minutes, unsigned seconds) {
  return static_cast<PackedTime>((hours << 11) | (minutes << 5) | (seconds / 2));
}

// Packs a broken-down local time. A year before 1980 or after 2107 cannot be
// packed: both words become 0 and the result is false.
bool PackLocalTime(const std::tm& local, PackedDate* date, PackedTime* time);

// Converts the words back to a broken-down time (not normalised).
std::tm UnpackDateTime(PackedDate date, PackedTime time);

}  // namespace tessaron

#endif  // TESSARON_BASE_PACKED_DATE_H_
