/*
 * Writes descriptions into an area catalog. CatalogWithAdditions walks the catalog line by line: a
 * line that names an addition and has an empty description gets the text filled in, and every
 * other byte is copied as it is. It then appends a line for each addition no line named. An
 * AdditionIndex records which additions have been named, so a file already in the catalog, with or
 * without a description, never gets a second line. WriteCatalogAdditions reads the old bytes,
 * writes nothing when nothing changed, and otherwise writes a temporary file and puts it in place,
 * reporting each failure on the console and at log level 1.
 */
#include "files/catalog_additions.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "base/compare.h"
#include "files/catalog_line.h"
#include "files/catalog_replacement.h"
#include "runtime/console.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

// A line whose content is longer than kMaxCatalogLine is taken by the collector in several pieces
// of this size.
constexpr size_t kPiece = kMaxCatalogLine + 1;  // the collector's piece, line end included
constexpr char kCtrlZ = '\x1A';

// The additions by name (the shared compare), and which of them a line names.
class AdditionIndex {
 public:
  // order_ holds indexes into `additions`, sorted by name. stable_sort keeps equal names in the
  // order given, so a lookup lands on the first one given. The index keeps a reference to
  // `additions`, so that vector must outlive it.
  explicit AdditionIndex(const std::vector<CatalogAddition>& additions)
      : additions_(additions), order_(additions.size()), named_(additions.size(), false) {
    std::iota(order_.begin(), order_.end(), size_t{0});
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
      return CompareText(additions[a].name, additions[b].name) < 0;
    });
  }

  // The addition for `name` (the first of equal names), now marked as named.
  const CatalogAddition* Name(std::string_view name) {
    // This is a binary search over order_, in the same shared compare the sort used.
    const auto found = std::lower_bound(order_.begin(), order_.end(), name, [&](size_t i, std::string_view key) {
      return CompareText(additions_[i].name, key) < 0;
    });
    if (found == order_.end() || !EqualText(additions_[*found].name, name)) return nullptr;
    // Every equal name is marked, not just the first, so a name given twice gets no appended line
    // for its later copy either.
    for (auto same = found; same != order_.end() && EqualText(additions_[*same].name, name); ++same) {
      named_[*same] = true;
    }
    return &additions_[*found];
  }
  bool named(size_t i) const { return named_[i]; }

 private:
  const std::vector<CatalogAddition>& additions_;
  std::vector<size_t> order_;
  std::vector<bool> named_;
};

// The name a catalog reader takes from a piece of text, if the piece is a file line.
std::optional<std::string_view> FileLineName(std::string_view piece) {
  if (piece.empty() || !IsFileLineStart(static_cast<unsigned char>(piece[0]))) return std::nullopt;
  return SplitCatalogLine(piece).name;
}

// A line the reader takes in several pieces (or cut at a NUL): every piece
// that reads as a file line names its file.
void NamePieces(std::string_view content, bool ended, AdditionIndex* index) {
  // The content plus its line feed, cut every kPiece characters, gives the pieces the collector
  // takes. In the tests, "X.ZIP " followed by 2041 characters fills the first 2047-character piece
  // exactly, so the second piece starts with "NEW.ZIP" and names that file.
  std::string text(content);
  if (ended) text += '\n';
  for (size_t at = 0; at < text.size(); at += kPiece) {
    std::string_view piece = std::string_view(text).substr(at, kPiece);
    // Each piece is cut at its first NUL. When there is none, find returns npos and substr keeps
    // the whole piece.
    piece = piece.substr(0, piece.find('\0'));
    if (const auto name = FileLineName(piece)) index->Name(*name);
  }
}

void Report(std::string_view catalog, const char* reason) {
  const std::string path(catalog);
  Console("\nCatalog %s not updated: %s\n", path.c_str(), reason);
  Log(1, "Catalog %s not updated: %s", path.c_str(), reason);
}

}  // namespace

