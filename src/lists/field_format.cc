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

// Appends `value` right-aligned in `width` columns; never cut.
void AppendRightAligned(uint64_t value, size_t width, std::string& line) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  const size_t length = static_cast<size_t>(result.ptr - digits);
  if (length < width) line.append(width - length, ' ');
  line.append(digits, length);
}

size_t FormatNumber(const FieldSpot& spot, uint64_t value, std::string& line) {
  const auto [tmpl, start, k, mode] = spot;
  if (mode == FieldMode::kNatural) {
    AppendRightAligned(value, 0, line);
    return k;
  }
  const size_t n = BlankRun(tmpl, start + k);
  const size_t after = start + k + n;
  if (after < tmpl.size() && tmpl[after] == '_') {
    AppendRightAligned(value, k + n + 1, line);
    return k + n + 1;
  }
  AppendRightAligned(value, k + n - 1, line);  // the last blank stays a separator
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
  AppendDescription(file, section, text);
  return text;
}

void AppendDescription(const FileEntry& file, const SectionRecord& section, std::string& text) {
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
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, file.downloadCount);
    const size_t length = static_cast<size_t>(result.ptr - digits);
    const size_t wanted = section.AddCounter > 0 ? static_cast<size_t>(section.AddCounter) : 0;
    text += '[';
    if (length < wanted) text.append(wanted - length, '0');
    text.append(digits, length);
    text += "] ";
  }
  if (file.description) {
    text += *file.description;
  } else if (section.LazySysop) {
    text += *section.LazySysop;
  } else {
    text += "  ";
  }
}

void EscapeIpf(std::string& text) { EscapeForList(ListKind::kIpf, text); }

WrapLayout MakeWrapLayout(const std::string* firstFileLine) {
  // Natural fields ("^" and its letter) are blanked like fixed ones: their
  // values vary from line to line, and the bare code letters would mean
  // nothing there.
  const std::string_view first =
      firstFileLine ? std::string_view(*firstFileLine).substr(0, kPrefixSource) : std::string_view();
  WrapLayout layout;
  layout.blanked.assign(first);
  BlankPairs(layout.blanked, '%');
  BlankPairs(layout.blanked, '^');
  BlankPairs(layout.blanked, '_');
  layout.indent = WrapIndent(first);
  return layout;
}

size_t WrapDescription(const FieldSpot& spot, std::string_view text, const WrapLayout& layout,
                       std::string& line, ListKind kind) {
  const auto [tmpl, start, k, mode] = spot;
  // Continuation prefix: the blanked left part of the first FileLine, so that
  // column separators left of the wrapped field repeat on every line.
  const std::string_view blanked = layout.blanked;
  const size_t indent = layout.indent;
  const std::string_view prefix = blanked.substr(0, indent);

  const size_t blanks = BlankRun(tmpl, start + 2);
  size_t width = 2 + blanks;
  if (start + 2 + blanks < tmpl.size() && tmpl[start + 2 + blanks] == '_') ++width;
  if (width < kShortField) {
    if (indent < kRightMargin && kRightMargin - indent > width) width = kRightMargin - indent;
    if (indent >= kRightMargin) width = std::max(width, kMinimumWrapWidth);
  }

  // In a list that escapes (IPF, HTML, XML) the text is escaped like every
  // other text; `glued` marks the characters that continue an escape, where
  // no line may begin (a text without a character to escape has none).
  std::string escaped;
  std::vector<bool> glued;
  if (FindEscaped(kind, text) != std::string_view::npos) {
    for (const char& c : text) {
      std::string_view piece = EscapeOf(kind, c);
      if (piece.empty()) piece = std::string_view(&c, 1);
      for (size_t j = 0; j < piece.size(); ++j) glued.push_back(j > 0);
      escaped += piece;
    }
    text = escaped;
  }
  const auto isGlued = [&glued](size_t i) { return i < glued.size() && glued[i]; };
  const auto at = [text](size_t i) { return static_cast<unsigned char>(text[i]); };

  if (text.empty()) return k;
  const size_t fieldLength = tmpl.size() - start;
  // What follows the field on a full line: the rest of the blanked FileLine.
  const std::string_view tail = fieldLength > width && indent + width < blanked.size()
                                    ? blanked.substr(indent + width)
                                    : std::string_view();
  size_t lastLength = 0;  // length of the last line written
  // One line per round: the line takes `width` characters of the text from
  // `i` on, and ends early at the last blank of them (the blank is not
  // shown), else after the first other character that allows a break (a
  // sign, not a letter or digit, and not inside an escape); a line without
  // either is cut hard, but never inside an escape. The first character of a
  // line never ends it. The rest of a line that ends early is blanked.
  for (size_t i = 0;;) {
    if (text.size() - i < width) {  // the text ends before the line is full
      line.append(text.substr(i));
      lastLength = text.size() - i;
      break;
    }
    const size_t end = i + width;
    const bool remains = end < text.size();
    size_t shown = width;  // characters of the text this line shows
    size_t next = end;     // where the next line goes on
    if (remains) {
      size_t pos = width - 1;
      while (pos > 0 && !IsWhiteSpace(at(i + pos))) --pos;
      if (pos > 0) {
        shown = pos;
        next = i + pos + 1;
      } else {
        pos = 1;
        while (pos < width && !(IsBreakAfter(at(i + pos)) && !isGlued(i + pos + 1))) ++pos;
        if (pos < width) {
          shown = pos + 1;
          next = i + pos + 1;
        } else if (isGlued(end)) {
          // A hard cut would split an escape: cut before it unless it starts the line.
          size_t cut = end;
          while (cut > i && isGlued(cut)) --cut;
          if (cut > i) {
            shown = cut - i;
            next = cut;
          }
        }
      }
    }
    line.append(text.substr(i, shown));
    line.append(width - shown, ' ');
    line.append(tail);
    if (!remains) {
      lastLength = width + tail.size();
      break;
    }
    line += '\n';
    line += prefix;
    i = next;
  }
  return std::max(k, std::min(lastLength, fieldLength));
}

}  // namespace tessaron
