#include "files/catalog_line.h"

#include <algorithm>

#include "files/description_parser.h"

namespace tessaron {

namespace {

bool EndsPlainName(char c) { return c == ' ' || c == '\t'; }

// `line` followed by `text`, with a counter before a text that could be read
// as one (or, where `flags` is false, as flags), cut to fit the line's room.
// Empty when no text fits.
std::string WithText(std::string line, std::string_view text, bool counter, bool flags) {
  const bool guard = !counter && !text.empty() && (text[0] == '[' || (text[0] == '/' && !flags));
  if (guard) line += "[0] ";
  if (line.size() >= kMaxCatalogLine) return {};
  text = text.substr(0, kMaxCatalogLine - line.size());
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  if (text.empty()) return {};
  line += text;
  return line;
}

}  // namespace

std::optional<std::string_view> QuotedCatalogName(std::string_view line, size_t* end) {
  if (line.size() < 3 || line.front() != '"') return std::nullopt;
  const size_t close = line.find('"', 1);
  if (close == std::string_view::npos || close == 1) return std::nullopt;
  const size_t after = close + 1;
  if (after < line.size() && !EndsPlainName(line[after]) && line[after] != '\r' &&
      line[after] != '\n') {
    return std::nullopt;
  }
  if (end) *end = after;
  return line.substr(1, close - 1);
}

CatalogLine SplitCatalogLine(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  CatalogLine result;
  size_t end = 0;
  if (const std::optional<std::string_view> quoted = QuotedCatalogName(line, &end)) {
    result.name = *quoted;
  } else {
    end = line.find_first_of(" \t");
    result.name = line.substr(0, end);
  }
  if (end != std::string_view::npos && end + 1 < line.size()) {
    result.rawDescription = line.substr(end + 1);
  }
  return result;
}

std::string CatalogName(std::string_view name) {
  if (name.find_first_of(" \t") == std::string_view::npos) return std::string(name);
  return "\"" + std::string(name) + "\"";
}

}  // namespace tessaron

namespace tessaron {

std::string NewCatalogLine(std::string_view name, std::string_view text) {
  const std::string written = CatalogName(name);
  const auto control = [](char c) { return static_cast<unsigned char>(c) < 32 && c != '\t'; };
  if (name.empty() || name.size() > kMaxCatalogName ||
      std::any_of(name.begin(), name.end(), control) ||
      !IsFileLineStart(static_cast<unsigned char>(written[0]))) {
    return {};
  }
  std::string line = WithText(written + " ", text, false, false);
  // The line must give back exactly this name (a name with a quote in it
  // could read otherwise).
  if (line.empty() || SplitCatalogLine(line).name != name) return {};
  return line;
}

std::string FilledCatalogLine(std::string_view line, std::string_view text) {
  const CatalogLine split = SplitCatalogLine(line);
  DescriptionHead head;
  if (split.rawDescription) {
    head = ReadDescriptionHead(*split.rawDescription);
    if (head.textStart < split.rawDescription->size()) return {};  // it has a description
  }
  std::string filled(line);
  if (head.hasCounter && !head.counterClosed) filled += ']';
  if (filled.empty() || static_cast<unsigned char>(filled.back()) > 32) filled += ' ';
  return WithText(std::move(filled), text, head.hasCounter, head.hasFlags);
}

}  // namespace tessaron
