#include "config/configuration_reader.h"

#include <cerrno>
#include <cstdlib>

#include "base/text_helpers.h"
#include "config/symbolic_values.h"
#include "runtime/console.h"

namespace tessaron {

namespace {

bool IsKeywordDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// White space around an argument: blank, tab, CR, VT, FF (the line end is
// already gone).
bool IsArgumentSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Trims the raw argument, expands its tabs and cuts it to kArgumentLimit.
std::string PrepareArgument(std::string_view raw) {
  size_t begin = 0, end = raw.size();
  while (begin < end && IsArgumentSpace(raw[begin])) ++begin;
  while (end > begin && IsArgumentSpace(raw[end - 1])) --end;
  std::string argument;
  for (size_t i = begin; i < end && argument.size() < kArgumentLimit; ++i) {
    if (raw[i] == '\t') {
      do {
        argument.push_back(' ');
      } while (argument.size() % 8 != 0);
    } else {
      argument.push_back(raw[i]);
    }
  }
  if (argument.size() > kArgumentLimit) argument.resize(kArgumentLimit);
  return argument;
}

// A MailNode entry without a zone can never match: every message has a zone
// (from its INTL kludge, its header, or the zone of mail within one zone).
void WarnZonelessNode(std::string_view argument) {
  int zone = 0, net = 0, node = 0, point = 0;
  ParseAddress(argument, &zone, &net, &node, &point);
  if (zone == 0) {
    const std::string text(argument);
    Console("MailNode %s has no zone and never matches; write zone:net/node\n", text.c_str());
  }
}

}  // namespace

const KeywordEntry* ReadConfigLine(TextReader& reader, std::string* argument, bool* strayCr) {
  std::string line;
  while (true) {
    argument->clear();
    if (!reader.ReadLine(kConfigLinePiece, &line)) return nullptr;
    // The reader drops the CR of a CR LF pair; a CR still here ends no line.
    if (strayCr && line.find('\r') != std::string::npos) *strayCr = true;
    if (const size_t comment = line.find(';'); comment != std::string::npos) line.resize(comment);
    if (line.empty() || line[0] == '\n') continue;

    size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    if (start == line.size() || line[start] == '\n') continue;
    size_t stop = start;
    while (stop < line.size() && !IsKeywordDelimiter(line[stop])) ++stop;
    const std::string_view keyword(line.data() + start, stop - start);

    // The raw argument starts after the one delimiter that ended the keyword.
    std::string_view raw;
    if (stop < line.size() && line[stop] != '\n') {
      raw = std::string_view(line).substr(stop + 1);
      if (!raw.empty() && raw.back() == '\n') raw.remove_suffix(1);
    }
    const KeywordEntry* entry = FindKeyword(keyword);
    if (!entry) {
      argument->assign(keyword.substr(0, kArgumentLimit));
      return nullptr;
    }
    *argument = PrepareArgument(raw);
    return entry;
  }
}

void SetStringValue(std::string_view argument, SharedText* field) {
  *field = std::make_shared<std::string>(argument);
}

void SetListValue(std::string_view argument, TextList* list) {
  if (list->size() >= kListCapacity) return;  // a 33rd entry is dropped silently
  list->emplace_back(argument);
}

void SetNumberValue(std::string_view argument, int16_t* field, std::string_view keyword) {
  const std::string text(argument);
  long value = std::strtol(text.c_str(), nullptr, 10);
  if (value == 0) {
    int symbol = 0;
    if (LookupSymbol(argument, &symbol)) value = symbol;
  }
  if (value < INT16_MIN || value > INT16_MAX) {
    const long held = value < INT16_MIN ? INT16_MIN : INT16_MAX;
    // A 16-bit field cannot hold it; the nearest value that fits is the one a
    // sysop writing 99999 days or files most likely meant.
    Console("%.*s %s is out of range, %ld used\n", static_cast<int>(keyword.size()), keyword.data(),
            text.c_str(), held);
    value = held;
  }
  *field = static_cast<int16_t>(value);
}

size_t ReadConfiguration(std::string_view file, SectionTable* table, size_t capacity,
                         FileSystem& files) {
  table->clear();
  const std::string name(file);
  TextReader reader = OpenTextFile(files, file);
  if (!reader.is_open()) {
    Console("Unable to open %s\n", name.c_str());
    return 0;
  }

  SectionRecord current;
  std::string argument;
  bool warnedCr = false;
  while (true) {
    bool strayCr = false;
    const KeywordEntry* entry = ReadConfigLine(reader, &argument, &strayCr);
    if (strayCr && !warnedCr) {
      // Lines ended by CR alone run together into one long line; without a
      // word about it the sysop would only see settings silently missing.
      Console("%s has lines ending in CR alone, read as one line; save it with CR LF line ends\n",
              name.c_str());
      warnedCr = true;
    }
    if (!entry) {
      if (argument.empty()) break;
      Console("Unknown configuration %s ignored\n", argument.c_str());
      continue;
    }
    switch (entry->kind) {
      case KeywordKind::kString:
        SetStringValue(argument, &(current.*(entry->text)));
        break;
      case KeywordKind::kList:
        SetListValue(argument, &(current.*(entry->list)));
        if (entry->list == &SectionRecord::MailNode) WarnZonelessNode(argument);
        break;
      case KeywordKind::kNumber:
        SetNumberValue(argument, &(current.*(entry->number)), entry->keyword);
        break;
      case KeywordKind::kSection:
        if (table->size() >= capacity) {
          Console("Too many lists\n");
          table->clear();
          return 0;
        }
        table->push_back(current);
        current = table->front();  // every section starts from the global settings
        current.name = std::make_shared<std::string>(argument);
        current.type = entry->section;
        break;
    }
  }
  if (reader.failed()) {
    // A read error is no end of the file: a configuration cut short would run
    // the jobs with settings missing, so it counts as not read.
    Console("Unable to read %s\n", name.c_str());
    table->clear();
    return 0;
  }
  if (table->size() >= capacity) {
    Console("Too many lists\n");
    table->clear();
    return 0;
  }
  table->push_back(std::move(current));
  return table->size();
}

}  // namespace tessaron
