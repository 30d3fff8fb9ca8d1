// Reads the configuration file into the SectionTable: the global section
// first, then one record per section keyword in file order.
//
// A line is a keyword and an argument; ";" starts a comment anywhere; keywords
// ignore letter case; tabs in arguments expand to stops of 8 counted from the
// argument's start. All messages go to the console: the log is not open yet.
#ifndef TESSARON_CONFIG_CONFIGURATION_READER_H_
#define TESSARON_CONFIG_CONFIGURATION_READER_H_

#include <string>
#include <string_view>

#include "config/keyword_table.h"
#include "config/section_record.h"
#include "platform/file_system.h"
#include "textio/text_file.h"

namespace tessaron {

constexpr size_t kConfigLinePiece = 2046;  // characters of one physical read
constexpr size_t kArgumentLimit = 1023;    // characters an argument keeps

// Returns the number of records stored (1 or more), or 0 when the configuration
// could not be read (not opened, or more sections than `capacity` allows).
size_t ReadConfiguration(std::string_view file, SectionTable* table, size_t capacity,
                         FileSystem& files);

// Reads the next keyword line. Returns its row and leaves the prepared argument
// in `argument`; or null with the unknown word in `argument`, or null with an
// empty `argument` at the end of the file (or a read error: see
// reader.failed()). `strayCr`, when given, is set when a piece read on the way
// held a CR that ends no line (a file whose lines end in CR alone).
const KeywordEntry* ReadConfigLine(TextReader& reader, std::string* argument,
                                   bool* strayCr = nullptr);

// The handlers: a list appends (silently dropping a 33rd entry), a string
// replaces; a number is read in decimal or as a symbolic name.
void SetStringValue(std::string_view argument, SharedText* field);
void SetListValue(std::string_view argument, TextList* list);
void SetNumberValue(std::string_view argument, int16_t* field, std::string_view keyword);

}  // namespace tessaron

#endif  // TESSARON_CONFIG_CONFIGURATION_READER_H_
