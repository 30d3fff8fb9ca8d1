#include "msgbase/fidonet/netmail_kludges.h"

#include <cstdio>

namespace tessaron {

namespace {

// Reads a decimal number of at most five digits up to 65535; false otherwise.
bool ReadNumber16(std::string_view text, size_t* pos, uint16_t* value) {
  size_t i = *pos;
  uint32_t number = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - *pos < 5) {
    number = number * 10 + static_cast<uint32_t>(text[i] - '0');
    ++i;
  }
  if (i == *pos || number > 0xFFFF || (i < text.size() && text[i] >= '0' && text[i] <= '9')) {
    return false;
  }
  *pos = i;
  *value = static_cast<uint16_t>(number);
  return true;
}

// zone:net/node, exactly.
bool ReadZoneNetNode(std::string_view text, size_t* pos, NetAddress* address) {
  NetAddress read;
  size_t i = *pos;
  if (!ReadNumber16(text, &i, &read.zone) || i >= text.size() || text[i++] != ':') return false;
  if (!ReadNumber16(text, &i, &read.net) || i >= text.size() || text[i++] != '/') return false;
  if (!ReadNumber16(text, &i, &read.node)) return false;
  *address = read;
  *pos = i;
  return true;
}

void SkipSpaces(std::string_view text, size_t* pos) {
  while (*pos < text.size() && text[*pos] == ' ') ++*pos;
}

}  // namespace

// Deviation (safety): the first INTL, FMPT and TOPT count, not the last, and only
// above the text: a kludge line written behind the commands chose whose password
// was checked.
void NoteKludge(std::string_view kludge, AddressKludges* found) {
  size_t pos = 4;
  if (kludge.starts_with("INTL ")) {
    if (found->intl) return;
    NetAddress destination, origin;
    SkipSpaces(kludge, &pos);
    if (!ReadZoneNetNode(kludge, &pos, &destination)) return;
    SkipSpaces(kludge, &pos);
    if (!ReadZoneNetNode(kludge, &pos, &origin)) return;
    found->intl = true;
    found->intlDestination = destination;
    found->intlOrigin = origin;
  } else if (kludge.starts_with("FMPT ") || kludge.starts_with("TOPT ")) {
    SkipSpaces(kludge, &pos);
    uint16_t point = 0;
    if (!ReadNumber16(kludge, &pos, &point) || (kludge[0] == 'F' ? found->fmpt : found->topt)) {
      return;
    }
    if (kludge[0] == 'F') {
      found->fmpt = true;
      found->originPoint = point;
    } else {
      found->topt = true;
      found->destinationPoint = point;
    }
  }
}

bool IsAddressKludge(std::string_view kludge) {
  return kludge.starts_with("INTL ") || kludge.starts_with("FMPT ") || kludge.starts_with("TOPT ");
}

namespace {

// One kludge (without its 0x01 and line end): an addressing one is noted
// (dropped when `found` is null); the others go to `control`. A kludge holding 0x01 counts as the items it
// separates there, as a control text is read; an addressing item among them
// is dropped, so that the control text never carries one.
void NoteItem(std::string_view item, AddressKludges* found, std::string* control) {
  if (IsAddressKludge(item)) {
    if (found) NoteKludge(item, found);
    return;
  }
  if (!control) return;
  size_t start = 0;
  while (start <= item.size()) {
    size_t end = item.find(kKludgeMark, start);
    if (end == std::string_view::npos) end = item.size();
    const std::string_view piece = item.substr(start, end - start);
    if (!piece.empty() && !IsAddressKludge(piece)) {
      *control += kKludgeMark;
      control->append(piece);
    }
    start = end + 1;
  }
}

}  // namespace

void SplitControlItems(std::string_view items, AddressKludges* found, std::string* control) {
  for (std::string_view item : ControlItems(items)) NoteItem(item, found, control);
}

