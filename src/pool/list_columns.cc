#include "pool/list_columns.h"

#include <algorithm>
#include <string>

#include "base/compare.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNameCharacter(unsigned char c) {
  if (IsLetterOrDigit(c)) return true;
  static constexpr std::string_view kOthers = " !#$%&'()-.@_`{}~";
  return c != 0 && kOthers.find(static_cast<char>(c)) != std::string_view::npos;
}

// The checks without their log lines: a long name tries them at every place
// it might end, and only the columns a line really has are logged.
bool IsDosName(std::string_view token) {
  const size_t dot = token.find('.');
  if (token.size() > 12 || dot == std::string_view::npos || dot > 8 || token.size() - dot > 4) {
    return false;
  }
  return std::all_of(token.begin(), token.end(),
                     [](char c) { return IsNameCharacter(static_cast<unsigned char>(c)); });
}

bool IsDateToken(std::string_view token) {
  bool separator = false;
  bool digit = false;
  for (const char c : token) {
    if (c == '-' || c == '.' || c == '/') {
      separator = true;
    } else if (IsDigit(c)) {
      digit = true;
    } else if (c != '*' && c != '+') {
      return false;
    }
  }
  // Deviation (mended fault): a date needs a digit. A lone "-" passed, so a description line
  // such as "GO.EXE - a simple 1986 program" became a bogus pool entry.
  return separator && digit;
}

// One to three digits, then groups of a separator ("," or ".", the same one
// throughout) and exactly three digits: 4,608, 4.608, 1,234,567.
bool IsGroupedNumber(std::string_view token) {
  const size_t lead = std::min(token.find_first_of(",."), token.size());
  if (lead == 0 || lead > 3 || lead == token.size()) return false;
  const char separator = token[lead];
  for (size_t i = 0; i < token.size(); ++i) {
    const bool separatorPlace = i >= lead && (i - lead) % 4 == 0;
    if (separatorPlace ? token[i] != separator : !IsDigit(token[i])) return false;
  }
  return (token.size() - lead) % 4 == 0;
}

bool IsSizeToken(std::string_view token, bool grouped) {
  const auto sizeCharacter = [](char c) {
    const unsigned char upper = UpperCase(static_cast<unsigned char>(c));
    return IsDigit(c) || upper == 'B' || upper == 'K' || upper == 'M';
  };
  return std::all_of(token.begin(), token.end(), sizeCharacter) ||
         (grouped && IsGroupedNumber(token));
}

// A long or quoted name as read (see the header): a ".", at most 255
// characters, printable ASCII and blanks but no path separator or quote, and
// not cut with "*".
bool IsLongName(std::string_view raw) {
  if (raw.empty() || raw.size() > kMaxListName || raw.find('.') == std::string_view::npos ||
      raw.back() == '*') {
    return false;
  }
  return std::all_of(raw.begin(), raw.end(), [](char c) {
    const unsigned char code = static_cast<unsigned char>(c);
    return code >= 32 && code <= 126 && c != '"' && c != '/' && c != '\\';
  });
}

// The end of the token that starts at or after `pos` (blanks skipped first),
// and its start in `*tokenStart`; npos when the line has no token left.
size_t TokenEnd(std::string_view line, size_t pos, size_t* tokenStart) {
  const size_t start = line.find_first_not_of(' ', pos);
  if (start == std::string_view::npos) return std::string_view::npos;
  *tokenStart = start;
  return std::min(line.find(' ', start), line.size());
}

// True when the tokens from `pos` on pass the checks of the size and date
// columns `checks` ("s" and "d"), in order.
bool ColumnsFollow(std::string_view line, size_t pos, std::string_view checks, bool grouped) {
  for (const char check : checks) {
    size_t start = 0;
    const size_t end = TokenEnd(line, pos, &start);
    if (end == std::string_view::npos) return false;
    const std::string_view token = line.substr(start, end - start);
    if (check == 's' ? !IsSizeToken(token, grouped) : !IsDateToken(token)) return false;
    pos = end;
  }
  return true;
}

// Where the next item starts after a name that ends at `end`: past the one
// delimiter that ends it.
size_t After(std::string_view line, size_t end) { return end < line.size() ? end + 1 : end; }

std::optional<ListName> Invalid(std::string_view name) {
  Log(5, "Invalid filename: '%s'", std::string(name).c_str());
  return std::nullopt;
}

}  // namespace

bool IsValidFileName(std::string_view token) {
  const bool valid = IsDosName(token);
  if (!valid) Log(5, "Invalid filename: '%s'", std::string(token).c_str());
  return valid;
}

bool IsValidDate(std::string_view token) {
  if (LogWants(5)) Log(5, "Testing date: '%s'", std::string(token).c_str());
  const bool valid = IsDateToken(token);
  if (!valid) Log(5, "Invalid date: '%s'", std::string(token).c_str());
  return valid;
}

bool IsValidSize(std::string_view token, bool grouped) {
  const bool valid = IsSizeToken(token, grouped);
  if (!valid) Log(5, "Invalid size: '%s'", std::string(token).c_str());
  return valid;
}

std::optional<ListName> TakeListName(std::string_view line, std::string_view raw, size_t start,
                                     std::string_view after, bool grouped) {
  const size_t end = std::min(line.find(' ', start), line.size());
  const std::string_view token = line.substr(start, end - start);
  if (line[start] == '"') {
    const size_t close = line.find('"', start + 1);
    if (close != std::string_view::npos && close > start + 1 &&
        (close + 1 == line.size() || line[close + 1] == ' ')) {
      const size_t length = close - start - 1;
      if (!IsLongName(raw.substr(start + 1, length))) return Invalid(line.substr(start, length + 2));
      return ListName{line.substr(start + 1, length), After(line, close + 1)};
    }
  }
  if (IsDosName(token)) return ListName{token, After(line, end)};

  // A long name runs up to the size and date columns right after it.
  const size_t checks = std::min(after.find_first_not_of("sd"), after.size());
  if (checks == 0) return Invalid(token);
  size_t nameEnd = end;
  while (nameEnd - start <= kMaxListName) {
    if (ColumnsFollow(line, nameEnd, after.substr(0, checks), grouped)) {
      const std::string_view name = line.substr(start, nameEnd - start);
      if (!IsLongName(raw.substr(start, nameEnd - start))) return Invalid(name);
      return ListName{name, After(line, nameEnd)};
    }
    size_t next = 0;
    nameEnd = TokenEnd(line, nameEnd, &next);
    if (nameEnd == std::string_view::npos) break;
  }
  return Invalid(token);
}

}  // namespace tessaron
