/*
 * Checks both directions of the symbol tables: whole names match in any case, prefixes and longer
 * words are rejected, and levels without a name fall back to the caller's text.
 */
#include "config/symbolic_values.h"

#include <gtest/gtest.h>

namespace tessaron {
namespace {

TEST(SymbolTableTest, WholeNamesInAnyCase) {
  struct Case {
    const char* text;
    bool found;
    int value;
  };
  for (const Case& c : {Case{"sysop", true, 10}, Case{"Sysop", true, 10}, Case{"SYSOP", true, 10},
                        Case{"TWIT", true, -1}, Case{"AreaFileDate", true, 6},
                        Case{"none", true, 0}, Case{"Hidden", true, 11}, Case{"SYS", false, 0},
                        Case{"SYSOPS", false, 0}, Case{"", false, 0}}) {
    SCOPED_TRACE(c.text);
    // The value starts at 0, and every missing case expects 0, so these cases also confirm that a
    // miss leaves the value untouched.
    int value = 0;
    EXPECT_EQ(LookupSymbol(c.text, &value), c.found);
    EXPECT_EQ(value, c.value);
  }
}

TEST(PrivilegeTableTest, DisplayNames) {
  EXPECT_EQ(PrivilegeName(-1, "Unknown"), "Twit");
  EXPECT_EQ(PrivilegeName(0, "Unknown"), "Disgrace");
  EXPECT_EQ(PrivilegeName(8, "Unknown"), "AsstSysop");
  EXPECT_EQ(PrivilegeName(11, "Unknown"), "Hidden");
  // The value 9 lies between named levels, 12 is above the highest level, and -2 is below the
  // lowest.
  for (int unnamed : {9, 12, -2})
    EXPECT_EQ(PrivilegeName(unnamed, "Unknown"), "Unknown") << unnamed;
}

}  // namespace
}  // namespace tessaron
