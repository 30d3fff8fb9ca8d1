/*
 * Checks that every vocabulary keyword has a row of section bits, and what CheckKeywordUse reports
 * for items built by hand, without the file reader or section building.
 */
#include "check/keyword_use.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/keyword_table.h"

namespace tessaron {
namespace {

// A keyword added to the vocabulary must say where it means something, or
// CHECK would pass it over in every section.
TEST(KeywordUseTest, EveryKeywordHasARow) {
  for (const KeywordEntry& row : KeywordTable) {
    if (row.kind == KeywordKind::kSection) continue;
    // The keyword is streamed into the failure message, so a failing row names itself.
    EXPECT_NE(KeywordSections(row.keyword), 0u) << row.keyword;
  }
}

// Items as the reader gives them: each line "Keyword argument".
ConfigFile Items(std::vector<std::string> lines) {
  // The n-th string becomes line n, so expected reports can be read off the position of the
  // strings.
  ConfigFile config;
  config.name = "T.CFG";
  unsigned line = 0;
  for (const std::string& text : lines) {
    ++line;
    // The keyword is everything up to the first blank. With no blank the whole line is the keyword
    // and the argument is empty. An unknown keyword gets a null entry from FindKeyword, which the
    // check skips.
    const size_t blank = text.find(' ');
    const std::string keyword = text.substr(0, blank);
    config.items.push_back(
        {line, FindKeyword(keyword), blank == std::string::npos ? "" : text.substr(blank + 1)});
  }
  return config;
}

// Runs the check into a GatheredDiagnostics and renders each problem as "line: text", without the
// file name.
std::vector<std::string> Problems(const ConfigFile& config) {
  GatheredDiagnostics problems;
  CheckKeywordUse(config, problems);
  std::vector<std::string> found;
  for (const auto& problem : problems.problems()) {
    found.push_back(std::to_string(problem.line) + ": " + problem.text);
  }
  return found;
}

TEST(KeywordUseTest, KeywordsOutsideTheSectionsThatReadThemAreReported) {
  // Allowed lines stay silent: the global MaxLevel, DiskRedir in MailScan, AreaLine in AreaScan
  // and BadDesc in DescScan. MaxLevel is reported only when it is repeated under MailScan.
  EXPECT_EQ(Problems(Items({
                "AreaDat A.DAT",         // 1
                "MaxLevel NORMAL",       // 2: global, inherited by the lists
                "List A.TXT",            // 3
                "AreaDat B.DAT",         // 4
                "FileLine ^n",           // 5
                "MailName Robot",        // 6
                "MailScan NETMAIL",      // 7
                "MaxLevel SYSOP",        // 8
                "DiskRedir D:\\ /srv/",  // 9
                "AreaScan AREAS.LST",    // 10
                "FileLine ^N ^P",        // 11
                "AreaLine ^N ^P",        // 12
                "DescScan OTHER.LST",    // 13
                "BadDesc n/a",           // 14
                "MaxLevl 3",             // 15: no keyword, reported by the reader
            })),
            (std::vector<std::string>{
                "4: AreaDat means nothing in a List section; it is read in the global section "
                "only, above the first section keyword",
                "6: MailName means nothing in a List section; it is read in MailScan sections",
                "8: MaxLevel means nothing in a MailScan section; it is read in List sections",
                "11: FileLine means nothing in an AreaScan section; it is read in DescScan and "
                "List sections",
            }));
}

TEST(KeywordUseTest, ATemplateInTheGlobalSectionIsReported) {
  // The global FileLine draws only the template report, not also "means nothing in the global
  // section". The FileLine inside the List section is accepted.
  EXPECT_EQ(Problems(Items({"FileLine %n %d", "List A.TXT", "FileLine ^n"})),
            (std::vector<std::string>{
                "1: FileLine in the global section becomes the first template of every section, "
                "so no section's own template is used; write it in the sections",
            }));
}

}  // namespace
}  // namespace tessaron
