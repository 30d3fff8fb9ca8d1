// One collected file, and the tables that hold the files of a run.
#ifndef TESSARON_FILES_FILE_ENTRY_H_
#define TESSARON_FILES_FILE_ENTRY_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "areas/area_table.h"
#include "platform/file_system.h"

namespace tessaron {

constexpr uint16_t kNoSizeLimit = 0x0001;  // flag letter B of a description
constexpr uint16_t kNoTimeLimit = 0x0002;  // flag letter T

// The nine directory fields (FileStatus) are copied from the file's directory
// entry, or all 0 when a catalog names a file that is not on disk.
struct FileEntry : FileStatus {
  AreaEntry* area = nullptr;  // never null once collected
  // The name as the catalog line spells it (without the quotes of a quoted
  // name), or as the directory spells it for a file found only on disk; any
  // length the file system allows, not only 12 characters.
  std::string name;
  std::optional<std::string> description;  // none when there is no usable one
  uint16_t flags = 0;
  uint64_t downloadCount = 0;
  uint16_t selected = 0;  // scratch mark of the list filter and ordering
};

// The collected files of a run, in area order; owns them. The table grows as
// the board needs. Deviation: the old table stopped at 16000 files and cut the
// board short.
struct FileTable {
  std::vector<std::unique_ptr<FileEntry>> entries;
  size_t count() const { return entries.size(); }
};

// One list's selection: borrowed references into the FileTable; it grows with
// the FileTable.
struct ListTable {
  std::vector<FileEntry*> entries;
};

}  // namespace tessaron

#endif  // TESSARON_FILES_FILE_ENTRY_H_
