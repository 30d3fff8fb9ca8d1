// Names for numbers: the privilege levels of the board's users and the sort
// orders of lists, accepted by every number keyword; and the display names of
// privilege levels shown in lists.
#ifndef TESSARON_CONFIG_SYMBOLIC_VALUES_H_
#define TESSARON_CONFIG_SYMBOLIC_VALUES_H_

#include <string_view>

namespace tessaron {

// The value of the symbol that equals the whole text (A to Z folded), or false.
bool LookupSymbol(std::string_view text, int* value);

// The display name of a privilege level ("AsstSysop", "Twit", ...), or
// `unnamed` when no level has that value (9, above 11, below -1).
std::string_view PrivilegeName(int value, std::string_view unnamed);

}  // namespace tessaron

#endif  // TESSARON_CONFIG_SYMBOLIC_VALUES_H_