std::string RemoveKludgeLines(std::string_view raw, AddressKludges* found, std::string* control) {
  std::string visible;
  visible.reserve(raw.size());
  bool lineStart = true;
  bool textBegun = false;  // a line of text was met: kludges below it are not noted
  size_t i = 0;
  while (i < raw.size()) {
    if (lineStart && raw[i] == kKludgeMark) {
      size_t end = raw.find_first_of("\r\n", i);
      if (end == std::string_view::npos) end = raw.size();
      NoteItem(raw.substr(i + 1, end - i - 1), textBegun ? nullptr : found, control);
      i = end;
      if (i < raw.size() && raw[i] == '\r') ++i;
      if (i < raw.size() && raw[i] == '\n') ++i;
      continue;
    }
    visible.push_back(raw[i]);
    lineStart = raw[i] == '\r' || raw[i] == '\n';
    if (!lineStart) textBegun = true;  // an empty line is no text yet
    ++i;
  }
  return visible;
}

std::vector<std::string_view> ControlItems(std::string_view control) {
  control = control.substr(0, control.find('\0'));
  std::vector<std::string_view> items;
  size_t start = 0;
  while (start < control.size()) {
    size_t end = control.find(kKludgeMark, start);
    if (end == std::string_view::npos) end = control.size();
    // A kludge cannot hold a line end; such an item would leak into the text.
    const std::string_view item = control.substr(start, end - start);
    if (!item.empty() && item.find_first_of("\r\n") == std::string_view::npos) {
      items.push_back(item);
    }
    start = end + 1;
  }
  return items;
}

std::vector<std::string> AddressKludgeTexts(const MessageHeader& header) {
  const NetAddress& d = header.destination;
  const NetAddress& o = header.origin;
  char line[64];
  std::snprintf(line, sizeof line, "INTL %u:%u/%u %u:%u/%u", d.zone, d.net, d.node, o.zone, o.net,
                o.node);
  std::vector<std::string> texts{line};
  if (o.point != 0) {
    std::snprintf(line, sizeof line, "FMPT %u", o.point);
    texts.emplace_back(line);
  }
  if (d.point != 0) {
    std::snprintf(line, sizeof line, "TOPT %u", d.point);
    texts.emplace_back(line);
  }
  return texts;
}

// Deviation: the definition gives mail without INTL the default zone 2, so a
// robot outside zone 2 never answered mail within its own zone.
uint16_t ZoneWithinZone(const LibraryStartup& startup, const NetAddress& destination) {
  for (const NetAddress& own : startup.ownAddresses) {
    if (own.zone != 0 && own.net == destination.net && own.node == destination.node) {
      return own.zone;
    }
  }
  return startup.defaultZone;
}

bool ReadNetAddress(std::string_view text, NetAddress* address) {
  const size_t at = text.find('@');
  if (at != std::string_view::npos) text = text.substr(0, at);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  NetAddress read;
  size_t pos = 0;
  if (text.find(':') != std::string_view::npos) {
    if (!ReadNumber16(text, &pos, &read.zone) || pos >= text.size() || text[pos++] != ':') {
      return false;
    }
  }
  if (!ReadNumber16(text, &pos, &read.net) || pos >= text.size() || text[pos++] != '/' ||
      !ReadNumber16(text, &pos, &read.node)) {
    return false;
  }
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    if (!ReadNumber16(text, &pos, &read.point)) return false;
  }
  if (pos != text.size()) return false;
  *address = read;
  return true;
}

std::string FtsDateText(PackedDate date, PackedTime time) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const unsigned month = MonthOf(date);
  if (date == 0 || month < 1 || month > 12) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%02u %s %02u  %02u:%02u:%02u", DayOf(date), kMonths[month - 1],
                YearOf(date) % 100, HoursOf(time) % 100, MinutesOf(time) % 100,
                SecondsOf(time) % 100);
  return text;
}

}  // namespace tessaron
