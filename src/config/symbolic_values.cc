/*
 * Two fixed tables turn names into numbers and numbers into names. LookupSymbol searches the mixed
 * vocabulary of privilege levels and sort keys for a whole name, ignoring letter case.
 * PrivilegeName scans the display names for a level's value.
 */
#include "config/symbolic_values.h"

#include "base/compare.h"

namespace tessaron {

namespace {

struct Symbol {
  std::string_view name;
  int value;
};

// Privilege levels and sort keys in one vocabulary, ordered by name.
constexpr Symbol kSymbolTable[] = {
    {"AREA", 1},      {"AREAFILEDATE", 6}, {"AREAFILENAME", 5}, {"ASSTSYSOP", 8},
    {"CLERK", 7},     {"DISGRACE", 0},     {"DOWNLOAD", 7},     {"DUPEFILENAME", 4},
    {"EXTRA", 6},     {"FAVORED", 5},      {"FILEDATE", 3},     {"FILENAME", 2},
    {"HIDDEN", 11},   {"LIMITED", 1},      {"NONE", 0},         {"NORMAL", 2},
    {"PRIVIL", 4},    {"SYSOP", 10},       {"TWIT", -1},        {"WORTHY", 3},
};

// Display names of privilege levels, ordered by display name.
constexpr Symbol kPrivilegeTable[] = {
    {"AsstSysop", 8}, {"Clerk", 7},   {"Disgrace", 0}, {"Extra", 6},
    {"Favored", 5},   {"Hidden", 11}, {"Limited", 1},  {"Normal", 2},
    {"Privil", 4},    {"Sysop", 10},  {"Twit", -1},    {"Worthy", 3},
};

}  // namespace

bool LookupSymbol(std::string_view text, int* value) {
  // This is a linear scan, so the table's order does not affect the result. Several names share a
  // value (NONE and DISGRACE are both 0), so only the name-to-value direction is one-to-one.
  for (const Symbol& symbol : kSymbolTable) {
    if (EqualText(text, symbol.name)) {
      *value = symbol.value;
      // `*value` is written only on a match; a miss leaves the caller's value as it was.
      return true;
    }
  }
  return false;
}

std::string_view PrivilegeName(int value, std::string_view unnamed) {
  for (const Symbol& row : kPrivilegeTable) {
    // Every value appears once in this table, so the first match is the only one; 9 has no row and
    // falls through to `unnamed`.
    if (row.value == value) return row.name;
  }
  return unnamed;
}

}  // namespace tessaron
