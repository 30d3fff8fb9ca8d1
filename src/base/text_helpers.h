// Small text operations shared by several subsystems: list masks, node
// addresses, extension replacement and word skipping.
#ifndef TESSARON_BASE_TEXT_HELPERS_H_
#define TESSARON_BASE_TEXT_HELPERS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaron {

// True when `name` matches `mask`. Only the part of the mask before its first
// "*" counts: empty matches everything; with a "*" the name must begin with it;
// without one the name must equal the mask. "?" is an ordinary character.
bool MatchMask(std::string_view name, std::string_view mask);

// The text after the first `separator`; `number` receives the decimal number at
// the start of the text. Without a separator the text itself is returned and
// `number` is left alone.
std::string_view NumberBefore(std::string_view text, char separator, int* number);

// Reads zone:net/node.point. Parts the text omits keep the caller's values
// (zone and net); node is always set and point is 0 without a ".".
void ParseAddress(std::string_view text, int* zone, int* net, int* node, int* point);

// The file name with its extension replaced or added: the last "." of the
// name's last component (after the last backslash or "/") is cut when at most three
// characters follow it, then "." and `extension` are appended.
std::string ReplaceExtension(std::string_view fileName, std::string_view extension);

// The directory part of a path, separator included: up to the later of its
// last backslash and last slash; where it holds neither, up to its last colon
// (C:files.bbs gives C:); empty when it holds none of them (FILES.BBS lies in
// the current directory). List codes, per-area list names and the robot's file
// moves all take the directory of a catalog path through this one rule.
std::string_view DirectoryPart(std::string_view path);

// Position of the first character that is neither a blank nor a tab (or the end).
size_t SkipBlanks(std::string_view text, size_t from = 0);
// Position of the first blank or tab (or the end).
size_t SkipToBlank(std::string_view text, size_t from = 0);

// Reads a decimal number the C way (leading white space, optional sign, digits;
// 0 without digits), held at the ends of the int range instead of overflowing.
int ReadNumber(std::string_view text);

// Reads a count the same way, as a 64-bit unsigned number: held at the largest
// value instead of overflowing, and 0 for a negative number (a count below
// zero means nothing; read into an unsigned it would show as a huge count).
uint64_t ReadCount(std::string_view text);

}  // namespace tessaron

#endif  // TESSARON_BASE_TEXT_HELPERS_H_
