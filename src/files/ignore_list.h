// Which files found on disk but named by no catalog line are left out of the
// collection: the catalogs themselves (names beginning with FILES.) and every
// name that begins with an IgnoreFile entry.
#ifndef TESSARON_FILES_IGNORE_LIST_H_
#define TESSARON_FILES_IGNORE_LIST_H_

#include <string_view>

#include "config/section_record.h"

namespace tessaron {

// True when the file is ignored. IgnoreFile entries are prefixes, not masks:
// "*.TMP" matches only names that begin with those five characters, and an
// empty entry ignores every file.
bool IsIgnoredFile(const SectionRecord& section, std::string_view name);

}  // namespace tessaron

#endif  // TESSARON_FILES_IGNORE_LIST_H_
