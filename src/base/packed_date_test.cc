/*
 * Checks IsCalendarDate against a table of dates that covers the century leap-year rule, the
 * length of each month, and day and month values out of range.
 */
#include "base/packed_date.h"

#include <gtest/gtest.h>

namespace tessaron {
namespace {

TEST(CalendarDateTest, KnowsTheMonthsAndTheLeapYearsOfTheGregorianCalendar) {
  const struct {
    unsigned day, month, year;
    bool real;
  } cases[] = {
      {29, 2, 2000, true},  {29, 2, 1900, false}, {29, 2, 2100, false}, {29, 2, 2400, true},
      {29, 2, 2024, true},  {29, 2, 2023, false}, {28, 2, 2023, true},  {1, 3, 2100, true},
      {31, 1, 1999, true},  {31, 4, 2026, false}, {30, 4, 2026, true},  {31, 12, 2107, true},
      {32, 12, 1999, false}, {0, 5, 2000, false}, {1, 0, 2000, false},  {1, 13, 2000, false},
      {31, 6, 1980, false}, {31, 9, 1980, false}, {31, 11, 1980, false}, {31, 8, 1980, true},
  };
  // Each failure is labelled day.month.year.
  for (const auto& c : cases) {
    EXPECT_EQ(IsCalendarDate(c.day, c.month, c.year), c.real)
        << c.day << "." << c.month << "." << c.year;
  }
}

}  // namespace
}  // namespace tessaron
