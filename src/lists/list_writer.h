// Writes the list file(s) of one List section: ListHeader once per file, then
// per area run an AreaHeader, one FileLine per file and an AreaFooter, and
// ListFooter at the bottom. Header and footer lines may pull in include files
// ("@name") or run commands ("!command"). The section's name is the file name;
// "^N" and "^P" in it give each area a file of its own, a leading "+" appends,
// and the extension decides the list's kind (list_kind.h): ".IPF" makes IPF
// source for the help compiler, ".HTM" or ".HTML" a web page in UTF-8.
#ifndef TESSARON_LISTS_LIST_WRITER_H_
#define TESSARON_LISTS_LIST_WRITER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "config/section_record.h"
#include "files/file_entry.h"
#include "lists/template_expander.h"
#include "platform/platform.h"
#include "textio/text_file.h"

namespace tessaron {

// The output file name for `file`: "^N" gives its area's name, "^P" its
// catalog directory, "^" and another character that character, a "^" at the
// end nothing. The name is kept whole, however long it grows: a shortened
// name would write the list somewhere the sysop did not ask for.
std::string BuildListFileName(const FileEntry& file, std::string_view nameTemplate);

// The totals of the first n entries of the list.
ListTotals ComputeListTotals(const ListTable& list, size_t n);

// Writes header or footer lines into `listFile` for `subject`. An "@" line
// names an include file whose lines are expanded (no nesting); a "!" line
// closes the list file, runs the command and goes on writing at the end of
// what the command left in the file (named `listName`, without a leading
// "+"): a list still written under its temporary name `*pending` is put in
// place first, so that the command sees it, and the rest is written into a
// copy of what the command left, under a new temporary name, put in place
// when the list is done. Returns the list file, which is not open when the
// reopen failed.
TextWriter WriteTemplateLines(TextWriter listFile, const TextList& lines, const FileEntry& subject,
                              const ListContext& context, std::string_view listName,
                              const Platform& platform, std::string* pending);

// Writes the list of the first n entries of the ListTable (in list order).
// With n = 0 no file is opened, created or changed. An HTML list is converted
// from the section's CodePage to UTF-8; a code page iconv does not know is
// reported on the console and the list is written unconverted.
void WriteList(const SectionRecord& section, const ListTable& list, size_t n,
               const Platform& platform);

}  // namespace tessaron

#endif  // TESSARON_LISTS_LIST_WRITER_H_
