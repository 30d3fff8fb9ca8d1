// Fields of a list line: the width of a field is read from the template
// itself (the code's characters plus the blanks behind it), so a template
// looks like the column layout it produces. Every formatter appends to the
// line being built and returns the field's template length L: how many
// template characters, from the lead character on, the field took up (never
// less than the code length k).
//
// The line and the values are std::string and grow as needed: an expansion
// longer than the old 8192-byte line or a value longer than the old 1024-byte
// value room is neither cut nor written past its storage.
#ifndef TESSARON_LISTS_FIELD_FORMAT_H_
#define TESSARON_LISTS_FIELD_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/section_record.h"
#include "files/file_entry.h"
#include "lists/list_kind.h"

namespace tessaron {

enum class FieldMode {
  kFixed,    // lead "%": the field is as wide as the code and its blank run
  kNatural,  // lead "^": the value as it is
};

// Where one code sits in its template: what every formatter reads the field
// width from.
struct FieldSpot {
  std::string_view tmpl;  // the whole template line
  size_t start = 0;       // position of the code's lead character in `tmpl`
  size_t k = 0;           // code length: lead, digits and periods, letter
  FieldMode mode = FieldMode::kFixed;
};

// A text value, left-aligned, padded or cut to the field (not cut when the
// template ends with the field).
size_t FormatTextField(const FieldSpot& spot, std::string_view value, std::string& line);

// An unsigned number, right-aligned and never cut. Without an underscore
// after the blank run the last blank stays free as a separator; an underscore
// there is taken into the field. The two formatters of the old 16-bit and
// 32-bit values both take 64 bits now (Deviation: counts and sizes were cut or
// held at a ceiling), so no count, size or total is ever cut.
size_t FormatNumberField(const FieldSpot& spot, uint64_t value, std::string& line);
size_t FormatLongField(const FieldSpot& spot, uint64_t value, std::string& line);

// The description as a list line shows it: flags prefix ("/bt "), download
// counter ("[007] ") and the description, LazySysop or two blanks.
std::string ComposeDescription(const FileEntry& file, const SectionRecord& section);
// The same, appended to `text` (no storage of its own).
void AppendDescription(const FileEntry& file, const SectionRecord& section, std::string& text);

// What a wrapped description takes from the list's first FileLine template:
// that line with its codes blanked, and the column of its "%w". It is the same
// for every line of a list, so a list works it out once.
struct WrapLayout {
  std::string blanked;  // the first FileLine with every code blanked
  size_t indent = 0;    // column of the last "%w" of it, 0 when there is none
};

// The layout of a list whose first FileLine is `firstFileLine` (null when the
// list has none).
WrapLayout MakeWrapLayout(const std::string* firstFileLine);

// Writes `text` over as many lines as needed; continuation lines begin with
// the blanked left part of the first FileLine template (`layout`). In a list
// that escapes (IPF, HTML, XML) the text is escaped first, like every other
// text of the list, and an escape is never split over two lines.
size_t WrapDescription(const FieldSpot& spot, std::string_view text, const WrapLayout& layout,
                       std::string& line, ListKind kind = ListKind::kText);

// Replaces "&" by "&amp." and ":" by "&colon.", the IPF symbols; the text
// grows as needed.
void EscapeIpf(std::string& text);

}  // namespace tessaron

#endif  // TESSARON_LISTS_FIELD_FORMAT_H_
