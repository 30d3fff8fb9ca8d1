// The description syntax of catalogs and pools: blanks, an optional flag group
// ("/" and letters: B no size limit, T no time limit), an optional download
// counter ("[12]"), then the text proper; BadDesc prefixes mark worthless
// descriptions and at most one SkipDesc prefix is cut off the front.
#ifndef TESSARON_FILES_DESCRIPTION_PARSER_H_
#define TESSARON_FILES_DESCRIPTION_PARSER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/section_record.h"

namespace tessaron {

// Where the parts of a raw description lie: the flag group, the counter, and
// the text proper, as ParseDescription finds them (the text after a NUL
// aside). A counter without its "]" runs to the end: the text proper is then
// empty.
struct DescriptionHead {
  bool hasFlags = false;
  bool hasCounter = false;
  bool counterClosed = false;  // the counter has its "]"
  size_t flagsStart = 0;       // the flag letters: [flagsStart, flagsEnd)
  size_t flagsEnd = 0;
  size_t counterStart = 0;     // just after the "["
  size_t textStart = 0;        // the text proper: from here to the end
};
DescriptionHead ReadDescriptionHead(std::string_view raw);

// Returns the clean description, or none when nothing is left. Only sets bits
// in `flags` (never clears them) and writes `downloadCount` only when the text
// holds a counter; the caller sets both to 0 before the first call for a file.
std::optional<std::string> ParseDescription(const SectionRecord& section, std::string_view raw,
                                            uint16_t* flags, uint64_t* downloadCount);

// A text that holds no flags and no counter (a descript.ion's description):
// leading blanks skipped, then BadDesc and SkipDesc as above. A text that
// begins with "[" or "/" keeps it.
std::optional<std::string> ParsePlainDescription(const SectionRecord& section,
                                                 std::string_view text);

// The same as ParseDescription, as a view into `raw` (the clean description is
// always a part of it): for callers that copy it on anyway.
std::optional<std::string_view> ParseDescriptionView(const SectionRecord& section,
                                                     std::string_view raw, uint16_t* flags,
                                                     uint64_t* downloadCount);

}  // namespace tessaron

#endif  // TESSARON_FILES_DESCRIPTION_PARSER_H_
