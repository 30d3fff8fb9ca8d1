// Reads the configuration file into the SectionTable: the global section
// first, then one record per section keyword in file order.
//
// A line is a keyword and an argument; ";" starts a comment anywhere; keywords
// ignore letter case; tabs in arguments expand to stops of 8 counted from the
// argument's start. Reading is two steps, so that the run and CHECK share
// them: the file becomes items, each with its line number (ReadConfigFile),
// and the items become the sections (BuildSections). Messages go to the
// console (the log is not open yet); problems with a line come with their
// place, "FILE:LINE: text" (runtime/diagnostics.h).
#ifndef TESSARON_CONFIG_CONFIGURATION_READER_H_
#define TESSARON_CONFIG_CONFIGURATION_READER_H_

#include <string>
#include <string_view>
#include <vector>

#include "config/keyword_table.h"
#include "config/section_record.h"
#include "platform/file_system.h"
#include "runtime/diagnostics.h"
#include "textio/text_file.h"

namespace tessaron {

constexpr size_t kConfigLinePiece = 2046;  // characters of one physical read
constexpr size_t kArgumentLimit = 1023;    // characters an argument keeps

// Where ReadConfigLine stands in the file.
struct ConfigCursor {
  unsigned line = 0;         // the line of the last piece read (1 for the first)
  bool atLineStart = true;   // the next piece starts a line
  bool loneCr = false;       // a piece held a CR that ends no line
};

// Reads the next keyword line. Returns its row and leaves the prepared argument
// in `argument`; or null with the unknown word in `argument`, or null with an
// empty `argument` at the end of the file (or a read error: see
// reader.failed()). `cursor`, when given, follows the line numbers (the line
// of the keyword line returned is cursor->line) and notes a CR that ends no
// line (a file whose lines end in CR alone).
const KeywordEntry* ReadConfigLine(TextReader& reader, std::string* argument,
                                   ConfigCursor* cursor = nullptr);

// One keyword line: its line number, its keyword's row (null for a word that
// is no keyword) and its prepared argument (for no keyword: the word).
struct ConfigItem {
  unsigned line = 0;
  const KeywordEntry* entry = nullptr;
  std::string argument;
};

struct ConfigFile {
  std::string name;  // as it was given
  std::vector<ConfigItem> items;
  bool loneCr = false;  // lines ending in CR alone ran together
};

// Reads every keyword line of `file`. False, after "Unable to open %s\n" or
// "Unable to read %s\n" on the console, when the file cannot be read: a file
// cut short by a read error would run the jobs with settings missing.
bool ReadConfigFile(std::string_view file, FileSystem& files, ConfigFile* config);

// What the sections are built for. The run writes the defined console line
// "Unknown configuration %s ignored\n" before an unknown keyword's place;
// CHECK reports only places, and also the numbers the run takes silently as
// 0 (neither a number nor a known name).
enum class ConfigUse { kRun, kCheck };

// Builds the sections from the items, reporting to `diagnostics` the lines it
// cannot take as written (unknown keywords, numbers out of range, a MailNode
// without a zone, lines ending in CR alone). Returns the number of records,
// or 0 when there are more sections than `capacity` allows ("Too many
// lists\n" on the console; CHECK also gets the line of the first section too
// many).
size_t BuildSections(const ConfigFile& config, SectionTable* table, size_t capacity,
                     Diagnostics& diagnostics, ConfigUse use);

// The run's reading: returns the number of records stored (1 or more), or 0
// when the configuration could not be read (not opened, not read whole, or
// more sections than `capacity` allows). Problems go to the console.
size_t ReadConfiguration(std::string_view file, SectionTable* table, size_t capacity,
                         FileSystem& files);

// The handlers: a list appends (silently dropping a 33rd entry; false then),
// a string replaces; a number is read in decimal or as a symbolic name.
void SetStringValue(std::string_view argument, SharedText* field);
bool SetListValue(std::string_view argument, TextList* list);

enum class NumberRead {
  kDecimal,     // digits, perhaps with a sign (and anything after them)
  kSymbol,      // a name of the symbol table
  kNothing,     // neither: 0 is stored
  kOutOfRange,  // digits beyond 16 bits: held at the nearest end of the range
};
NumberRead SetNumberValue(std::string_view argument, int16_t* field);

}  // namespace tessaron

#endif  // TESSARON_CONFIG_CONFIGURATION_READER_H_
