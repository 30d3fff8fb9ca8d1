#include "pool/foreign_list.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "base/compare.h"
#include "base/compare_key.h"
#include "files/description_parser.h"
#include "pool/list_text.h"
#include "runtime/run_log.h"
#include "textio/text_lines.h"

namespace tessaron {

namespace {

constexpr size_t kDescriptionRoom = 2048;  // a description keeps at most 2047 characters

// What the parser carries from one line of the list to the next.
struct ParserState {
  std::string name;         // the pending entry's name
  std::string description;  // the pending entry's description
  bool valid = false;       // the pending name passed its checks and no column failed
  bool continuation = false;
  // Leading blanks of the last line read while continuation mode was off:
  // where the columns of entry lines begin.
  size_t indentation = 0;
  std::string cleaned;  // room for a line that cleaning changes, reused for every line
};

// The template items as codes, worked out once per list instead of once per
// line: the letter of a column code (n, d, s, 0, i, w), 0 for anything else.
std::vector<char> ItemCodes(const std::vector<std::string>& items) {
  std::vector<char> codes;
  codes.reserve(items.size());
  for (const std::string& item : items) {
    const bool known = item.size() == 2 && item[0] == '^' &&
                       std::string_view("nds0iw").find(item[1]) != std::string_view::npos;
    codes.push_back(known ? item[1] : 0);
  }
  return codes;
}

// The entry pending from earlier lines becomes a pool entry if it is complete.
void CommitPending(const SectionRecord& section, ParserState* state, PoolEntryTable* table) {
  if (state->valid && !state->description.empty()) {
    AcceptPoolEntry(section, state->name, state->description, table);
  }
}

// Appends the text of a continuation line to the pending description, as long
// as the description stays within its room. With `dropMarker` (JoinLines 1) a
// leading "|", the continuation mark of many lists, is left out.
void ContinueDescription(std::string_view text, bool dropMarker, ParserState* state) {
  std::string& description = state->description;
  if (description.size() + text.size() >= kDescriptionRoom) return;
  const size_t before = description.size();
  description += ' ';
  AppendSqueezed(text, &description);
  const size_t from = before + 1;  // where the squeezed text begins
  if (dropMarker && description.size() > from && description[from] == '|' &&
      (description.size() == from + 1 || description[from + 1] == ' ')) {
    description.erase(from, std::min<size_t>(description.size() - from, 2));
  }
  if (description.size() == from) description.resize(before);  // nothing to add
}

// Applies the template items to an entry line, from `start` on. Tokens are
// found like a C tokenizer finds them: blanks before a token are skipped, and
// it runs to the next blank or the line end; the next item starts just after
// that one delimiter. A name may span several tokens (pool/list_columns.h).
// `raw` is the line as read, without its line end.
void ApplyItems(const SectionRecord& section, std::string_view line, std::string_view raw,
                size_t start, const std::vector<char>& codes, ParserState* state) {
  size_t pos = std::min(start, line.size());
  bool tookAny = false;
  for (size_t i = 0; i < codes.size(); ++i) {
    const char code = codes[i];
    const bool rest = code == 'i' || code == 'w';
    if (code == 0) {
      if (!tookAny) return;  // a template must begin with a column code
      continue;
    }
    if (rest) {
      if (pos >= line.size()) return;  // nothing left to take
      tookAny = true;
      std::string& description = state->description;
      description.clear();
      AppendSqueezed(line.substr(pos), &description);
      pos = line.size();
      if (description.empty()) {
        state->valid = false;
        return;
      }
      // The line is read whole; its description keeps what fits the room.
      if (description.size() >= kDescriptionRoom) description.resize(kDescriptionRoom - 1);
      if (code == 'w') state->continuation = true;
      continue;
    }
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) return;  // no token: the valid mark stays as it is
    tookAny = true;
    if (code == 'n') {
      const std::string_view after(codes.data() + i + 1, codes.size() - i - 1);
      const std::optional<ListName> name =
          TakeListName(line, raw, pos, after, section.GroupedSizes != 0);
      if (!name) return;
      state->name.assign(name->name);
      state->valid = true;
      pos = name->next;
      continue;
    }
    const size_t end = std::min(line.find(' ', pos), line.size());
    const std::string_view value = line.substr(pos, end - pos);
    pos = end < line.size() ? end + 1 : end;
    switch (code) {
      case 'd':
        if (!IsValidDate(value)) {
          state->valid = false;
          return;
        }
        break;
      case 's':
        if (!IsValidSize(value, section.GroupedSizes != 0)) {
          state->valid = false;
          return;
        }
        break;
      default:  // ^0: a column that is skipped
        break;
    }
  }
}

// True for a description of exactly "n/a" (any letter case, blanks after it
// aside): the mark list makers write for none.
bool IsNoneMark(std::string_view description) {
  const size_t end = description.find_last_not_of(' ');
  return end != std::string_view::npos && EqualText(description.substr(0, end + 1), "n/a");
}

// Tokens are views into the line; the log wants terminated texts.
std::string Text(std::string_view token) { return std::string(token); }

}  // namespace

