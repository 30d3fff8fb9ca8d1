// descript.ion: the description file that file managers (4DOS, Total
// Commander, Far, Double Commander) keep in a folder.
//
// Rules:
//  - one line per file: the name, blank(s), the description (leading blanks
//    dropped, trailing blanks too); a name with blanks stands in double
//    quotes; an indented line continues the description above it, joined by
//    one blank;
//  - a byte 0x04 ends the description (what follows belongs to other
//    programs); when 0xC2 follows it, the two characters "\n" in the
//    description stand for line breaks, joined here by one blank;
//  - a file that begins with the UTF-8 byte order mark is UTF-8 (its mark
//    after 0x04 is then 0xC3 0x82): its descriptions are converted to the
//    board's code page ("?" for a character the code page lacks); names are
//    compared with the files' names as they are, in any letter case (the
//    shared compare); of two lines for one name the first counts;
//  - it is read, never written, and never listed as a file of its folder.
#ifndef TESSARON_FILES_DESCRIPTIONS_DESCRIPT_ION_H_
#define TESSARON_FILES_DESCRIPTIONS_DESCRIPT_ION_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaron {

// True for the name descript.ion in any letter case.
bool IsDescriptIonName(std::string_view fileName);

// The descriptions of one descript.ion, sorted by name for lookups.
class DescriptIon {
 public:
  DescriptIon() = default;
  // Reads the file's text (as TextReader::ReadAll cooks it); `codePage` is the
  // board's CodePage, into which a UTF-8 file's descriptions are converted
  // (0: kept as UTF-8).
  DescriptIon(std::string_view text, int codePage);

  // The description of `name`; none when the file names it without one.
  std::optional<std::string_view> Find(std::string_view name) const;
  size_t size() const { return entries_.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;  // name, description
};

}  // namespace tessaron

#endif  // TESSARON_FILES_DESCRIPTIONS_DESCRIPT_ION_H_
