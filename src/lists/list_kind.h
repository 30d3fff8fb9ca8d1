// The kind of a list, chosen by the extension of its name: ".IPF" makes IPF
// source for the OS/2 help compiler, ".HTM" or ".HTML" a web page, anything
// else a plain text list. The kind decides how inserted texts are escaped
// and whether the list is converted to UTF-8.
#ifndef TESSARON_LISTS_LIST_KIND_H_
#define TESSARON_LISTS_LIST_KIND_H_

#include <string>
#include <string_view>

namespace tessaron {

enum class ListKind { kText, kIpf, kHtml };

// The kind from the list name's extension (from its last "."), any letter case.
ListKind ListKindOf(std::string_view listName);

// The escape that stands for `c` in a list of this kind, or an empty view
// when the character stands for itself.
std::string_view EscapeOf(ListKind kind, char c);

// Replaces every character that has an escape in a list of this kind.
void EscapeForList(ListKind kind, std::string& text);

// Appends `text` to `out` with every character that has an escape in a list
// of this kind replaced by it.
void AppendEscaped(ListKind kind, std::string_view text, std::string& out);

}  // namespace tessaron

#endif  // TESSARON_LISTS_LIST_KIND_H_
