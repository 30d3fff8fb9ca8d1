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

// "Keyword argument", as the line holds it after preparing.
std::string Setting(const ConfigItem& item) {
  std::string text(item.entry->keyword);
  if (!item.argument.empty()) {
    text += ' ';
    text += item.argument;
  }
  return text;
}

// Reports a number that the run cannot take as written.
void ReportNumber(NumberRead read, const ConfigItem& item, int16_t stored, const LinePlace& place,
                  Diagnostics& diagnostics, ConfigUse use) {
  if (read == NumberRead::kOutOfRange) {
    // A 16-bit field cannot hold it; the nearest value that fits is the one a
    // sysop writing 99999 days or files most likely meant.
    diagnostics.Report(place, Setting(item) + " is out of range, " + std::to_string(stored) +
                                  " used");
  } else if (read == NumberRead::kNothing && use == ConfigUse::kCheck) {
    diagnostics.Report(place, Setting(item) + " is neither a number nor a known name; 0 would be "
                                              "used");
  }
}

// A MailNode entry without a zone can never match: every message has a zone
// (from its INTL kludge, its header, or the zone of mail within one zone).
void CheckNodeZone(const ConfigItem& item, const LinePlace& place, Diagnostics& diagnostics) {
  int zone = 0, net = 0, node = 0, point = 0;
  ParseAddress(item.argument, &zone, &net, &node, &point);
  if (zone == 0) {
    diagnostics.Report(place,
                       Setting(item) + " has no zone and never matches; write zone:net/node");
  }
}

}  // namespace

const KeywordEntry* ReadConfigLine(TextReader& reader, std::string* argument,
                                   ConfigCursor* cursor) {
  std::string line;
  while (true) {
    argument->clear();
    if (!reader.ReadLine(kConfigLinePiece, &line)) return nullptr;
    if (cursor) {
      if (cursor->atLineStart) ++cursor->line;
      cursor->atLineStart = line.back() == '\n';
      // The reader drops the CR of a CR LF pair; a CR still here ends no line.
      if (line.find('\r') != std::string::npos) cursor->loneCr = true;
    }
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

bool ReadConfigFile(std::string_view file, FileSystem& files, ConfigFile* config) {
  config->name.assign(file);
  config->items.clear();
  config->loneCr = false;
  TextReader reader = OpenTextFile(files, file);
  if (!reader.is_open()) {
    Console("Unable to open %s\n", config->name.c_str());
    return false;
  }
  ConfigCursor cursor;
  ConfigItem item;
  while (true) {
    item.entry = ReadConfigLine(reader, &item.argument, &cursor);
    if (!item.entry && item.argument.empty()) break;
    item.line = cursor.line;
    config->items.push_back(std::move(item));
    item = ConfigItem();
  }
  config->loneCr = cursor.loneCr;
  if (reader.failed()) {
    Console("Unable to read %s\n", config->name.c_str());
    config->items.clear();
    return false;
  }
  return true;
}

size_t BuildSections(const ConfigFile& config, SectionTable* table, size_t capacity,
                     Diagnostics& diagnostics, ConfigUse use) {
  table->clear();
  const SharedText file = std::make_shared<std::string>(config.name);
  if (config.loneCr) {
    // Lines ended by CR alone run together into one long line; without a
    // word about it the sysop would only see settings silently missing.
    diagnostics.Report({*file, 0}, "lines end in CR alone and run together into one line; save "
                                   "the file with CR LF line ends");
  }
  // The whole configuration then counts as unread.
  const auto tooManySections = [&](const LinePlace& place) -> size_t {
    if (use == ConfigUse::kRun) {
      Console("Too many lists\n");
    } else {
      diagnostics.Report(place, "more than " + std::to_string(capacity - 1) + " sections");
    }
    table->clear();
    return 0;
  };
  SectionRecord current;
  current.configFile = file;
  for (const ConfigItem& item : config.items) {
    const LinePlace place{*file, item.line};
    if (!item.entry) {
      if (use == ConfigUse::kRun) {
        Console("Unknown configuration %s ignored\n", item.argument.c_str());
      }
      diagnostics.Report(place, "unknown keyword " + item.argument);
      continue;
    }
    const KeywordEntry& entry = *item.entry;
    bool stored = true;
    switch (entry.kind) {
      case KeywordKind::kString:
        SetStringValue(item.argument, &(current.*(entry.text)));
        break;
      case KeywordKind::kList:
        stored = SetListValue(item.argument, &(current.*(entry.list)));
        if (entry.list == &SectionRecord::MailNode) CheckNodeZone(item, place, diagnostics);
        break;
      case KeywordKind::kNumber: {
        int16_t& field = current.*(entry.number);
        const NumberRead read = SetNumberValue(item.argument, &field);
        ReportNumber(read, item, field, place, diagnostics, use);
        break;
      }
      case KeywordKind::kSection:
        stored = false;
        if (table->size() >= capacity) return tooManySections(place);
        table->push_back(current);
        current = table->front();  // every section starts from the global settings
        current.name = std::make_shared<std::string>(item.argument);
        current.type = entry.section;
        current.line = item.line;
        break;
    }
    if (stored) current.settingLines.push_back({&entry, item.line});
  }
  if (table->size() >= capacity) return tooManySections({*file, current.line});
  table->push_back(std::move(current));
  return table->size();
}

size_t ReadConfiguration(std::string_view file, SectionTable* table, size_t capacity,
                         FileSystem& files) {
  table->clear();
  ConfigFile config;
  if (!ReadConfigFile(file, files, &config)) return 0;
  ConsoleDiagnostics diagnostics;
  return BuildSections(config, table, capacity, diagnostics, ConfigUse::kRun);
}

void SetStringValue(std::string_view argument, SharedText* field) {
  *field = std::make_shared<std::string>(argument);
}

bool SetListValue(std::string_view argument, TextList* list) {
  if (list->size() >= kListCapacity) return false;  // a 33rd entry is dropped silently
  list->emplace_back(argument);
  return true;
}

NumberRead SetNumberValue(std::string_view argument, int16_t* field) {
  const std::string text(argument);
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  NumberRead read = end != text.c_str() ? NumberRead::kDecimal : NumberRead::kNothing;
  if (value == 0) {
    int symbol = 0;
    if (LookupSymbol(argument, &symbol)) {
      value = symbol;
      read = NumberRead::kSymbol;
    }
  }
  if (value < INT16_MIN || value > INT16_MAX) {
    value = value < INT16_MIN ? INT16_MIN : INT16_MAX;
    read = NumberRead::kOutOfRange;
  }
  *field = static_cast<int16_t>(value);
  return read;
}

}  // namespace tessaron
