#include "pool/foreign_list.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/compare.h"
#include "files/description_parser.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

// Deviation (mended fault): list lines are read whole. Read in pieces of 2046
// characters, the rest of a longer line was parsed as a line of its own and
// could give a false entry.
constexpr size_t kWholeLine = std::numeric_limits<size_t>::max() / 2;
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
  std::string scratch;  // room for squeezing a text, reused for every line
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

// The line's content without its line end: every code of 32 or less and of
// 127 or more becomes a blank and trailing blanks are removed. A line of
// blanks only keeps one blank; an empty line stays empty. With `keep8Bit`
// (Keep8Bit 1) bytes of 128 and above stay: letters of the list's code page.
void CleanLine(std::string_view piece, bool keep8Bit, std::string* cleaned) {
  if (!piece.empty() && piece.back() == '\n') piece.remove_suffix(1);
  std::string& line = *cleaned;
  line.assign(piece);
  const unsigned char lastBlanked = keep8Bit ? 127 : 255;
  for (char& c : line) {
    // One compare for the common printable byte: 33 to 126 stays.
    const unsigned char code = static_cast<unsigned char>(c);
    if (static_cast<unsigned char>(code - 33) < 94) continue;
    if (code <= 32 || (code >= 127 && code <= lastBlanked)) c = ' ';
  }
  const size_t last = line.find_last_not_of(' ');
  line.resize(last == std::string::npos ? std::min<size_t>(line.size(), 1) : last + 1);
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
  if (state->description.size() + text.size() >= kDescriptionRoom) return;
  std::string& squeezed = state->scratch;
  squeezed.assign(text);
  if (!SqueezeBlanks(&squeezed)) return;
  std::string_view more = squeezed;
  if (dropMarker && more[0] == '|' && (more.size() == 1 || more[1] == ' ')) {
    more.remove_prefix(std::min<size_t>(more.size(), 2));
    if (more.empty()) return;
  }
  state->description += ' ';
  state->description += more;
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
      std::string& text = state->scratch;
      text.assign(line.substr(pos));
      pos = line.size();
      if (!SqueezeBlanks(&text)) {
        state->valid = false;
        return;
      }
      // The line is read whole; its description keeps what fits the room.
      if (text.size() >= kDescriptionRoom) text.resize(kDescriptionRoom - 1);
      state->description.swap(text);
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

void ParseForeignList(const SectionRecord& section, TextReader& list,
                      const std::vector<std::string>& items, PoolEntryTable* table) {
  ParserState state;
  const std::vector<char> codes = ItemCodes(items);
  const bool logging = LogWants(5);
  // The pieces are views into the reader's buffer: no copy per line.
  std::string_view piece;
  std::string line;
  while (list.ReadLineView(kWholeLine, &piece)) {
    // The line end stays out of the log: every log message is one line.
    const std::string_view raw = piece.substr(0, piece.size() - (piece.back() == '\n' ? 1 : 0));
    if (logging) Log(5, "Line '%-30.30s'", std::string(raw).c_str());
    size_t start = piece.size() > state.indentation ? state.indentation : 0;
    CleanLine(piece, section.Keep8Bit != 0, &line);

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
        ContinueDescription(std::string_view(line).substr(start), section.JoinLines != 0, &state);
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
  for (const char c : name) entry += static_cast<char>(UpperCase(static_cast<unsigned char>(c)));
  entry += '\t';
  entry += *description;
  table->entries.push_back(std::move(entry));
  if (LogWants(5)) Log(5, "Accepted file %s", Text(name).c_str());
}

void KeepOneEntryPerName(PoolEntryTable* table) {
  // Deviation (mended fault): one list naming a file twice gave the pool two lines for one
  // name, and the lookup took whichever sorted first. Names are upper case
  // already, so equal names under the shared compare are equal bytes.
  std::vector<std::string>& entries = table->entries;
  // name -> its place among the kept entries; the names are views into the
  // first entry of each name, and no entry moves before the table is built.
  std::unordered_map<std::string_view, size_t> placeOf;
  placeOf.reserve(entries.size());
  std::vector<size_t> kept;  // per place, the index of the entry it keeps
  kept.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string_view entry = entries[i];
    const auto [at, isNew] = placeOf.try_emplace(entry.substr(0, entry.find('\t')), kept.size());
    if (isNew) {
      kept.push_back(i);
    } else if (entry.size() > entries[kept[at->second]].size()) {
      // The same name, so the longer entry has the longer description.
      kept[at->second] = i;
    }
  }
  if (kept.size() == entries.size()) return;  // every name once: nothing moves
  std::vector<std::string> unique;
  unique.reserve(kept.size());
  for (const size_t i : kept) unique.push_back(std::move(entries[i]));
  entries = std::move(unique);
}

bool SqueezeBlanks(std::string* text) {
  size_t out = 0;
  for (const char c : *text) {
    const bool blank = static_cast<unsigned char>(c) <= 32;
    if (blank && (out == 0 || (*text)[out - 1] == ' ')) continue;
    (*text)[out++] = blank ? ' ' : c;
  }
  text->resize(out);
  return out > 0;
}

}  // namespace tessaron
