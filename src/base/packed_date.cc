/*
 * Tests whether a day, month and year form a real date, packs a broken-down local time into the
 * two 16-bit words, and unpacks them again.
 */
#include "base/packed_date.h"

namespace tessaron {

bool IsCalendarDate(unsigned day, unsigned month, unsigned year) {
  // February is listed with 29 days so that the table admits the 29th. The last test then refuses
  // it outside leap years.
  static constexpr unsigned kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month >= 1 && month <= 12 && day >= 1 && day <= kMonthDays[month - 1] &&
         (month != 2 || day != 29 || leap);
}

bool PackLocalTime(const std::tm& local, PackedDate* date, PackedTime* time) {
  const int year = local.tm_year + 1900;
  // The year field has seven bits, so 1980 plus 127 gives 2107, the last year it can hold.
  if (year < 1980 || year > 2107) {
    *date = 0;
    *time = 0;
    return false;
  }
  *date = MakePackedDate(static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_mon + 1),
                         static_cast<unsigned>(year));
  *time = MakePackedTime(static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                         static_cast<unsigned>(local.tm_sec));
  return true;
}

std::tm UnpackDateTime(PackedDate date, PackedTime time) {
  // The struct is value-initialised, so fields not set below, such as tm_wday, are zero. Seconds
  // come back even, because packing halves them: 59 is stored as 29 and read back as 58.
  std::tm t{};
  t.tm_mday = static_cast<int>(DayOf(date));
  t.tm_mon = static_cast<int>(MonthOf(date)) - 1;
  t.tm_year = static_cast<int>(YearOf(date)) - 1900;
  t.tm_hour = static_cast<int>(HoursOf(time));
  t.tm_min = static_cast<int>(MinutesOf(time));
  t.tm_sec = static_cast<int>(SecondsOf(time));
  t.tm_isdst = 0;
  return t;
}

}  // namespace tessaron
