#include "lists/list_kind.h"

#include <array>
#include <iterator>

#include "base/compare.h"

namespace tessaron {

namespace {

std::string_view IpfEscape(char c) {  // the IPF symbols
  if (c == '&') return "&amp.";
  if (c == ':') return "&colon.";
  return {};
}

// Enough for text and for attribute values in double quotes.
std::string_view HtmlEscape(char c) {
  if (c == '&') return "&amp;";
  if (c == '<') return "&lt;";
  if (c == '>') return "&gt;";
  if (c == '"') return "&quot;";
  return {};
}

// As HTML, and the single quote for attribute values in single quotes.
// Control characters other than tab, line feed and carriage return cannot
// stand in an XML 1.0 document, not even as references: a reader would
// refuse the whole feed, so they become the replacement character. The
// escapes are ASCII, so the conversion to UTF-8 leaves them as they are.
std::string_view XmlEscape(char c) {
  if (c == '\'') return "&apos;";
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') return "&#xFFFD;";
  return HtmlEscape(c);
}

// "\u0000" to "\u001f": every control character a JSON string cannot hold.
constexpr auto kJsonControls = [] {
  constexpr char kHex[] = "0123456789abcdef";
  std::array<std::array<char, 6>, 0x20> table{};
  for (size_t c = 0; c < table.size(); ++c) {
    table[c] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
  }
  return table;
}();

std::string_view JsonEscape(char c) {
  if (c == '"') return "\\\"";
  if (c == '\\') return "\\\\";
  if (c == '\t') return "\\t";
  if (c == '\n') return "\\n";
  if (c == '\r') return "\\r";
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20) return std::string_view(kJsonControls[byte].data(), 6);
  return {};
}

// Deviation: besides ".IPF", ".HTM" and ".HTML" make web pages, ".XML" XML
// (a feed) and ".JSON" JSON data; the original lists knew IPF and text only.
// In the order of ListKind.
constexpr ListFormat kListFormats[] = {
    {ListKind::kText, "text", {}, nullptr, false, false, true, false},
    {ListKind::kIpf, "IPF", {".IPF", {}}, IpfEscape, true, false, true, false},
    {ListKind::kHtml, "HTML", {".HTM", ".HTML"}, HtmlEscape, false, true, true, false},
    {ListKind::kXml, "XML", {".XML", {}}, XmlEscape, false, true, true, false},
    {ListKind::kJson, "JSON", {".JSON", {}}, JsonEscape, false, true, false, true},
};

constexpr size_t kKinds = std::size(kListFormats);

// For every kind and byte: whether the byte has an escape in that kind's
// lists. Made once from the escape functions, so the two never disagree.
using EscapedBytes = std::array<std::array<bool, 256>, kKinds>;
const EscapedBytes& EscapedByteTable() {
  static const EscapedBytes table = [] {
    EscapedBytes made{};
    for (size_t kind = 0; kind < kKinds; ++kind) {
      const auto escape = kListFormats[kind].escape;
      for (size_t byte = 0; escape && byte < 256; ++byte) {
        made[kind][byte] = !escape(static_cast<char>(byte)).empty();
      }
    }
    return made;
  }();
  return table;
}

}  // namespace

const ListFormat& ListFormatOf(ListKind kind) {
  // The rows stand in the order of the kinds: one look-up per inserted text.
  static_assert(std::size(kListFormats) == static_cast<size_t>(ListKind::kJson) + 1);
  return kListFormats[static_cast<size_t>(kind)];
}

ListKind ListKindOf(std::string_view listName) {
  const size_t dot = listName.rfind('.');
  if (dot == std::string_view::npos) return ListKind::kText;
  const std::string_view extension = listName.substr(dot);
  for (const ListFormat& format : kListFormats) {
    for (const std::string_view known : format.extensions) {
      if (!known.empty() && EqualText(extension, known)) return format.kind;
    }
  }
  return ListKind::kText;
}

std::string_view EscapeOf(ListKind kind, char c) {
  const ListFormat& format = ListFormatOf(kind);
  return format.escape ? format.escape(c) : std::string_view();
}

size_t FindEscaped(ListKind kind, std::string_view text, size_t from) {
  if (!ListFormatOf(kind).escape) return std::string_view::npos;
  const std::array<bool, 256>& escaped = EscapedByteTable()[static_cast<size_t>(kind)];
  for (size_t i = from; i < text.size(); ++i) {
    if (escaped[static_cast<unsigned char>(text[i])]) return i;
  }
  return std::string_view::npos;
}

void EscapeForList(ListKind kind, std::string& text) {
  if (!ListFormatOf(kind).escape) return;
  std::string escaped;
  escaped.reserve(text.size());
  AppendEscaped(kind, text, escaped);
  text.swap(escaped);
}

void AppendEscaped(ListKind kind, std::string_view text, std::string& out) {
  const ListFormat& format = ListFormatOf(kind);
  // The runs between the characters that have an escape are copied whole.
  size_t from = 0;
  for (size_t at; (at = FindEscaped(kind, text, from)) != std::string_view::npos; from = at + 1) {
    out.append(text.substr(from, at - from));
    out += format.escape(text[at]);
  }
  out.append(text.substr(from));
}

void DropLeadingComma(std::string& line, bool* afterOpener) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return;
  if (*afterOpener && line[first] == ',') line.erase(first, 1);
  const size_t last = line.find_last_not_of(" \t");
  if (last != std::string::npos) *afterOpener = line[last] == '[' || line[last] == '{';
}

}  // namespace tessaron
