// Text area lists: any text file that names one area per line, read with the
// line template of an AreaScan section (its first AreaLine).
//
// The template is split into items at blanks, tabs and line ends. A word that
// begins with "^" or "%" is a code item (only the character after the lead
// counts): N the area name, P the download path (required), I the area info,
// 0 a word skipped with a level-5 line, anything else a word passed over
// silently. Any other word is a literal that the line's word at that position
// must equal under the shared compare.
#ifndef TESSARON_AREAS_AREA_LIST_H_
#define TESSARON_AREAS_AREA_LIST_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "areas/area_table.h"
#include "config/section_record.h"
#include "platform/file_system.h"
#include "runtime/diagnostics.h"
#include "textio/text_file.h"

namespace tessaron {

// Lines of an area list are read in pieces of this many characters; the rest
// of a longer line is read as a line of its own.
constexpr size_t kAreaListPiece = 2046;

struct AreaItem {
  bool isCode = false;
  char code = 0;     // the character after the lead of a code item
  std::string text;  // the item as written
};

// The items of a template; empty when it holds none.
std::vector<AreaItem> SplitAreaLine(std::string_view lineTemplate);

// What one line gave; no value when the line makes no area.
struct AreaLineFields {
  std::optional<std::string> name;
  std::string path;
  std::optional<std::string> info;
};

// Matches one line against the items, logging each item at level 5. The info
// of an I item that begins with a double quote, "(" or "{" runs on to the
// closing character (or the line end); a plain word is the info alone, unless
// I is the last item: then the info is the rest of the line, blanks included.
std::optional<AreaLineFields> ParseAreaLine(std::string_view line,
                                            const std::vector<AreaItem>& items);

// Reads every line of the open area list, enters each area it gives (a line
// without a name gets the number of the area, written with at least two
// digits, as its name) and returns the new area count.
size_t ParseAreaList(const SectionRecord& section, TextReader& list,
                     const std::vector<AreaItem>& items, AreaTable& table);

// Reads the area list named by an AreaScan section with its template and
// returns the new area count; a section without a name or a template, or a
// list that cannot be opened, adds nothing. Each of these is also reported,
// with its line, to `problems` when given (CHECK), and so is a template
// without a ^P item, which makes no area of any line.
size_t ScanAreaList(const SectionRecord& section, AreaTable& table, FileSystem& files,
                    Diagnostics* problems = nullptr);

}  // namespace tessaron

#endif  // TESSARON_AREAS_AREA_LIST_H_
