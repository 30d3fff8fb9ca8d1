// What the formats' probes share: looking at the files of a base by reading
// alone, without a lock and without opening anything for writing.
#ifndef TESSARON_MSGBASE_BASE_PROBE_H_
#define TESSARON_MSGBASE_BASE_PROBE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tessaron {

// What keeps `file`, a file of a base of the named format, from being read
// and written ("the Squish file X cannot be read: No such file or
// directory"); "" when nothing does. With `written` false only reading counts.
std::string ProbeBaseFile(FileSystem& files, std::string_view format, const std::string& file,
                          bool written = true);

// The first `size` bytes of `file`: fewer when it is shorter, none when it
// cannot be read.
std::string FirstBytes(FileSystem& files, std::string_view file, size_t size);

}  // namespace tessaron

#endif  // TESSARON_MSGBASE_BASE_PROBE_H_
