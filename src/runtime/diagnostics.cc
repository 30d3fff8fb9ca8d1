/*
 * Formats line places as "FILE:LINE" and sends problems to one of three places: straight to the
 * console, into a collection without duplicates that is written later in place order, or to the
 * log.
 */
#include "runtime/diagnostics.h"

#include <algorithm>

#include "runtime/console.h"
#include "runtime/run_log.h"

namespace tessaron {

std::string PlaceText(const LinePlace& place) {
  std::string text(place.file);
  if (place.line != 0) {
    text += ':';
    text += std::to_string(place.line);
  }
  return text;
}

void ConsoleDiagnostics::Report(const LinePlace& place, std::string_view text) {
  Console("%s: %.*s\n", PlaceText(place).c_str(), static_cast<int>(text.size()), text.data());
}

void GatheredDiagnostics::Report(const LinePlace& place, std::string_view text) {
  // The key joins file, line and text with NUL bytes, so different splits of the same characters
  // give different keys.
  std::string key(place.file);
  key += '\0';
  key += std::to_string(place.line);
  key += '\0';
  key += text;
  if (!seen_.insert(std::move(key)).second) return;
  problems_.push_back({std::string(place.file), place.line, std::string(text)});
}

void GatheredDiagnostics::WriteSorted() const {
  std::vector<const Problem*> sorted;
  for (const Problem& problem : problems_) sorted.push_back(&problem);
  // Sorting pointers leaves problems_ in the order found. The stable sort keeps the problems of
  // one file and line in the order they were reported, and file names compare as byte strings.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Problem* a, const Problem* b) {
    return a->file != b->file ? a->file < b->file : a->line < b->line;
  });
  for (const Problem* problem : sorted) {
    Console("%s: %s\n", PlaceText({problem->file, problem->line}).c_str(), problem->text.c_str());
  }
}

void LogWhere(int level, const LinePlace& place, std::string_view subject,
              std::string_view reason) {
  // Returns before PlaceText is built when the log would drop the line anyway.
  if (place.file.empty() || !LogWants(level)) return;
  const std::string where = PlaceText(place);
  if (reason.empty()) {
    Log(level, "%s: %.*s", where.c_str(), static_cast<int>(subject.size()), subject.data());
  } else {
    Log(level, "%s: %.*s: %.*s", where.c_str(), static_cast<int>(subject.size()), subject.data(),
        static_cast<int>(reason.size()), reason.data());
  }
}

}  // namespace tessaron
