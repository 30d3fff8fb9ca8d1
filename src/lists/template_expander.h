// Turns one template line of a list into output text for one subject file.
//
// A code is a lead character ("%" fixed width, "^" natural), any digits and
// periods (they only count as columns of the field) and a code letter. Values
// come from the subject file, its area, the list's section and totals, or the
// clock. Anything else in the template is copied.
#ifndef TESSARON_LISTS_TEMPLATE_EXPANDER_H_
#define TESSARON_LISTS_TEMPLATE_EXPANDER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/section_record.h"
#include "files/file_entry.h"
#include "lists/field_format.h"
#include "lists/list_kind.h"
#include "platform/clock.h"
#include "textio/code_page.h"
#include "textio/text_file.h"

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
// Storage that the expansions of one list reuse, so that a line costs no
// allocation once the list is under way. It carries nothing from one
// expansion to the next but the wrap layout, which is the same for the whole
// list.
struct ExpansionScratch {
  std::string line;   // the line being expanded
  std::string value;  // the value of one code
  std::string field;  // a padded field before it is escaped (HTML lists)
  std::optional<WrapLayout> wrap;  // made on the first wrapped description
  bool afterOpener = false;  // JSON: the last line written ended in "[" or "{"
};

// What every expansion of one list shares. `kind` is decided by the list
// writer once per list. `converter`, when set, turns every expanded line from
// the board's code page into UTF-8 as it is written (HTML, XML and JSON lists).
struct ListContext {
  const SectionRecord& section;
  const ListTotals& totals;
  Clock& clock;  // current date and time (codes D and E)
  ListKind kind = ListKind::kText;
  CodePageConverter* converter = nullptr;
  // Working storage, not part of what the list is: expanding changes it
  // through a context that is otherwise read only.
  mutable ExpansionScratch scratch{};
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
