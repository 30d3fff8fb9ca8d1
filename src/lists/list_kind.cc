#include "lists/list_kind.h"

#include "base/compare.h"

namespace tessaron {

// Deviation: besides ".IPF", ".HTM" and ".HTML" make a kind of their own (web
// pages, escaped for HTML and written in UTF-8); the original lists had none.
ListKind ListKindOf(std::string_view listName) {
  const size_t dot = listName.rfind('.');
  if (dot == std::string_view::npos) return ListKind::kText;
  const std::string_view extension = listName.substr(dot);
  if (EqualText(extension, ".IPF")) return ListKind::kIpf;
  if (EqualText(extension, ".HTM") || EqualText(extension, ".HTML")) return ListKind::kHtml;
  return ListKind::kText;
}

std::string_view EscapeOf(ListKind kind, char c) {
  switch (kind) {
    case ListKind::kIpf:  // the IPF symbols
      if (c == '&') return "&amp.";
      if (c == ':') return "&colon.";
      return {};
    case ListKind::kHtml:  // enough for text and for attribute values in double quotes
      if (c == '&') return "&amp;";
      if (c == '<') return "&lt;";
      if (c == '>') return "&gt;";
      if (c == '"') return "&quot;";
      return {};
    case ListKind::kText: return {};
  }
  return {};
}

void EscapeForList(ListKind kind, std::string& text) {
  if (kind == ListKind::kText) return;
  std::string escaped;
  escaped.reserve(text.size());
  AppendEscaped(kind, text, escaped);
  text.swap(escaped);
}

void AppendEscaped(ListKind kind, std::string_view text, std::string& out) {
  for (const char c : text) {
    const std::string_view escape = EscapeOf(kind, c);
    if (escape.empty()) {
      out += c;
    } else {
      out += escape;
    }
  }
}

}  // namespace tessaron
