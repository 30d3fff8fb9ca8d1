/*
 * Maps each configuration keyword to the kind of value it takes and the SectionRecord member it
 * fills, and finds which configuration line gave a section a setting. FindKeyword binary-searches
 * the name-sorted table. Each SettingLine of a section points at a row of this table, so the
 * LineOf overloads find a setting's line by comparing that row's member pointer with the one asked
 * for. PlaceOf pairs a found line with the name of the section's configuration file.
 */
#include "config/keyword_table.h"

#include <algorithm>

#include "base/compare.h"

namespace tessaron {

namespace {

// Each helper sets at most one of the three member pointers and leaves the others null, so a row's
// kind and its pointer agree; Section rows set none and carry the section type instead.
constexpr KeywordEntry String(std::string_view name, SharedText SectionRecord::*field) {
  return {name, KeywordKind::kString, field, nullptr, nullptr};
}
constexpr KeywordEntry List(std::string_view name, TextList SectionRecord::*field) {
  return {name, KeywordKind::kList, nullptr, field, nullptr};
}
constexpr KeywordEntry Number(std::string_view name, int16_t SectionRecord::*field) {
  return {name, KeywordKind::kNumber, nullptr, nullptr, field};
}
constexpr KeywordEntry Section(std::string_view name, SectionType type) {
  return {name, KeywordKind::kSection, nullptr, nullptr, nullptr, type};
}

}  // namespace

// The rows must stay in ascending CompareText order, because FindKeyword binary-searches them; a
// row out of place makes it and its neighbours unfindable. AreaLine, DescLine and FileLine all
// point at lineTemplates, so a list LineOf on that member counts the lines of all three keywords
// together.
const KeywordEntry KeywordTable[kKeywordCount] = {
    Number("AddCounter", &SectionRecord::AddCounter),
    Number("AddFlags", &SectionRecord::AddFlags),
    Number("ArchiveDesc", &SectionRecord::ArchiveDesc),
    String("AreaDat", &SectionRecord::AreaDat),
    List("AreaFooter", &SectionRecord::AreaFooter),
    List("AreaHeader", &SectionRecord::AreaHeader),
    List("AreaLine", &SectionRecord::lineTemplates),
    List("AreaMask", &SectionRecord::AreaMask),
    Section("AreaScan", SectionType::kAreaScan),
    List("BadDesc", &SectionRecord::BadDesc),
    Number("CodePage", &SectionRecord::CodePage),
    List("DescLine", &SectionRecord::lineTemplates),
    String("DescNode", &SectionRecord::DescNode),
    String("DescPool", &SectionRecord::DescPool),
    Section("DescScan", SectionType::kDescScan),
    List("DiskRedir", &SectionRecord::DiskRedir),
    List("FileLine", &SectionRecord::lineTemplates),
    List("FileMask", &SectionRecord::FileMask),
    String("FormatDate", &SectionRecord::FormatDate),
    String("FormatTime", &SectionRecord::FormatTime),
    Number("GroupedSizes", &SectionRecord::GroupedSizes),
    List("IgnoreFile", &SectionRecord::IgnoreFile),
    Number("JoinLines", &SectionRecord::JoinLines),
    Number("Keep8Bit", &SectionRecord::Keep8Bit),
    String("LazySysop", &SectionRecord::LazySysop),
    Section("List", SectionType::kList),
    List("ListFooter", &SectionRecord::ListFooter),
    List("ListHeader", &SectionRecord::ListHeader),
    String("LogFile", &SectionRecord::LogFile),
    String("MailHelp", &SectionRecord::MailHelp),
    List("MailName", &SectionRecord::MailName),
    List("MailNode", &SectionRecord::MailNode),
    String("MailOrigin", &SectionRecord::MailOrigin),
    List("MailPasswd", &SectionRecord::MailPasswd),
    Section("MailScan", SectionType::kMailScan),
    Number("MailTime", &SectionRecord::MailTime),
    Number("MaxDays", &SectionRecord::MaxDays),
    Number("MaxFiles", &SectionRecord::MaxFiles),
    Number("MaxLevel", &SectionRecord::MaxLevel),
    Number("MaxWrtDays", &SectionRecord::MaxWrtDays),
    List("SkipDesc", &SectionRecord::SkipDesc),
    Number("SortList", &SectionRecord::SortList),
};

const KeywordEntry* FindKeyword(std::string_view word) {
  const KeywordEntry* end = KeywordTable + kKeywordCount;
  // lower_bound returns the first row that is not below the word in the shared order. The rows are
  // strictly ascending, so the word is a keyword only if that row compares equal: "Lis" lands on
  // "List", fails EqualText, and gives null.
  const KeywordEntry* found = std::lower_bound(
      KeywordTable, end, word,
      [](const KeywordEntry& row, std::string_view key) { return CompareText(row.keyword, key) < 0; });
  // A word that sorts after "SortList" gives end, and so null.
  return (found != end && EqualText(found->keyword, word)) ? found : nullptr;
}

namespace {

// Walks backwards, so when several lines set the same member, the last one in file order wins;
// inherited lines come first, so a section's own line beats the global one. Lines without a
// keyword are skipped, and 0 means no line matched.
template <typename Matches>
unsigned LastLine(const SectionRecord& section, Matches matches) {
  for (auto it = section.settingLines.rbegin(); it != section.settingLines.rend(); ++it) {
    if (it->keyword && matches(*it->keyword)) return it->line;
  }
  return 0;
}

}  // namespace

unsigned LineOf(const SectionRecord& section, SharedText SectionRecord::*field) {
  return LastLine(section, [field](const KeywordEntry& row) {
    // The kind test stops a null field from matching rows of other kinds, whose text pointer is
    // also null.
    return row.kind == KeywordKind::kString && row.text == field;
  });
}

unsigned LineOf(const SectionRecord& section, int16_t SectionRecord::*field) {
  return LastLine(section, [field](const KeywordEntry& row) {
    return row.kind == KeywordKind::kNumber && row.number == field;
  });
}

// Walks forwards and counts the matching lines, so the n-th line for this list, inherited lines
// first, answers index n. For example, with two MailNode lines in the global section and one in
// the section, index 2 gives the section's own line.
unsigned LineOf(const SectionRecord& section, TextList SectionRecord::*field, size_t index) {
  for (const SettingLine& setting : section.settingLines) {
    if (!setting.keyword || setting.keyword->kind != KeywordKind::kList ||
        setting.keyword->list != field) {
      continue;
    }
    if (index == 0) return setting.line;
    --index;
  }
  return 0;
}

LinePlace PlaceOf(const SectionRecord& section, unsigned line) {
  // TextOf gives an empty file name when configFile is absent.
  return {TextOf(section.configFile), line};
}

}  // namespace tessaron
