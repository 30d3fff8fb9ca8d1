// The description syntax of catalogs and pools: blanks, an optional flag group
// ("/" and letters: B no size limit, T no time limit), an optional download
// counter ("[12]"), then the text proper; BadDesc prefixes mark worthless
// descriptions and at most one SkipDesc prefix is cut off the front.
#ifndef TESSARON_FILES_DESCRIPTION_PARSER_H_
#define TESSARON_FILES_DESCRIPTION_PARSER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/section_record.h"

namespace tessaron {

// Returns the clean description, or none when nothing is left. Only sets bits
// in `flags` (never clears them) and writes `downloadCount` only when the text
// holds a counter; the caller sets both to 0 before the first call for a file.
std::optional<std::string> ParseDescription(const SectionRecord& section, std::string_view raw,
                                            uint16_t* flags, uint64_t* downloadCount);

// The same, as a view into `raw` (the clean description is always a part of
// it): for callers that copy it on anyway.
std::optional<std::string_view> ParseDescriptionView(const SectionRecord& section,
                                                     std::string_view raw, uint16_t* flags,
                                                     uint64_t* downloadCount);

}  // namespace tessaron

#endif  // TESSARON_FILES_DESCRIPTION_PARSER_H_
