// Turns one template line of a list into output text for one subject file.
//
// A code is a lead character ("%" fixed width, "^" natural), any digits and
// periods (they only count as columns of the field) and a code letter. Values
// come from the subject file, its area, the list's section and totals, or the
// clock. Anything else in the template is copied.
#ifndef TESSARON_LISTS_TEMPLATE_EXPANDER_H_
#define TESSARON_LISTS_TEMPLATE_EXPANDER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "config/section_record.h"
#include "files/file_entry.h"
#include "lists/list_kind.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/text_file.h"

namespace tessaron {

// The totals of one whole list (also when it is split over several files).
// The totals are 64-bit (Deviation: the old 16-bit counts and 32-bit byte total
// wrapped around on large lists).
struct ListTotals {
  uint64_t areaRuns = 0;    // a run starts at the first file and at every change of area
  uint64_t totalBytes = 0;  // sum of the sizes
  uint64_t totalFiles = 0;
};

// Deviation: the list's kind (IPF mode among them) travels in this context
// instead of a process-wide flag (same output, no state left between lists).
// What every expansion of one list shares. `kind` is decided by the list
// writer once per list. `converter`, when set, turns every expanded line from
// the board's code page into UTF-8 as it is written (HTML lists).
struct ListContext {
  const SectionRecord& section;
  const ListTotals& totals;
  Clock& clock;  // current date and time (codes D and E)
  ListKind kind = ListKind::kText;
  CodePageConverter* converter = nullptr;
};

// The expansion of `tmpl` for `file`, without a line end. A wrapped
// description (code w) puts "\n" between its lines. The text grows as needed:
// nothing is cut for length.
std::string ExpandTemplateLine(const FileEntry& file, std::string_view tmpl,
                               const ListContext& context);

// Expands the template and writes it with one line end to the list file.
void ExpandTemplate(TextWriter& listFile, const FileEntry& file, std::string_view tmpl,
                    const ListContext& context);

}  // namespace tessaron

#endif  // TESSARON_LISTS_TEMPLATE_EXPANDER_H_