void ParseForeignList(const SectionRecord& section, std::string_view bytes,
                      const std::vector<std::string>& items, PoolEntryTable* table) {
  ParserState state;
  const std::vector<char> codes = ItemCodes(items);
  const bool logging = LogWants(5);
  // Deviation (mended fault): list lines are read whole. Read in pieces of 2046
  // characters, the rest of a longer line was parsed as a line of its own and
  // could give a false entry.
  // The lines are views into the list's bytes: a line is copied only when
  // cleaning changes a byte inside it.
  TextLines lines(bytes);
  TextLine read;
  while (lines.Next(&read)) {
    const std::string_view raw = read.text;  // the line as read, without its line end
    // The line end stays out of the log: every log message is one line.
    if (logging) Log(5, "Line '%-30.30s'", std::string(raw).c_str());
    // The line end counts: a line as long as the indentation continues from column 0.
    const size_t withEnd = raw.size() + (read.ended ? 1 : 0);
    size_t start = withEnd > state.indentation ? state.indentation : 0;
    const std::string_view line = CleanListLine(raw, section.Keep8Bit != 0, &state.cleaned);

    if (state.continuation) {
      // A line of blanks only, in lists whose entry lines are indented, ends
      // the description like an empty line does: it looks empty to the eye,
      // and whatever indented text follows a paragraph break (area headers,
      // footers, banners) must not be glued onto the last description, where
      // its length would make it win over better ones in the pool. With entry
      // lines at column 0 it is a continuation line that adds nothing.
      const bool blankOnly = line == " ";
      // A start column at or past the end of the text reads as the line end.
      const bool continues = start < line.size() && line[start] == ' ';
      if (continues && !(blankOnly && state.indentation > 0)) {
        ContinueDescription(line.substr(start), section.JoinLines != 0, &state);
        continue;
      }
    } else {
      state.indentation = std::min(line.find_first_not_of(' '), line.size());
      start = state.indentation;
    }
    CommitPending(section, &state, table);
    state.description.clear();
    state.valid = false;
    state.continuation = false;
    ApplyItems(section, line, raw, start, codes, &state);
  }
  CommitPending(section, &state, table);
}

void AcceptPoolEntry(const SectionRecord& section, std::string_view name,
                     std::string_view rawDescription, PoolEntryTable* table) {
  // Deviation: the table grows with the list; the old one stopped at 16000
  // entries and dropped the rest of a larger list without a word.
  uint16_t flags = 0;
  uint64_t counter = 0;
  const std::optional<std::string_view> description =
      ParseDescriptionView(section, rawDescription, &flags, &counter);
  if (!description || IsNoneMark(*description)) return;
  std::string entry;
  entry.reserve(name.size() + 1 + description->size());
  entry.append(name);
  for (char& c : entry) c = static_cast<char>(UpperCase(static_cast<unsigned char>(c)));
  entry += '\t';
  entry += *description;
  table->entries.push_back(std::move(entry));
  if (LogWants(5)) Log(5, "Accepted file %s", Text(name).c_str());
}

void SortOneEntryPerName(PoolEntryTable* table) {
  // Deviation (mended fault): one list naming a file twice gave the pool two lines for one
  // name, and the lookup took whichever sorted first.
  std::vector<std::string>& entries = table->entries;
  // The entries are ordered through their compare keys, and the texts are
  // compared only where the keys agree; the list's order decides between
  // equal texts. The strings are moved once, at the end.
  struct Place {
    uint64_t key;
    size_t index;  // the entry's place in the list
  };
  std::vector<Place> order;
  order.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) order.push_back({CompareKey(entries[i]), i});
  std::sort(order.begin(), order.end(), [&entries](const Place& a, const Place& b) {
    if (a.key != b.key) return a.key < b.key;
    const int byText = CompareText(entries[a.index], entries[b.index]);
    return byText != 0 ? byText < 0 : a.index < b.index;
  });
  // A tab sorts before every byte a name holds and names are upper case, so
  // the entries of one name are neighbours, and the names of two entries
  // alone decide their order. Of each run of one name the longest entry stays
  // (the same name, so the longest description), the first in the list of
  // several as long.
  std::vector<std::string> kept;
  kept.reserve(order.size());
  for (size_t run = 0; run < order.size();) {
    const std::string& first = entries[order[run].index];
    const std::string_view name(first.data(), std::min(first.find('\t'), first.size()));
    size_t best = order[run].index;
    size_t end = run + 1;
    for (; end < order.size(); ++end) {
      const std::string& entry = entries[order[end].index];
      if (entry.size() <= name.size() || entry[name.size()] != '\t' ||
          std::string_view(entry).substr(0, name.size()) != name) {
        break;
      }
      const size_t index = order[end].index;
      if (entry.size() > entries[best].size() ||
          (entry.size() == entries[best].size() && index < best)) {
        best = index;
      }
    }
    kept.push_back(std::move(entries[best]));
    run = end;
  }
  entries = std::move(kept);
}

}  // namespace tessaron
