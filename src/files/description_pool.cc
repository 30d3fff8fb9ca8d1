#include "files/description_pool.h"

#include <algorithm>

#include "base/compare.h"
#include "base/compare_key.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

// Deviation (mended fault): pool lines are read whole. Read in pieces of 2046 characters, the
// tail of a longer line (the pool update writes them) was taken for an entry
// of its own: a wrong file got a description, or the search ended early.

bool IsNoteLine(const TextLine& line) {
  return !line.text.empty() && (line.text[0] == ' ' || line.text[0] == '\t');
}

// The character at `i` of the line as a reader hands it out: its text, then
// its line end as "\n".
unsigned char CharAt(const TextLine& line, size_t i) {
  return i < line.text.size() ? static_cast<unsigned char>(line.text[i]) : '\n';
}

// Two lines compared with the shared compare as a reader hands them out,
// line ends included.
int CompareLines(const TextLine& a, const TextLine& b) {
  const size_t common = std::min(a.text.size(), b.text.size());
  const int order = CompareText(a.text.substr(0, common), b.text.substr(0, common));
  if (order != 0) return order;
  const size_t aSize = a.text.size() + (a.ended ? 1 : 0);
  const size_t bSize = b.text.size() + (b.ended ? 1 : 0);
  for (size_t i = common; i < std::min(aSize, bSize); ++i) {
    const int x = FoldCase(CharAt(a, i));
    const int y = FoldCase(CharAt(b, i));
    if (x != y) return x - y;
  }
  return aSize == bSize ? 0 : (aSize < bSize ? -1 : 1);
}

// The compare key of the line as a reader hands it out (base/compare_key.h):
// its line end is a "\n" behind its text.
uint64_t LineKey(const TextLine& line) {
  uint64_t key = CompareKey(line.text);
  if (line.ended && line.text.size() < 8) key |= uint64_t{'\n'} << (56 - 8 * line.text.size());
  return key;
}

// The line, line end included, against `name` over the name's length only.
int CompareWithName(const TextLine& line, std::string_view name) {
  const size_t n = name.size();
  if (line.text.size() >= n || !line.ended) return CompareTextPrefix(line.text, name, n);
  const size_t size = line.text.size();
  const int order = CompareText(line.text, name.substr(0, size));
  if (order != 0) return order;
  // The line end is the next character compared.
  const int c = FoldCase(static_cast<unsigned char>(name[size]));
  if (c != '\n') return '\n' - c;
  return size + 1 == n ? 0 : -1;
}

}  // namespace

bool DescriptionPool::Load(std::string_view path) {
  if (path_ && *path_ == path) return text_.is_open();
  path_ = std::string(path);
  lines_.clear();
  inOrder_ = true;
  if (!text_.Open(files_, path)) return false;
  ++loads_;
  // One pass over the lines in place keeps where the running maxima begin.
  const std::string_view bytes = text_.bytes();
  TextLines lines(bytes);
  TextLine line, last;
  uint64_t lastKey = 0;
  while (lines.Next(&line)) {
    if (IsNoteLine(line)) continue;
    // Most neighbours differ in their first eight bytes: their keys decide.
    const uint64_t key = LineKey(line);
    const int order = lines_.empty()   ? 1
                      : key != lastKey ? (key < lastKey ? -1 : 1)
                                       : CompareLines(line, last);
    if (order < 0) inOrder_ = false;
    if (order <= 0) continue;  // never the first line that fails to sort before a name
    lines_.push_back(line.start);
    last = line;
    lastKey = key;
  }
  return true;
}

bool LookupPool(DescriptionPool& pool, std::string_view path, std::string_view name,
                std::string* description) {
  if (path.empty()) return false;
  if (!pool.Load(path)) {
    Log(5, "Failed to open pool %s", std::string(path).c_str());
    return false;
  }
  const std::string_view bytes = pool.text_.bytes();
  const auto lineAt = [bytes](size_t start) {
    TextLine line;
    (void)LineAt(bytes, start, &line);  // a kept line is a line
    return line;
  };
  const auto& lines = pool.lines_;
  const auto found = std::partition_point(lines.begin(), lines.end(), [&](size_t start) {
    return CompareWithName(lineAt(start), name) < 0;
  });
  if (found == lines.end()) return false;
  const TextLine line = lineAt(*found);
  if (CompareWithName(line, name) > 0) return false;
  const size_t separator = line.text.find_first_of(" \t", name.size());
  if (separator == std::string_view::npos) return false;
  description->assign(line.text.substr(separator));
  Log(5, "Found description for %s in pool", std::string(name).c_str());
  return true;
}

}  // namespace tessaron
