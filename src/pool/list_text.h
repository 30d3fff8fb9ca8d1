// The text of a foreign list's lines as its columns are read: a line cleaned
// of control codes and bytes of other code pages, and a description's blanks
// squeezed. Both look at eight bytes at once where the text is plain, since
// every byte of a list passes through them; a line is copied only where
// cleaning changes a byte inside it.
#ifndef TESSARON_POOL_LIST_TEXT_H_
#define TESSARON_POOL_LIST_TEXT_H_

#include <string>
#include <string_view>

namespace tessaron {

// The line `raw` (without its line end) as the columns are read from it:
// every code of 32 or less and of 127 or more reads as a blank, and trailing
// blanks are dropped. A line of blanks only reads as one blank; an empty line
// stays empty. With `keep8Bit` (Keep8Bit 1) bytes of 128 and above stay:
// letters of the list's code page. A line of blanks and printable ASCII only
// is answered in place (a view of `raw`); any other is copied into `scratch`,
// blanked there, and the view is of `scratch`.
std::string_view CleanListLine(std::string_view raw, bool keep8Bit, std::string* scratch);

// Appends `text` to `out` with every code of 32 or less turned into a blank,
// leading blanks dropped and each run of blanks reduced to one; a blank that
// ends `out` already, or an empty `out`, counts as a blank before the text.
void AppendSqueezed(std::string_view text, std::string* out);

}  // namespace tessaron

#endif  // TESSARON_POOL_LIST_TEXT_H_
