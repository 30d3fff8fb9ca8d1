// Another board's file list with its FileLine template: the first part of the
// input is the template, the rest the list.
#include <string>
#include <vector>

#include "fuzz_main_init.h"
#include "pool/foreign_list.h"
#include "textio/text_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaron::fuzzing::FuzzScope scope;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view lineTemplate = tessaron::fuzzing::NextPart(&input);
  std::vector<std::string> items;
  size_t at = 0;
  // Splits the template part into items at spaces, tabs and newlines; runs of separators add
  // nothing, so "^n  ^s" gives just "^n" and "^s".
  while (at < lineTemplate.size()) {
    const size_t end = lineTemplate.find_first_of(" \t\n", at);
    const size_t stop = end == std::string_view::npos ? lineTemplate.size() : end;
    if (stop > at) items.emplace_back(lineTemplate.substr(at, stop - at));
    at = stop + 1;
  }
  scope.files.files["OTHER.LST"] = std::string(input);
  tessaron::SectionRecord section;
  section.BadDesc = {"n/a"};
  section.SkipDesc = {"New:"};
  tessaron::WholeText list;
  // An input whose list can't be opened ends here.
  if (!list.Open(scope.files, "OTHER.LST")) return 0;
  tessaron::PoolEntryTable table;
  tessaron::ParseForeignList(section, list.bytes(), items, &table);
  // The sort runs on whatever the parser produced, so malformed lists also reach it.
  tessaron::SortOneEntryPerName(&table);
  return 0;
}