std::string CatalogWithAdditions(std::string_view catalog,
                                 const std::vector<CatalogAddition>& additions, size_t* written) {
  AdditionIndex index(additions);
  std::string_view body = catalog;
  // A closing Ctrl-Z is set aside before the lines are parsed and put back last, so appended lines
  // go in front of it.
  const bool ctrlZ = !body.empty() && body.back() == kCtrlZ;
  if (ctrlZ) body.remove_suffix(1);
  // New lines end as the catalog's first line does: CR LF, or LF alone.
  const size_t firstEnd = body.find('\n');
  // A first line with a line feed but no CR before it selects LF. Without any line feed (an empty
  // or one-line catalog), new lines get CR LF. For example, in "OLD.ZIP Kept\nEMPTY.ZIP\n",
  // firstEnd is 12 and body[11] is 't', so LF is used.
  const bool bareLineFeeds = firstEnd != std::string_view::npos && (firstEnd == 0 || body[firstEnd - 1] != '\r');
  const std::string_view lineEnd = bareLineFeeds ? "\n" : "\r\n";

  std::string out;
  out.reserve(catalog.size() + additions.size() * 64);
  size_t count = 0;
  for (size_t pos = 0; pos < body.size();) {
    const size_t feed = body.find('\n', pos);
    const bool ended = feed != std::string_view::npos;
    const size_t next = ended ? feed + 1 : body.size();
    size_t contentEnd = ended ? feed : body.size();
    // Only a CR directly before the LF is left out of the content; it stays in `line` and is
    // copied back behind the filled text.
    if (ended && contentEnd > pos && body[contentEnd - 1] == '\r') --contentEnd;
    const std::string_view content = body.substr(pos, contentEnd - pos);
    const std::string_view line = body.substr(pos, next - pos);  // as it is, line end included
    pos = next;
    // Lines that are too long, or that hold a NUL, are never filled; they only mark the names
    // their pieces give, so those files get no appended line either.
    if (content.size() > kMaxCatalogLine || content.find('\0') != std::string_view::npos) {
      NamePieces(content, ended, &index);
    } else if (const auto name = FileLineName(content)) {
      if (const CatalogAddition* addition = index.Name(*name)) {
        const std::string filled = FilledCatalogLine(content, addition->text);
        // An empty result leaves the line as it was read, but the name is already marked, so the
        // file gets no new line.
        if (!filled.empty()) {
          out += filled;
          // This is the line's own end as it was read: CR LF, LF, or nothing for a last line that
          // had no line end.
          out += line.substr(content.size());
          ++count;
          continue;
        }
      }
    }
    out += line;
  }
  // Appended lines follow the order in which the additions were given.
  for (size_t i = 0; i < additions.size(); ++i) {
    if (index.named(i)) continue;
    // Marking the name now makes a later addition with an equal name skip.
    index.Name(additions[i].name);  // one line for a name given twice
    const std::string line = NewCatalogLine(additions[i].name, additions[i].text);
    // When no new line can be made, nothing is written, and the name still stays marked.
    if (line.empty()) continue;
    // A last line without a line end first gets one, in the catalog's own style.
    if (!out.empty() && out.back() != '\n') out += lineEnd;
    out += line;
    out += lineEnd;
    ++count;
  }
  if (written) *written = count;
  // With no change, the input is returned as it was; `out` still lacks the Ctrl-Z at this point,
  // so it must not be returned.
  if (count == 0) return std::string(catalog);
  if (ctrlZ) out += kCtrlZ;
  return out;
}

bool WriteCatalogAdditions(FileSystem& files, std::string_view catalogPath,
                           const std::vector<CatalogAddition>& additions) {
  std::string old;
  // The whole file is read in 64 KiB chunks; a negative Read result ends the loop and counts as a
  // read error.
  if (std::unique_ptr<ByteSource> source = files.OpenForReading(catalogPath)) {
    char buffer[64 * 1024];
    long got;
    while ((got = source->Read(buffer, sizeof buffer)) > 0) old.append(buffer, static_cast<size_t>(got));
    if (got < 0) {
      Report(catalogPath, "it cannot be read");
      return false;
    }
  } else {
    FileStatus status;
    const FileResult exists = files.QueryFileStatus(catalogPath, &status);
    // When the status query succeeds, the file exists but could not be opened. When the query
    // fails for any reason other than a missing file, its state is unknown. Both cases leave the
    // catalog alone; only a file shown to be missing is treated as empty.
    if (exists || !exists.missing()) {
      Report(catalogPath, "it cannot be read");
      return false;
    }
  }
  size_t count = 0;
  const std::string updated = CatalogWithAdditions(old, additions, &count);
  // Nothing is written at all, so the catalog and its backup stay untouched.
  if (count == 0) return true;

  const std::optional<CatalogReplacement> names = PrepareCatalogReplacement(files, catalogPath);
  if (!names) {
    Report(catalogPath, "it would be its own backup");
    return false;
  }
  std::unique_ptr<ByteSink> sink = files.OpenForWriting(names->temporary, WriteMode::kTruncate);
  bool complete = false;
  if (sink) {
    // Sync runs only after a full Write. Close is called whatever happened before, so the sink is
    // always closed, and the write counts only if all three calls succeed.
    const bool put = sink->Write(updated.data(), updated.size()) && sink->Sync();
    complete = sink->Close() && put;
  }
  if (!complete) {
    (void)files.Remove(names->temporary);
    Report(catalogPath, "the new catalog cannot be written");
    return false;
  }
  if (!PutCatalogInPlace(files, *names)) {
    Report(catalogPath, "the new catalog cannot be put in place");
    return false;
  }
  // A successful replacement is logged at level 3, with the number of descriptions written.
  Log(3, "Wrote %llu descriptions from archives into %s", static_cast<unsigned long long>(count),
      names->catalog.c_str());
  return true;
}

}  // namespace tessaron
