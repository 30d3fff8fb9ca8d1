/*
 * Reads text area lists. A template from an AreaScan section is split into items, each line of the
 * list is matched word by word against them, and every line that yields a download path becomes an
 * AreaRecord entered into the table. WordCursor holds the position within one line, and Next and
 * Info share it: after Info consumes a bracketed or rest-of-line info, the next word is read from
 * past it. ScanAreaList checks the section, opens the list and reports problems; ParseAreaList
 * turns lines into records; ParseAreaLine matches a single line.
 */
#include "areas/area_list.h"

#include <algorithm>
#include <cstdio>

#include "areas/add_area.h"
#include "areas/catalog_path.h"
#include "base/compare.h"
#include "config/keyword_table.h"
#include "runtime/console.h"
#include "runtime/diagnostics.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

// Words end at blanks, tabs and line ends. A CR that reached us is not part of
// a CR LF pair (the text reader drops those), so it is a line end of its own
// kind and separates words too.
bool IsDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Only line ends stop an info, so blanks and tabs inside it are kept.
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// Walks the words of one line.
class WordCursor {
 public:
  explicit WordCursor(std::string_view line) : line_(line) {}

  // The next word, or false when none is left.
  bool Next(std::string_view* word) {
    while (pos_ < line_.size() && IsDelimiter(line_[pos_])) ++pos_;
    // Leading delimiters were skipped, so reaching the end here means the line has no more words.
    if (pos_ >= line_.size()) return false;
    const size_t start = pos_;
    while (pos_ < line_.size() && !IsDelimiter(line_[pos_])) ++pos_;
    *word = line_.substr(start, pos_ - start);
    return true;
  }

  // The info that starts with `word` (the word just returned by Next).
  std::string_view Info(std::string_view word, bool lastItem) {
    // The word must be a view into line_ as returned by Next, because its offset is found by
    // pointer subtraction.
    const size_t start = static_cast<size_t>(word.data() - line_.data());
    const char lead = word[0];
    // A quote closes only at another quote, but "()" and "{}" list both characters, so an opening
    // bracket inside also ends the info. For example, "(a(b) /srv/nest" gives the info "a", and
    // the next word read is "b)".
    const char* closers = lead == '"' ? "\"" : lead == '(' ? "()" : lead == '{' ? "{}" : nullptr;
    if (closers) {
      size_t end = start + 1;
      while (end < line_.size() && !IsLineEnd(line_[end]) &&
             std::string_view(closers).find(line_[end]) == std::string_view::npos) {
        ++end;
      }
      const std::string_view info = line_.substr(start + 1, end - start - 1);
      // When no closer comes before the line end, the info runs to that end and pos_ stays on it.
      // So "\"no closing quote \n" gives "no closing quote " with its trailing blank.
      pos_ = end < line_.size() && !IsLineEnd(line_[end]) ? end + 1 : end;  // past the closer
      return info;
    }
    // Next already moved pos_ past the plain word, so nothing more is consumed.
    if (!lastItem) return word;
    // As the last item, the info takes everything from the word's start to the line end; for
    // example, "info\twith tab" keeps its tab.
    size_t end = start;
    while (end < line_.size() && !IsLineEnd(line_[end])) ++end;
    pos_ = end;
    return line_.substr(start, end - start);
  }

 private:
  std::string_view line_;
  size_t pos_ = 0;
};

std::string Text(std::string_view view) { return std::string(view); }

}  // namespace

std::vector<AreaItem> SplitAreaLine(std::string_view lineTemplate) {
  std::vector<AreaItem> items;
  WordCursor cursor(lineTemplate);
  std::string_view word;
  while (cursor.Next(&word)) {
    AreaItem item;
    item.text = word;
    // Only the one character after the lead is kept, and it is compared as written, so "^n" is not
    // a name item. A lone "^" has code 0 and, like any unknown code, passes its word over.
    item.isCode = word[0] == '^' || word[0] == '%';
    if (item.isCode && word.size() > 1) item.code = word[1];
    items.push_back(std::move(item));
  }
  return items;
}

std::optional<AreaLineFields> ParseAreaLine(std::string_view line,
                                            const std::vector<AreaItem>& items) {
  AreaLineFields fields;
  bool hasPath = false;
  WordCursor cursor(line);
  std::string_view word;
  for (size_t i = 0; i < items.size(); ++i) {
    // Words left after the last item are ignored, so a line may carry more words than the
    // template.
    if (!cursor.Next(&word)) return std::nullopt;  // fewer words than items
    const AreaItem& item = items[i];
    if (!item.isCode) {
      if (!EqualText(word, item.text)) {
        Log(5, "Item %s is not %s, line ignored", Text(word).c_str(), item.text.c_str());
        return std::nullopt;
      }
      continue;
    }
    switch (item.code) {
      case 'N':
        fields.name = Text(word);
        Log(5, "Item %s is area name", fields.name->c_str());
        break;
      case 'P':
        fields.path = Text(word);
        hasPath = true;
        Log(5, "Item %s is area path", fields.path.c_str());
        break;
      case 'I':
        fields.info = Text(cursor.Info(word, i + 1 == items.size()));
        Log(5, "Item %s is area info", fields.info->c_str());
        break;
      case '0':
        Log(5, "Item %s ignored", Text(word).c_str());
        break;
      default:
        break;  // other codes pass the word over without a message
    }
  }
  // A line that matched every item but gave no P word makes no area.
  if (!hasPath) return std::nullopt;
  return fields;
}

