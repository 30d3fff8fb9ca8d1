/*
 * Checks the keyword table against what FindKeyword relies on: strictly ascending CompareText
 * order, lookups that ignore letter case, matches of whole words only, and the kind and member
 * pointer of chosen rows.
 */
#include "config/keyword_table.h"

#include <gtest/gtest.h>

#include <string>

#include "base/compare.h"

namespace tessaron {
namespace {

TEST(KeywordTableTest, HoldsItsRowsInSharedCompareOrder) {
  ASSERT_EQ(std::size(KeywordTable), 42u);
  for (size_t i = 1; i < kKeywordCount; ++i) {
    SCOPED_TRACE(KeywordTable[i].keyword);
    // The test asks for strictly less, not less-or-equal, so a duplicate keyword fails here as
    // well as a misplaced one.
    EXPECT_LT(CompareText(KeywordTable[i - 1].keyword, KeywordTable[i].keyword), 0);
  }
}

TEST(KeywordTableTest, FindsEveryKeywordInAnyCase) {
  for (const KeywordEntry& row : KeywordTable) {
    std::string lower(row.keyword), upper(row.keyword);
    for (char& c : lower) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
    for (char& c : upper) c = static_cast<char>(UpperCase(static_cast<unsigned char>(c)));
    SCOPED_TRACE(row.keyword);
    // Comparing addresses rather than names proves that the search lands on this very row, and not
    // on an equal-looking one.
    EXPECT_EQ(FindKeyword(row.keyword), &row);
    EXPECT_EQ(FindKeyword(lower), &row);
    EXPECT_EQ(FindKeyword(upper), &row);
  }
}

TEST(KeywordTableTest, WholeWordsOnly) {
  // Prefixes, longer words, a trailing blank and the empty word must all miss. "Zzz" sorts after
  // every keyword, so it covers the case where lower_bound returns the end.
  for (const char* word : {"AreaDatX", "AreaDa", "", "List ", "Lis", "ListX", "Zzz", "_AreaDat"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(FindKeyword(word), nullptr);
  }
}

TEST(KeywordTableTest, KindsAndFields) {
  // The three line keywords fill one list.
  for (const char* word : {"AreaLine", "DescLine", "FileLine"}) {
    const KeywordEntry* row = FindKeyword(word);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->kind, KeywordKind::kList);
    // All three line keywords share one member, so a section's templates from any of them end up
    // in one list.
    EXPECT_EQ(row->list, &SectionRecord::lineTemplates);
  }
  for (const char* word : {"AreaScan", "DescScan", "List", "MailScan"}) {
    // Section rows carry no member pointer, so only their kind is checked.
    EXPECT_EQ(FindKeyword(word)->kind, KeywordKind::kSection) << word;
  }
  EXPECT_EQ(FindKeyword("MaxWrtDays")->number, &SectionRecord::MaxWrtDays);
  // The options for real boards' text are numbers like the others.
  EXPECT_EQ(FindKeyword("GroupedSizes")->number, &SectionRecord::GroupedSizes);
  EXPECT_EQ(FindKeyword("Keep8Bit")->number, &SectionRecord::Keep8Bit);
  EXPECT_EQ(FindKeyword("JoinLines")->number, &SectionRecord::JoinLines);
  EXPECT_EQ(FindKeyword("CodePage")->number, &SectionRecord::CodePage);
  EXPECT_EQ(FindKeyword("ArchiveDesc")->number, &SectionRecord::ArchiveDesc);
  EXPECT_EQ(FindKeyword("MailTime")->number, &SectionRecord::MailTime);
  EXPECT_EQ(FindKeyword("DescPool")->text, &SectionRecord::DescPool);
  EXPECT_EQ(FindKeyword("MailPasswd")->list, &SectionRecord::MailPasswd);
}

}  // namespace
}  // namespace tessaron
