// Where each keyword means something, and CHECK's look at the configuration's
// lines with it: a keyword in a section that never reads it is a sysop's
// mistake that a run passes over in silence.
#ifndef TESSARON_CHECK_KEYWORD_USE_H_
#define TESSARON_CHECK_KEYWORD_USE_H_

#include <string_view>

#include "config/configuration_reader.h"
#include "runtime/diagnostics.h"

namespace tessaron {

// The sections a keyword means something in, as bits.
enum SectionBits : unsigned {
  kInGlobal = 1,  // the global section (and so every section that inherits it)
  kInAreaScan = 2,
  kInDescScan = 4,
  kInList = 8,
  kInMailScan = 16,
};

// The bits of a keyword (not a section keyword); 0 when the table has no row.
// A keyword added to the keyword table gets a row here too.
unsigned KeywordSections(std::string_view keyword);

// Reports every line whose keyword means nothing in the section it stands in,
// and a template (AreaLine, DescLine, FileLine) in the global section, where
// it becomes the first template of every section and no section's own is
// ever used.
void CheckKeywordUse(const ConfigFile& config, Diagnostics& problems);

}  // namespace tessaron

#endif  // TESSARON_CHECK_KEYWORD_USE_H_
