#include "lists/field_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "base/compare.h"

namespace tessaron {

namespace {

constexpr size_t kPrefixSource = 254;  // characters of the first FileLine that make the prefix
constexpr size_t kShortField = 10;     // a wrapped field narrower than this wraps at the margin
constexpr size_t kRightMargin = 79;
// An indent at or beyond the margin leaves no room; the lines then keep this
// width instead of shrinking to the two columns of the code.
constexpr size_t kMinimumWrapWidth = 10;

// Number of blanks (spaces only, not tabs) from `from` on.
size_t BlankRun(std::string_view tmpl, size_t from) {
  size_t n = 0;
  while (from + n < tmpl.size() && tmpl[from + n] == ' ') ++n;
  return n;
}

std::string RightAligned(uint64_t value, size_t width) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  const size_t length = static_cast<size_t>(result.ptr - digits);
  std::string field;
  if (length < width) field.assign(width - length, ' ');
  field.append(digits, length);
  return field;  // never cut
}

size_t FormatNumber(const FieldSpot& spot, uint64_t value, std::string& line) {
  const auto [tmpl, start, k, mode] = spot;
  if (mode == FieldMode::kNatural) {
    line += RightAligned(value, 0);
    return k;
  }
  const size_t n = BlankRun(tmpl, start + k);
  const size_t after = start + k + n;
  if (after < tmpl.size() && tmpl[after] == '_') {
    line += RightAligned(value, k + n + 1);
    return k + n + 1;
  }
  line += RightAligned(value, k + n - 1);  // the last blank stays a separator
  return n >= 1 ? k + n - 1 : k;
}

// Every `mark` together with the character after it becomes two blanks.
void BlankPairs(std::string& text, char mark) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != mark) continue;
    text[i] = ' ';
    if (i + 1 < text.size()) text[++i] = ' ';
  }
}

// The position of the last "%" directly followed by "w", 0 when there is none.
size_t WrapIndent(std::string_view firstFileLine) {
  size_t indent = 0;
  for (size_t i = 0; i + 1 < firstFileLine.size(); ++i) {
    if (firstFileLine[i] == '%' && firstFileLine[i + 1] == 'w') indent = i;
  }
  return indent;
}

// The break rule takes bytes from 128 up for letters: descriptions in the
// board's code pages hold umlauts and accented letters, and a word with one of
// them must not be broken in the middle.
bool IsBreakAfter(unsigned char c) { return !IsLetterOrDigit(c) && c < 128; }

}  // namespace

size_t FormatTextField(const FieldSpot& spot, std::string_view value, std::string& line) {
  const auto [tmpl, start, k, mode] = spot;
  if (mode == FieldMode::kNatural) {
    line += value;
    return k;
  }
  const size_t n = BlankRun(tmpl, start + k);
  if (start + k + n >= tmpl.size()) {  // the field ends the template: nothing to align
    line += value;
    return k + n;
  }
  const size_t width = k + n;
  line += value.substr(0, width);
  if (value.size() < width) line.append(width - value.size(), ' ');
  return width;
}

size_t FormatNumberField(const FieldSpot& spot, uint64_t value, std::string& line) {
  return FormatNumber(spot, value, line);
}

size_t FormatLongField(const FieldSpot& spot, uint64_t value, std::string& line) {
  return FormatNumber(spot, value, line);
}

std::string ComposeDescription(const FileEntry& file, const SectionRecord& section) {
  std::string text;
  const bool noSize = (file.flags & kNoSizeLimit) != 0;
  const bool noTime = (file.flags & kNoTimeLimit) != 0;
  if (section.AddFlags > 0 || (section.AddFlags == 0 && (noSize || noTime))) {
    text += '/';
    if ((section.AddFlags & 1) != 0 || noSize) text += 'b';
    if ((section.AddFlags & 2) != 0 || noTime) text += 't';
    text += ' ';
  }
  if (section.AddCounter > 0 || (section.AddCounter == 0 && file.downloadCount != 0)) {
    // "[%0*u] ": the counter padded with zeros to AddCounter digits.
    // Deviation: padded to any AddCounter width, not held to a fixed buffer.
    std::string digits = std::to_string(file.downloadCount);
    const size_t wanted = section.AddCounter > 0 ? static_cast<size_t>(section.AddCounter) : 0;
    if (digits.size() < wanted) digits.insert(0, wanted - digits.size(), '0');
    text += '[';
    text += digits;
    text += "] ";
  }
  if (file.description) {
    text += *file.description;
  } else if (section.LazySysop) {
    text += *section.LazySysop;
  } else {
    text += "  ";
  }
  return text;
}

