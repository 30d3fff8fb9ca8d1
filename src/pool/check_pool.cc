/*
 * Checks the configuration's sections for CHECK and reports each setting that would keep the pool
 * from being merged or read. The first section is the global one. Every later DescScan section
 * gets its file list, template and own pool checked, while the global pool is checked last for
 * reading only. When the global section names no DescPool, each DescScan section gets one report
 * and is not checked further.
 */
#include "pool/check_pool.h"

#include <string>

#include "base/text_helpers.h"
#include "config/keyword_table.h"

namespace tessaron {

namespace {

// The pool a section names: readable when it is there, and its folder
// writable when a merge will replace it.
void CheckPoolFile(const SectionRecord& section, bool merged, FileSystem& files,
                   Diagnostics& problems) {
  // With no pool named there is nothing to check.
  if (!HasText(section.DescPool)) return;
  const std::string& pool = *section.DescPool;
  const LinePlace place = PlaceOf(section, LineOf(section, &SectionRecord::DescPool));
  const std::string setting = "DescPool " + pool;
  const FileResult read = files.CheckAccess(pool, Access::kReadFile);
  // A pool that does not exist yet is not reported; only one that exists but cannot be read is.
  if (!read && !read.missing()) {
    problems.Report(place, setting + ": the pool cannot be read: " + read.reason());
  }
  if (!merged) return;
  // An empty folder part means the current folder, which the message shows as ".".
  const std::string_view folder = DirectoryPart(pool);
  if (const FileResult write = files.CheckAccess(folder, Access::kWriteFolder); !write) {
    problems.Report(place, setting + ": the folder " +
                               (folder.empty() ? "." : std::string(folder)) +
                               " cannot be written: " + write.reason());
  }
}

void CheckDescScan(const SectionRecord& section, FileSystem& files, Diagnostics& problems) {
  const LinePlace place = PlaceOf(section, section.line);
  if (!HasText(section.name)) {
    problems.Report(place, "DescScan without the name of a file list");
    return;
  }
  const std::string setting = "DescScan " + *section.name;
  if (const FileResult read = files.CheckAccess(*section.name, Access::kReadFile); !read) {
    problems.Report(place, setting + ": the file list cannot be read: " + read.reason());
  }
  const std::string* lineTemplate = FirstTemplate(section);
  // A template of blanks and line ends alone counts as none.
  if (!lineTemplate || lineTemplate->find_first_not_of(" \t\r\n") == std::string::npos) {
    problems.Report(place, setting + ": no FileLine template to read it with");
  }
  if (!HasText(section.DescPool)) {
    problems.Report(place, setting + ": no DescPool to merge its descriptions into");
  }
}

}  // namespace

void CheckPool(const SectionTable& sections, FileSystem& files, Diagnostics& problems) {
  // The table must hold at least the global section for front() to be valid.
  const SectionRecord& global = sections.front();
  for (size_t i = 1; i < sections.size(); ++i) {
    const SectionRecord& section = sections[i];
    if (section.type != SectionType::kDescScan) continue;
    // POOL runs only for a pool named in the global section.
    if (!HasText(global.DescPool)) {
      problems.Report(PlaceOf(section, section.line),
                      "DescScan " + std::string(TextOf(section.name)) +
                          ": POOL merges nothing without a DescPool in the global section");
      continue;
    }
    CheckDescScan(section, files, problems);
    // The section's own DescPool is checked, including write access to its folder.
    CheckPoolFile(section, /*merged=*/true, files, problems);
  }
  CheckPoolFile(sections.front(), /*merged=*/false, files, problems);
}

}  // namespace tessaron
