/*
 * Maps each non-section keyword to the set of sections that read it, as SectionBits, and walks a
 * configuration's items in file order, keeping track of the current section type. Each keyword
 * line is judged against the section it stands in. A section keyword only changes that section for
 * the lines after it. Where and NameOf only turn bits and types into the wording of the reports.
 */
#include "check/keyword_use.h"

#include <string>

#include "base/compare.h"

namespace tessaron {

namespace {

// One row of kKeywordUse: a keyword and the bits of the sections it is read in.
struct KeywordUse {
  std::string_view keyword;
  unsigned sections;
};

// Shorthands for common pairs of bits; kGL, for example, is kInGlobal | kInList = 1 | 8 = 9.
constexpr unsigned kGL = kInGlobal | kInList;
constexpr unsigned kGD = kInGlobal | kInDescScan;
constexpr unsigned kGM = kInGlobal | kInMailScan;

// Who reads what: lists read their own section, catalogs and the area file
// the global one, DescScan lists and the robot their own sections.
constexpr KeywordUse kKeywordUse[] = {
    {"AddCounter", kGL},
    {"AddFlags", kGL},
    {"ArchiveDesc", kInGlobal},
    {"AreaDat", kInGlobal},
    {"AreaFooter", kGL},
    {"AreaHeader", kGL},
    {"AreaLine", kInAreaScan},
    {"AreaMask", kGL},
    {"BadDesc", kGD},
    {"CodePage", kGL},
    {"DescLine", kInList | kInDescScan},
    {"DescNode", kGD},
    {"DescPool", kGD | kInMailScan},
    {"DiskRedir", kInGlobal | kInAreaScan | kInMailScan},
    {"FileLine", kInList | kInDescScan},
    {"FileMask", kGL},
    {"FormatDate", kGL},
    {"FormatTime", kGL},
    {"GroupedSizes", kGD},
    {"IgnoreFile", kInGlobal},
    {"JoinLines", kGD},
    {"Keep8Bit", kGD},
    {"LazySysop", kGL},
    {"ListFooter", kGL},
    {"ListHeader", kGL},
    {"LogFile", kInGlobal},
    {"MailHelp", kGM},
    {"MailName", kGM},
    {"MailNode", kGM},
    {"MailOrigin", kGM},
    {"MailPasswd", kGM},
    {"MailTime", kGM},
    {"MaxDays", kGL},
    {"MaxFiles", kGL},
    {"MaxLevel", kGL},
    {"MaxWrtDays", kGL},
    {"SkipDesc", kGD},
    {"SortList", kGL},
};

// Gives the single bit of a section type so it can be tested against a row's bits. The 0 after the
// switch is reached only for a value outside the enum, and it matches no row.
unsigned BitOf(SectionType type) {
  switch (type) {
    case SectionType::kGlobal:
      return kInGlobal;
    case SectionType::kAreaScan:
      return kInAreaScan;
    case SectionType::kDescScan:
      return kInDescScan;
    case SectionType::kList:
      return kInList;
    case SectionType::kMailScan:
      return kInMailScan;
  }
  return 0;
}

// "List and DescScan sections", "the global section", ...
std::string Where(unsigned sections) {
  if (sections == kInGlobal) return "the global section only, above the first section keyword";
  std::string names;
  const struct {
    unsigned bit;
    const char* name;
  } kNames[] = {{kInAreaScan, "AreaScan"},
                {kInDescScan, "DescScan"},
                {kInList, "List"},
                {kInMailScan, "MailScan"}};
  for (const auto& [bit, name] : kNames) {
    if (!(sections & bit)) continue;
    if (!names.empty()) names += " and ";
    names += name;
  }
  return names + " sections";
}

// Returns a phrase with its article, to follow "means nothing in"; it is empty only for a value
// outside the enum.
const char* NameOf(SectionType type) {
  switch (type) {
    case SectionType::kGlobal:
      return "the global section";
    case SectionType::kAreaScan:
      return "an AreaScan section";
    case SectionType::kDescScan:
      return "a DescScan section";
    case SectionType::kList:
      return "a List section";
    case SectionType::kMailScan:
      return "a MailScan section";
  }
  return "";
}

}  // namespace

// Linear search in table order: the first row whose keyword EqualText accepts wins, and 0 means no
// row.
unsigned KeywordSections(std::string_view keyword) {
  for (const KeywordUse& use : kKeywordUse) {
    if (EqualText(use.keyword, keyword)) return use.sections;
  }
  return 0;
}

void CheckKeywordUse(const ConfigFile& config, Diagnostics& problems) {
  // Lines above the first section keyword belong to the global section.
  SectionType current = SectionType::kGlobal;
  for (const ConfigItem& item : config.items) {
    if (!item.entry) continue;  // reported as unknown when the sections are built
    const KeywordEntry& entry = *item.entry;
    // Section keywords have no row of their own; they only switch the section that the following
    // lines are judged in.
    if (entry.kind == KeywordKind::kSection) {
      current = entry.section;
      continue;
    }
    const unsigned sections = KeywordSections(entry.keyword);
    const LinePlace place{config.name, item.line};
    const std::string keyword(entry.keyword);
    // Tested first and by the entry's list member rather than the table. A global FileLine has no
    // global bit (its bits are List and DescScan), so the else keeps it to the single template
    // report.
    if (current == SectionType::kGlobal && entry.list == &SectionRecord::lineTemplates) {
      problems.Report(place, keyword +
                                 " in the global section becomes the first template of "
                                 "every section, so no section's own template is used; "
                                 "write it in the sections");
    } else if (sections != 0 && !(sections & BitOf(current))) {
      problems.Report(place, keyword + " means nothing in " + NameOf(current) + "; it is read in " +
                                 Where(sections));
    }
  }
}

}  // namespace tessaron
