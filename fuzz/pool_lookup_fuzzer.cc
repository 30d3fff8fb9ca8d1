// The pool lookup on an arbitrary pool, checked against a plain reading of the
// pool from its start for every name: the first part of the input holds the
// names (one per line), the rest is the pool.
#include <cstdlib>

#include "base/compare.h"
#include "files/description_pool.h"
#include "fuzz_main_init.h"
#include "textio/text_file.h"

namespace {

// The pool lookup as the pool format defines it, reading the file anew.
bool ReadingLookup(tessaron::FileSystem& files, std::string_view name, std::string* found) {
  tessaron::TextReader reader = tessaron::OpenTextFile(files, "POOL.TXT");
  std::string line;
  while (reader.ReadLine(std::string::npos / 2, &line)) {  // lines are read whole
    if (line[0] == ' ' || line[0] == '\t') continue;
    const int order = tessaron::CompareTextPrefix(line, name, name.size());
    if (order < 0) continue;
    if (order > 0) return false;
    if (line.back() == '\n') line.pop_back();
    const size_t blank = line.find_first_of(" \t", name.size());  // behind the whole name
    if (blank == std::string::npos) return false;
    *found = line.substr(blank);
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaron::fuzzing::FuzzScope scope;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view names = tessaron::fuzzing::NextPart(&input);
  scope.files.files["POOL.TXT"] = std::string(input);
  tessaron::DescriptionPool pool(scope.files);
  while (!names.empty()) {
    const size_t nl = names.find('\n');
    const std::string_view name = names.substr(0, nl);
    names.remove_prefix(nl == std::string_view::npos ? names.size() : nl + 1);
    std::string fast, slow;
    const bool inMemory = tessaron::LookupPool(pool, "POOL.TXT", name, &fast);
    const bool reading = ReadingLookup(scope.files, name, &slow);
    if (inMemory != reading || (inMemory && fast != slow)) std::abort();
  }
  return 0;
}