size_t ParseAreaList(const SectionRecord& section, TextReader& list,
                     const std::vector<AreaItem>& items, AreaTable& table) {
  std::string line;
  // A line longer than kAreaListPiece comes back over several calls, and each piece is parsed as a
  // line of its own.
  while (list.ReadLine(kAreaListPiece, &line)) {
    std::optional<AreaLineFields> fields = ParseAreaLine(line, items);
    if (!fields) continue;
    AreaRecord record;
    if (fields->name) {
      record.name = std::move(*fields->name);
    } else {
      char number[24];
      // The number is one more than the table's count at that moment. A refused area adds no
      // entry, so the next nameless area gets the same number again; with four entries already in
      // the table, the first nameless area gets "05".
      std::snprintf(number, sizeof number, "%02zu", table.count() + 1);
      record.name = number;
      Log(4, "Areaname missing, using %s", number);
    }
    record.downloadPath = std::move(fields->path);
    if (fields->info) record.info = std::move(*fields->info);
    // The download path is normalised, and the catalog and scan paths are set, before AddArea sees
    // the record.
    SetCatalogPath(section, record);
    record.configLine = section.line;
    AddArea(std::move(record), table);  // a refused record is simply dropped
  }
  return table.count();
}

size_t ScanAreaList(const SectionRecord& section, AreaTable& table, FileSystem& files,
                    Diagnostics* problems) {
  const LinePlace place = PlaceOf(section, section.line);
  // The lambda does nothing when no Diagnostics is given, and it prefixes every message with the
  // section's name.
  const auto report = [&](const LinePlace& at, std::string_view why) {
    if (problems) problems->Report(at, "AreaScan " + std::string(TextOf(section.name)) + ": " +
                                           std::string(why));
  };
  // HasText covers both a missing and an empty name.
  if (!HasText(section.name)) {
    Console("Name of AreaScan missing, skipped.\n");
    if (problems) problems->Report(place, "AreaScan without the name of an area list");
    return table.count();
  }
  const char* name = section.name->c_str();
  Console("Collecting areas from %s", name);

  // Only the first AreaLine of the section is used; without one, the items are empty.
  const std::string* lineTemplate = FirstTemplate(section);
  const std::vector<AreaItem> items =
      lineTemplate ? SplitAreaLine(*lineTemplate) : std::vector<AreaItem>();
  // Template problems are reported at the template's line, the rest at the section's line.
  const LinePlace templatePlace =
      PlaceOf(section, LineOf(section, &SectionRecord::lineTemplates, 0));
  if (items.empty()) {
    Console("\nAreaLine missing, skipped.\n");
    Log(1, "AreaLine %s contains no valid items", lineTemplate ? lineTemplate->c_str() : "");
    // With no template at all, the section's own line is reported, since there is no template line
    // to point at.
    report(lineTemplate ? templatePlace : place, "no AreaLine template with items to read it");
    return table.count();
  }
  // A template without ^P is only reported. The list is still read, though no line of it can yield
  // an area.
  if (std::none_of(items.begin(), items.end(),
                   [](const AreaItem& item) { return item.isCode && item.code == 'P'; })) {
    report(templatePlace, "its AreaLine template has no ^P item, so no line gives an area");
  }

  TextReader list = OpenTextFile(files, *section.name);
  if (!list.is_open()) {
    // The reason comes from a separate access check made after the open failed, and it may be
    // empty.
    const std::string reason = files.CheckAccess(*section.name, Access::kReadFile).reason();
    Console("Failed to open %s for reading, skipped!\n", name);
    Log(1, "Failed to open %s ", name);
    LogWhere(1, place, "AreaScan", reason);
    report(place, "the area list cannot be read" + (reason.empty() ? "" : ": " + reason));
  } else {
    Log(1, "Collecting areas from %s", name);
    ParseAreaList(section, list, items, table);
    // The areas after a read error are missing from the run: worth a line.
    if (list.failed()) {
      Log(1, "Failed to read %s", name);
      LogWhere(1, place, "AreaScan", "a read error ended the reading");
      report(place, "a read error ended the reading");
    }
  }
  // Printed after both a failed open and a read, this ends the "Collecting areas from" line, which
  // has no newline of its own.
  Console("\n\n");
  return table.count();
}

}  // namespace tessaron
