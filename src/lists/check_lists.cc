/*
 * Checks every List section of the configuration for what would keep its list file from being
 * written, and reports each problem through Diagnostics instead of stopping. CheckLists walks the
 * section table, reports a List section without a name and skips the rest of its checks, and
 * otherwise runs three checks in turn. The first is that the folders of the file names the section
 * yields can be written. The second is that the "@" include files of ListHeader and ListFooter can
 * be read. The third is that a UTF-8 list's CodePage opens a converter. LetsIn decides which areas
 * a coded name is expanded for.
 */
#include "lists/check_lists.h"

#include <set>
#include <string>

#include "base/text_helpers.h"
#include "config/keyword_table.h"
#include "files/file_entry.h"
#include "lists/list_kind.h"
#include "lists/list_writer.h"
#include "textio/code_page.h"

namespace tessaron {

namespace {

// An area counts when its privilege is not above MaxLevel and its name matches at least one
// AreaMask entry; an empty AreaMask drops the mask test, so the privilege alone decides.
bool LetsIn(const SectionRecord& section, const AreaRecord& area) {
  if (area.privilege > section.MaxLevel) return false;
  if (section.AreaMask.empty()) return true;
  for (const std::string& mask : section.AreaMask) {
    if (MatchMask(area.name, mask)) return true;
  }
  return false;
}

// The file names the section's name gives: one per area it lets in when the
// name holds a code, else the name itself.
std::set<std::string> ListFileNames(const SectionRecord& section, const AreaTable& areas) {
  const std::string_view name = TextOf(section.name);
  std::set<std::string> names;
  if (name.find('^') == std::string_view::npos) {
    names.emplace(name);
    return names;
  }
  // Only the area of the FileEntry is set before the name is built, and the set folds areas whose
  // expanded names are equal into one entry.
  for (const auto& entry : areas.entries) {
    if (!LetsIn(section, entry->record)) continue;
    FileEntry file;
    file.area = entry.get();
    names.insert(BuildListFileName(file, name));
  }
  return names;
}

void CheckListFolders(const SectionRecord& section, const AreaTable& areas, FileSystem& files,
                      Diagnostics& problems) {
  const std::string setting = "List " + std::string(TextOf(section.name));
  std::set<std::string> folders;
  for (const std::string& name : ListFileNames(section, areas)) {
    // The append mark is stripped before the directory part is taken; an empty directory part is
    // reported as ".".
    const std::string folder(DirectoryPart(WithoutAppendMark(name)));
    // A folder shared by several list files of the section is checked, and reported, only once.
    if (!folders.insert(folder).second) continue;
    if (const FileResult access = files.CheckAccess(folder, Access::kWriteFolder); !access) {
      problems.Report(PlaceOf(section, section.line), setting + ": the folder " +
                                                          (folder.empty() ? "." : folder) +
                                                          " cannot be written: " + access.reason());
    }
  }
}

// The member pointer lets one function serve both ListHeader and ListFooter; `keyword` only labels
// the report.
void CheckIncludes(const SectionRecord& section, TextList SectionRecord::*field,
                   std::string_view keyword, FileSystem& files, Diagnostics& problems) {
  const TextList& lines = section.*field;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Only lines beginning with "@" name an include file, whose path is the rest of the line; the
    // report points at that line's own source line.
    if (lines[i].empty() || lines[i].front() != '@') continue;
    const std::string_view include = std::string_view(lines[i]).substr(1);
    if (const FileResult access = files.CheckAccess(include, Access::kReadFile); !access) {
      problems.Report(PlaceOf(section, LineOf(section, field, i)),
                      std::string(keyword) + " " + lines[i] +
                          ": the include file cannot be read: " + access.reason());
    }
  }
}

void CheckCodePage(const SectionRecord& section, Diagnostics& problems) {
  const ListFormat& format = ListFormatOf(ListKindOf(TextOf(section.name)));
  // A converter is needed only for a UTF-8 list with a nonzero CodePage; 0 asks for no conversion.
  if (!format.utf8 || section.CodePage == 0) return;
  if (CodePageConverter(section.CodePage).is_open()) return;
  const unsigned line = LineOf(section, &SectionRecord::CodePage);
  // LineOf gives 0 when no CodePage line is recorded; the report then falls back to the section's
  // own line.
  problems.Report(PlaceOf(section, line != 0 ? line : section.line),
                  "CodePage " + std::to_string(section.CodePage) +
                      " is not known to the system's iconv; the " + std::string(format.name) +
                      " list " + std::string(TextOf(section.name)) +
                      " would be written unconverted");
}

}  // namespace

void CheckLists(const SectionTable& sections, const AreaTable& areas, FileSystem& files,
                Diagnostics& problems) {
  // Sections are taken from index 1 on; entry 0 is never checked.
  for (size_t i = 1; i < sections.size(); ++i) {
    const SectionRecord& section = sections[i];
    if (section.type != SectionType::kList) continue;
    // A nameless section gets only this report, since every later check works from the name.
    if (!HasText(section.name)) {
      problems.Report(PlaceOf(section, section.line), "List without the name of a list file");
      continue;
    }
    CheckListFolders(section, areas, files, problems);
    CheckIncludes(section, &SectionRecord::ListHeader, "ListHeader", files, problems);
    CheckIncludes(section, &SectionRecord::ListFooter, "ListFooter", files, problems);
    CheckCodePage(section, problems);
  }
}

}  // namespace tessaron
