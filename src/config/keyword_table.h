// The vocabulary of the configuration file: 42 keywords (the 36 of the
// original vocabulary, ArchiveDesc, CodePage, GroupedSizes, JoinLines, Keep8Bit
// and MailTime), each
// with the kind of value it takes and the SectionRecord field it fills.
#ifndef TESSARON_CONFIG_KEYWORD_TABLE_H_
#define TESSARON_CONFIG_KEYWORD_TABLE_H_

#include <cstddef>
#include <string_view>

#include "config/section_record.h"
#include "runtime/diagnostics.h"

namespace tessaron {

enum class KeywordKind { kString, kList, kNumber, kSection };

struct KeywordEntry {
  std::string_view keyword;
  KeywordKind kind;
  SharedText SectionRecord::*text = nullptr;  // kString
  TextList SectionRecord::*list = nullptr;    // kList
  int16_t SectionRecord::*number = nullptr;   // kNumber
  SectionType section = SectionType::kGlobal;  // kSection: the section it starts
};

// Deviation: keywords beyond the original 36: CodePage, for HTML lists (the
// original vocabulary has no web pages and no conversion to UTF-8), the
// opt-in options for real boards' text GroupedSizes, JoinLines and Keep8Bit,
// ArchiveDesc, descriptions from the files' archives, and MailTime, the mail
// robot's time in a run.
constexpr size_t kKeywordCount = 42;

// The rows, ordered by keyword name in the shared compare's order.
extern const KeywordEntry KeywordTable[kKeywordCount];

// Binary search for a whole word, A to Z folded; null when it is no keyword.
const KeywordEntry* FindKeyword(std::string_view word);

// The line that set a string or number setting of `section`: the last line
// that did, in the section or in the global section before it; 0 when none
// did (the default holds).
unsigned LineOf(const SectionRecord& section, SharedText SectionRecord::*field);
unsigned LineOf(const SectionRecord& section, int16_t SectionRecord::*field);
// The line of entry `index` of a list setting; 0 when there is no such entry.
unsigned LineOf(const SectionRecord& section, TextList SectionRecord::*field, size_t index);

// A line of the file `section` was read from.
LinePlace PlaceOf(const SectionRecord& section, unsigned line);

}  // namespace tessaron

#endif  // TESSARON_CONFIG_KEYWORD_TABLE_H_