void EscapeIpf(std::string& text) { EscapeForList(ListKind::kIpf, text); }

size_t WrapDescription(const FieldSpot& spot, std::string_view text,
                       const std::string* firstFileLine, std::string& line, ListKind kind) {
  const auto [tmpl, start, k, mode] = spot;
  // Continuation prefix: the blanked left part of the first FileLine, so that
  // column separators left of the wrapped field repeat on every line. Natural
  // fields ("^" and its letter) are blanked like fixed ones: their values vary
  // from line to line, and the bare code letters would mean nothing there.
  const std::string_view first =
      firstFileLine ? std::string_view(*firstFileLine).substr(0, kPrefixSource) : std::string_view();
  std::string blanked(first);
  BlankPairs(blanked, '%');
  BlankPairs(blanked, '^');
  BlankPairs(blanked, '_');
  const size_t indent = WrapIndent(first);
  const std::string_view prefix = std::string_view(blanked).substr(0, indent);

  const size_t blanks = BlankRun(tmpl, start + 2);
  size_t width = 2 + blanks;
  if (start + 2 + blanks < tmpl.size() && tmpl[start + 2 + blanks] == '_') ++width;
  if (width < kShortField) {
    if (indent < kRightMargin && kRightMargin - indent > width) width = kRightMargin - indent;
    if (indent >= kRightMargin) width = std::max(width, kMinimumWrapWidth);
  }

  // In an IPF or HTML list the text is escaped like every other text;
  // `glued` marks the characters that continue an escape, where no line may
  // begin.
  std::string escaped;
  std::vector<bool> glued;
  if (kind != ListKind::kText) {
    for (const char& c : text) {
      std::string_view piece = EscapeOf(kind, c);
      if (piece.empty()) piece = std::string_view(&c, 1);
      for (size_t j = 0; j < piece.size(); ++j) glued.push_back(j > 0);
      escaped += piece;
    }
    text = escaped;
  }
  const auto isGlued = [&glued](size_t i) { return i < glued.size() && glued[i]; };

  if (text.empty()) return k;
  const size_t fieldLength = tmpl.size() - start;
  constexpr size_t kNone = std::string::npos;
  size_t lineStart = line.size();  // where the current line's text begins in `line`
  size_t textStart = 0;            // where it begins in `text`
  size_t candidate = kNone;        // line position where the line would end
  size_t resume = 0;               // text position where the next line would go on
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t pos = line.size() - lineStart;
    line += static_cast<char>(c);
    ++i;
    if (pos > 0) {
      if (IsWhiteSpace(c)) {
        candidate = pos;
        resume = i;
      } else if (candidate == kNone && IsBreakAfter(c) && !isGlued(i)) {
        candidate = pos + 1;
        resume = i;
      }
    }
    if (line.size() - lineStart < width) continue;

    const bool remains = i < text.size();
    if (remains && candidate != kNone) {
      std::fill(line.begin() + static_cast<long>(lineStart + candidate), line.end(), ' ');
      i = resume;
    } else if (remains && isGlued(i)) {
      // A hard cut would split an escape: cut before it unless it starts the line.
      size_t cut = i;
      while (cut > textStart && isGlued(cut)) --cut;
      if (cut > textStart) {
        std::fill(line.begin() + static_cast<long>(lineStart + (cut - textStart)), line.end(), ' ');
        i = cut;
      }
    }
    if (fieldLength > width && indent + width < blanked.size()) line.append(blanked, indent + width);
    if (!remains) break;
    line += '\n';
    line += prefix;
    lineStart = line.size();
    textStart = i;
    candidate = kNone;
  }
  const size_t lastLength = line.size() - lineStart;
  return std::max(k, std::min(lastLength, fieldLength));
}

}  // namespace tessaron
