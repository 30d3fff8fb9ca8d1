#include "pool/pool_merge.h"

#include <algorithm>
#include <cstring>

#include "base/compare.h"
#include "base/compare_key.h"
#include "base/text_helpers.h"
#include "files/description_pool.h"

namespace tessaron {

namespace {

// The buffer goes to the writer once it holds this much.
constexpr size_t kHandOver = 1 << 20;

// The name of an entry text "NAME\tdescription".
std::string_view EntryName(std::string_view entry) {
  return entry.substr(0, std::min(entry.find('\t'), entry.size()));
}

// A blank or a tab anywhere in the line: then it has a name and a
// description (PoolEntryNameEnd finds it short of the line's end).
bool HasSeparator(std::string_view content) {
  return std::any_of(content.begin(), content.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The shared compare of two names, through their keys first.
int CompareNames(std::string_view a, uint64_t aKey, std::string_view b) {
  const uint64_t bKey = CompareKey(b);
  if (aKey != bKey) return aKey < bKey ? -1 : 1;
  return CompareText(a, b);
}

}  // namespace

PoolMerge::PoolMerge(std::string_view node, std::string_view note,
                     const std::vector<std::string>& entries, TextWriter& out)
    : node_(node), note_(note), next_(entries.begin()), end_(entries.end()), out_(out) {
  if (next_ != end_) {
    nextName_ = EntryName(*next_);
    nextKey_ = CompareKey(nextName_);
  }
  buffer_.reserve(kHandOver + 64 * 1024);
}

// Deviation (mended fault): the old pool is read in whole lines, so a line over
// 2046 characters is never split into a false entry.
void PoolMerge::MergeOldPool(std::string_view bytes) {
  old_ = bytes;
  runStart_ = runEnd_ = 0;
  TextLines lines(bytes);
  TextLine line;
  while (out_.ok() && lines.Next(&line)) MergeLine(line);
  FlushRun();  // the run is a view of `bytes`: it goes before they do
}

void PoolMerge::WriteRest() {
  while (next_ != end_ && out_.ok()) WriteNextEntry();
  FlushRun();
  out_.WriteRaw(buffer_);
  buffer_.clear();
}

void PoolMerge::MergeLine(const TextLine& line) {
  const std::string_view content = line.text;
  if (!content.empty() && (content[0] == ' ' || content[0] == '\t')) {
    // A note line. Right after an entry that this list supplied or
    // confirmed, the old note of the same node gives way to the new one.
    if (noteMark_) {
      const size_t nodeStart = SkipBlanks(content, SkipToBlank(content, SkipBlanks(content)));
      if (EqualText(content.substr(nodeStart), node_)) return;
    }
    Keep(line, std::string_view::npos);
    return;
  }
  noteMark_ = false;
  if (next_ == end_) {
    // No new entry is left: the rest stays as it is, but for empty lines and
    // names without a description.
    if (HasSeparator(content)) Keep(line, std::string_view::npos);
    return;
  }
  const size_t nameEnd = PoolEntryNameEnd(content);
  if (nameEnd == content.size()) return;  // an empty line or a name without description
  const std::string_view name = content.substr(0, nameEnd);
  // Deviation (mended fault): whole names, not the prefix compare, which lost descriptions.
  // Names are compared whole: a name that is only the beginning of another
  // (FOO.Z and FOO.ZIP) is a different file. One compare per old line
  // decides both whether new entries come first and whether the names match.
  int order = CompareNames(nextName_, nextKey_, name);
  while (order < 0) {
    WriteNextEntry();
    if (next_ == end_) break;
    order = CompareNames(nextName_, nextKey_, name);
  }
  if (next_ != end_ && order == 0) {
    // The longer description wins (the old line counted with its line end);
    // on equal length the old one stays.
    if (content.size() + 1 > next_->size()) {
      WriteOldEntry(line, nameEnd);
    } else {
      Write(*next_);
    }
    Advance();
    if (!node_.empty()) {
      Write(note_);
      noteMark_ = true;
    }
    return;
  }
  WriteOldEntry(line, nameEnd);
}

// An old entry line while new entries are still pending: it is written with
// a blank after its name, whether a blank or a tab stood there; a name that
// holds a blank keeps its tab, which alone shows where such a name ends.
void PoolMerge::WriteOldEntry(const TextLine& line, size_t nameEnd) {
  const std::string_view content = line.text;
  const bool keepsTab = content[nameEnd] == ' ' ||
                        std::memchr(content.data(), ' ', nameEnd) != nullptr;
  Keep(line, keepsTab ? std::string_view::npos : nameEnd);
}

// An old line written as it is, with a blank at `blankAt` of its text unless
// that is npos. Its own bytes join the run when they are its text and CR LF;
// otherwise (a line end without CR, no line end at all, text cut by a NUL)
// the line is written anew.
void PoolMerge::Keep(const TextLine& line, size_t blankAt) {
  const bool asWritten = line.ended && line.next - line.start == line.text.size() + 2;
  if (!asWritten) {
    std::string_view text = line.text;
    if (blankAt != std::string_view::npos) {
      line_.assign(text);
      line_[blankAt] = ' ';
      text = line_;
    }
    Write(text);
    return;
  }
  if (line.start != runEnd_) {
    FlushRun();
    runStart_ = runEnd_ = line.start;
  }
  if (blankAt != std::string_view::npos) blanks_.push_back(line.start + blankAt);
  runEnd_ = line.next;
}

// A line written anew, after the run of old lines before it.
void PoolMerge::Write(std::string_view text) {
  FlushRun();
  buffer_.append(text);
  buffer_.append("\r\n", 2);
  Pass();
}

void PoolMerge::FlushRun() {
  if (runEnd_ > runStart_) {
    const size_t at = buffer_.size();
    buffer_.append(old_.substr(runStart_, runEnd_ - runStart_));
    for (const size_t blank : blanks_) buffer_[at + blank - runStart_] = ' ';
    Pass();
  }
  blanks_.clear();
  runStart_ = runEnd_;
}

// Hands a full buffer to the writer.
void PoolMerge::Pass() {
  if (buffer_.size() < kHandOver) return;
  out_.WriteRaw(buffer_);
  buffer_.clear();
}

void PoolMerge::Advance() {
  ++next_;
  if (next_ != end_) {
    nextName_ = EntryName(*next_);
    nextKey_ = CompareKey(nextName_);
  }
}

void PoolMerge::WriteNextEntry() {
  Write(*next_);
  Advance();
  if (!node_.empty()) Write(note_);
}

}  // namespace tessaron
