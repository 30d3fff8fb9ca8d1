#include "files/catalog_line.h"

namespace tessaron {

namespace {

bool EndsPlainName(char c) { return c == ' ' || c == '\t'; }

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
