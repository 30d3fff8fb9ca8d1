// One configuration section: one field per keyword.
//
// The global section comes first; every named section (AreaScan, DescScan,
// List, MailScan) starts as a shallow copy of it. Strings are shared with the
// global section until a section sets its own: emptying the global DescPool
// text therefore empties it for every section that inherited it, which the
// driver relies on when the pool is not to be used. Lists are copied with
// their entries and a section's own lines are appended behind them.
#ifndef TESSARON_CONFIG_SECTION_RECORD_H_
#define TESSARON_CONFIG_SECTION_RECORD_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaron {

// A string setting: absent (null) until its keyword is met; shared between
// sections that inherited it.
using SharedText = std::shared_ptr<std::string>;

struct KeywordEntry;

// The line of the configuration file that gave a section one of its settings.
struct SettingLine {
  const KeywordEntry* keyword = nullptr;
  unsigned line = 0;
};

// A list setting: at most kListCapacity entries, inherited entries included.
using TextList = std::vector<std::string>;
constexpr size_t kListCapacity = 32;

// The text of a string setting, empty when absent.
inline std::string_view TextOf(const SharedText& text) {
  return text ? std::string_view(*text) : std::string_view();
}

// True when a string setting is present and not empty.
inline bool HasText(const SharedText& text) { return text && !text->empty(); }

// What a section is for, from its section keyword. The values are the
// keywords' first letters, which is how the sections show in test output.
enum class SectionType : char {
  kGlobal = 0,
  kAreaScan = 'A',
  kDescScan = 'D',
  kList = 'L',
  kMailScan = 'M',
};

struct SectionRecord {
  SectionType type = SectionType::kGlobal;
  SharedText AreaDat;
  TextList DiskRedir;
  TextList AreaFooter;
  TextList AreaHeader;
  TextList lineTemplates;  // AreaLine, DescLine and FileLine all append here
  TextList BadDesc;
  SharedText DescPool;
  SharedText DescNode;
  SharedText name;  // absent in the global section, present (maybe empty) elsewhere
  TextList ListFooter;
  TextList ListHeader;
  SharedText LazySysop;
  int16_t MaxDays = 0;
  int16_t MaxFiles = 0;
  int16_t MaxLevel = 11;
  TextList SkipDesc;
  int16_t SortList = 0;
  int16_t AddFlags = 0;
  int16_t AddCounter = 0;
  SharedText FormatDate;
  SharedText FormatTime;
  TextList IgnoreFile;
  TextList MailName;
  TextList MailNode;
  TextList MailPasswd;
  SharedText MailOrigin;
  SharedText MailHelp;
  SharedText LogFile;
  TextList FileMask;
  TextList AreaMask;
  int16_t MaxWrtDays = 0;
  // Not one of the original keywords: the code page of the board's texts,
  // from which HTML lists are converted to UTF-8 (0: written as they are).
  int16_t CodePage = 437;
  // Options for real boards' text, 0 (off) unless set: sizes with thousands
  // separators in foreign lists, bytes of 128 and above kept in descriptions
  // read from foreign lists, description lines continued in catalogs.
  int16_t GroupedSizes = 0;
  int16_t Keep8Bit = 0;
  int16_t JoinLines = 0;
  // Descriptions from archives (global section): 1 reads a file's FILE_ID.DIZ
  // or DESC.SDI when its catalog gives none, 2 also writes them into the
  // catalog; 0 (and below) off.
  int16_t ArchiveDesc = 0;

  // Where the section was read, so that a failure can name the line of the
  // thing that failed: the configuration file (one text shared by all
  // sections), the line of the section keyword (0 for the global section),
  // and the line of every setting the section holds, inherited ones first,
  // in file order (looked up by LineOf, keyword_table.h).
  SharedText configFile;
  unsigned line = 0;
  std::vector<SettingLine> settingLines;
  // Not one of the original keywords: the mail robot's time in a run, in
  // minutes (below 1: no limit); once it is up, requests wait for the next run.
  int16_t MailTime = 10;
};

// The first line template of a section (the only one any consumer uses), or
// null when the section has none.
inline const std::string* FirstTemplate(const SectionRecord& section) {
  return section.lineTemplates.empty() ? nullptr : &section.lineTemplates.front();
}

// The sections of the configuration file: global first, then the named
// sections in file order.
using SectionTable = std::vector<SectionRecord>;
constexpr size_t kSectionCapacity = 128;

}  // namespace tessaron

#endif  // TESSARON_CONFIG_SECTION_RECORD_H_
