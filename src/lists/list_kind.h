// The kind of a list, chosen by the extension of its name, and the rules each
// kind keeps: one row per kind (kListFormats in list_kind.cc). A new kind is
// a row there.
//
//   kind  extension     inserted texts                       file
//   text  (any other)   as they are                          the board's bytes
//   IPF   .IPF          & : escaped, the escape counting     the board's bytes
//                       toward a field's width
//   HTML  .HTM .HTML    & < > " escaped after padding        UTF-8 from CodePage
//   XML   .XML          & < > " ' escaped after padding,     UTF-8 from CodePage
//                       other control characters U+FFFD
//   JSON  .JSON         " \ and control characters escaped   UTF-8 from CodePage
//                       after padding; w on one line
//
// Only texts that codes insert are escaped: the template's own text is the
// list's markup. In a JSON list a comma that begins a line (after blanks) is
// dropped when the line written before it ended in "[" or "{", so that a
// FileLine can begin with the comma that separates it from the file before
// and the first file still makes valid JSON.
#ifndef TESSARON_LISTS_LIST_KIND_H_
#define TESSARON_LISTS_LIST_KIND_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaron {

enum class ListKind { kText, kIpf, kHtml, kXml, kJson };

struct ListFormat {
  ListKind kind;
  std::string_view name;            // as the documents call it
  std::string_view extensions[2];   // with the dot, any letter case; empty when unused
  // The escape that stands for a character, or an empty view when the
  // character stands for itself; null when the kind escapes nothing.
  std::string_view (*escape)(char c);
  bool escapeCountsInWidth;  // escaped before a field is padded or cut (IPF), else after
  bool utf8;                 // converted from CodePage to UTF-8
  bool wraps;                // code w wraps over lines (JSON: one line, as code i)
  bool dropsLeadingComma;    // see above (JSON)
};

// The row of a kind.
const ListFormat& ListFormatOf(ListKind kind);

// The kind from the list name's extension (from its last "."), any letter case.
ListKind ListKindOf(std::string_view listName);

// The escape that stands for `c` in a list of this kind, or an empty view
// when the character stands for itself.
std::string_view EscapeOf(ListKind kind, char c);

// Where the first character from `from` on that has an escape in a list of
// this kind stands; npos when there is none (always for a kind that escapes
// nothing). One table look-up per character.
size_t FindEscaped(ListKind kind, std::string_view text, size_t from = 0);

// Replaces every character that has an escape in a list of this kind.
void EscapeForList(ListKind kind, std::string& text);

// Appends `text` to `out` with every character that has an escape in a list
// of this kind replaced by it.
void AppendEscaped(ListKind kind, std::string_view text, std::string& out);

// The comma rule of JSON lists for one expanded line (see above):
// `*afterOpener` tells whether the last line that was not blank ended in "["
// or "{", and is updated. Blank lines change nothing.
void DropLeadingComma(std::string& line, bool* afterOpener);

}  // namespace tessaron

#endif  // TESSARON_LISTS_LIST_KIND_H_
