// Readable names for the cases of parameterized tests. A case's name is part
// of the test's name in gtest and ctest, and gtest allows only letters, digits
// and underscores there; these turn a case's text into such a name that still
// reads like the text ("%n    X" -> "Pct_n_4_blanks_X").
#ifndef TESSARON_TESTS_SUPPORT_PARAM_NAMES_H_
#define TESSARON_TESTS_SUPPORT_PARAM_NAMES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaron::testing_support {

// `text` as a test name: letters and digits kept, a run of blanks as its
// count, every other byte as a word ("Pct", "Caret", "Bar", "x80" ...) between
// underscores; "Empty" for an empty text.
std::string ParamName(std::string_view text);

// The same, led by the case's number so that equal texts stay apart.
std::string ParamName(size_t index, std::string_view text);

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_PARAM_NAMES_H_
