// The columns of another board's file list that a FileLine template checks:
// the name, the date and the size, and how the name column is taken.
//
// A name column holds one of three kinds of name:
//  - a DOS 8.3 name (IsValidFileName), one token, as the lists of old boards
//    write them;
//  - a name in double quotes, taken without its quotes, blanks included; the
//    closing quote must end the token (a blank or the line end after it);
//  - a long name, as the list makers of Linux boards write it: unquoted, with
//    blanks, "+" and other characters an 8.3 name lacks, padded to the width of
//    the name column. It runs up to the size and date columns that follow the
//    name in the template: it ends at the first token after which the next
//    tokens pass the checks of those columns. A template without a size or
//    date right after the name takes 8.3 and quoted names only, since nothing
//    there shows where a long name would end.
// A long or quoted name has a "." (as an 8.3 name must: "README" or a heading
// word is no file of a list), at most 255 characters (the file system's limit),
// and printable ASCII and blanks only. A name ending in "*" was cut to its
// column by the list maker: it names no file, and its line gives no entry.
#ifndef TESSARON_POOL_LIST_COLUMNS_H_
#define TESSARON_POOL_LIST_COLUMNS_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace tessaron {

// A DOS 8.3 name: at most 12 characters with a ".", at most 8 before the first
// "." and at most 3 after it, only letters, digits and !#$%&'()-.@_`{}~.
// Logs "Invalid filename" when not.
bool IsValidFileName(std::string_view token);
// Digits and *+-./ only, with at least one of - . / and at least one digit.
bool IsValidDate(std::string_view token);
// Digits and the letters B, K, M in either case only. With `grouped`
// (GroupedSizes 1) also digits in groups of three behind thousands
// separators: 4,608, 4.608 or 1,234,567 (one kind of separator throughout).
// The size is checked, never used, so nothing else depends on its value.
bool IsValidSize(std::string_view token, bool grouped = false);

// The longest long or quoted name taken from a list: the file system's limit.
constexpr size_t kMaxListName = 255;

struct ListName {
  std::string_view name;  // a view into the line, without quotes
  size_t next;            // where the next item of the template starts
};

// Takes the name whose token starts at `start` (at a character other than a
// blank) in the cleaned `line`. `raw` is the line as read, without its line
// end, position for position (cleaning blanks out control characters and
// other bytes a name may not hold, so they are looked for there). `after` are
// the codes of the template items behind the name ("s", "d", ... as in the
// template). None, after logging "Invalid filename", when the line names no
// file there.
std::optional<ListName> TakeListName(std::string_view line, std::string_view raw, size_t start,
                                     std::string_view after, bool grouped);

}  // namespace tessaron

#endif  // TESSARON_POOL_LIST_COLUMNS_H_
