#include "files/description_pool.h"

#include <algorithm>
#include <limits>

#include "base/compare.h"
#include "runtime/run_log.h"
#include "textio/text_file.h"

namespace tessaron {

namespace {

// Deviation (mended fault): pool lines are read whole. Read in pieces of 2046 characters, the
// tail of a longer line (the pool update writes them) was taken for an entry
// of its own: a wrong file got a description, or the search ended early.
constexpr size_t kWholeLine = std::numeric_limits<size_t>::max() / 2;

bool IsNoteLine(std::string_view line) {
  return !line.empty() && (line.front() == ' ' || line.front() == '\t');
}

}  // namespace

bool DescriptionPool::Load(std::string_view path) {
  if (path_ && *path_ == path) return opened_;
  path_ = std::string(path);
  text_ = TextBuffer();
  lines_.clear();
  inOrder_ = true;
  TextReader reader = OpenTextFile(files_, path);
  opened_ = reader.is_open();
  if (!opened_) return false;
  ++loads_;
  // The pool is read whole in one go and cut into lines in memory; the kept
  // lines are places in that one buffer. A read error ends the pool where it
  // happened, as it ended reading line by line.
  (void)reader.ReadAll(&text_);
  TextPieces pieces(&text_);
  // Pieces keep their line end: a lookup compares the line as read, line end
  // included, so the order of the kept lines must be taken the same way.
  std::string_view piece;
  while (pieces.Next(kWholeLine, &piece)) {
    if (IsNoteLine(piece)) continue;
    const int order = lines_.empty() ? 1 : CompareText(piece, LineText(lines_.back()));
    if (order < 0) inOrder_ = false;
    if (order <= 0) continue;  // never the first line that fails to sort before a name
    lines_.push_back({static_cast<size_t>(piece.data() - text_.data()), piece.size()});
  }
  return true;
}

size_t PoolEntryNameEnd(std::string_view line) {
  const size_t tab = line.find('\t');
  return tab != std::string_view::npos ? tab : std::min(line.find(' '), line.size());
}

bool LookupPool(DescriptionPool& pool, std::string_view path, std::string_view name,
                std::string* description, const LinePlace* where) {
  if (path.empty()) return false;
  if (!pool.Load(path)) {
    Log(5, "Failed to open pool %s", std::string(path).c_str());
    if (where && LogWants(5)) {
      LogWhere(5, *where, "DescPool", pool.files_.CheckAccess(path, Access::kReadFile).reason());
    }
    return false;
  }
  const size_t n = name.size();
  const auto& lines = pool.lines_;
  const auto found = std::partition_point(lines.begin(), lines.end(), [&](const auto& line) {
    return CompareTextPrefix(pool.LineText(line), name, n) < 0;
  });
  if (found == lines.end()) return false;
  std::string_view line = pool.LineText(*found);
  if (CompareTextPrefix(line, name, n) > 0) return false;
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  const size_t separator = line.find_first_of(" \t", n);
  if (separator == std::string_view::npos) return false;
  description->assign(line.substr(separator));
  Log(5, "Found description for %s in pool", std::string(name).c_str());
  return true;
}

}  // namespace tessaron
