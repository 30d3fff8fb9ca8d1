// The description an archive carries in its FILE_ID.DIZ or DESC.SDI, as one
// line of catalog text.
//
// Such texts are made for a screen: several short lines, often coloured with
// ANSI sequences. The text kept: every ANSI sequence (ESC "[" ... a letter)
// dropped, except that a cursor-forward (ESC "[" n "C") counts as a blank;
// every code of 32 and below a blank (line ends too), runs of blanks one
// blank, none at the ends, so that the non-empty lines are joined by one
// blank; bytes of 128 and above kept as they are (the board's code page). A
// text that begins with "[" or "/" ("[ACiD] ...", "/// ...") stays so: it is
// never read for a counter or flags (see files/catalog_line.h).
#ifndef TESSARON_FILES_DESCRIPTIONS_ARCHIVE_TEXT_H_
#define TESSARON_FILES_DESCRIPTIONS_ARCHIVE_TEXT_H_

#include <string>
#include <string_view>

namespace tessaron {

std::string ArchiveText(std::string_view bytes);

}  // namespace tessaron

#endif  // TESSARON_FILES_DESCRIPTIONS_ARCHIVE_TEXT_H_
