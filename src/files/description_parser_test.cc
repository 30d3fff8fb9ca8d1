/*
 * Table-driven test of ParseDescription. Each ParseCase gives a raw description, the section's
 * BadDesc and SkipDesc lists, flags and counter before the call, and the expected description,
 * flags and counter after it. A separate test captures the level-5 log and checks the line each
 * parsing step writes, in order.
 */
#include "files/description_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "files/file_entry.h"
#include "support/log_lines.h"

namespace tessaron {
namespace {

struct ParseCase {
  const char* label;
  std::string raw;
  TextList badDesc;
  TextList skipDesc;
  // Values that flags and counter hold before the call, so cases can check that flags are only
  // added to and that a counter is kept when the text has none.
  uint16_t flagsBefore;
  uint64_t counterBefore;
  std::optional<std::string> description;
  uint16_t flags;
  uint64_t counter;
};

// Shown in failure messages in place of the case's bytes.
void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << c.label << ": " << testing::PrintToString(c.raw);
}

class ParseDescriptionTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseDescriptionTest, SplitsFlagsCounterAndText) {
  const ParseCase& c = GetParam();
  SectionRecord section;
  section.BadDesc = c.badDesc;
  section.SkipDesc = c.skipDesc;
  uint16_t flags = c.flagsBefore;
  uint64_t counter = c.counterBefore;
  EXPECT_EQ(ParseDescription(section, c.raw, &flags, &counter), c.description);
  EXPECT_EQ(flags, c.flags);
  EXPECT_EQ(counter, c.counter);
}

// Edge rows: a BadDesc prefix longer than the text does not match ("No" stays), a counter past 64
// bits is held at UINT64_MAX, a negative one reads as 0, and an empty raw text gives none whatever
// the lists hold.
const ParseCase kCases[] = {
    {"FlagsCounterAndText", "  /bt [12] Tools for the sysop", {}, {}, 0, 0,
     "Tools for the sysop", kNoSizeLimit | kNoTimeLimit, 12},
    {"OtherFlagLettersIgnored", "/BX  Archiver", {}, {}, 0, 0, "Archiver", kNoSizeLimit, 0},
    {"LoneSlash", "/ Archiver", {}, {}, 0, 0, "Archiver", 0, 0},
    {"UnclosedCounterEatsTheText", "[7 Archiver", {}, {}, 0, 0, std::nullopt, 0, 7},
    {"CounterWithoutDigitsIsZero", "[x] Archiver", {}, {}, 0, 5, "Archiver", 0, 0},
    {"SlashLaterIsText", "Archiver /B", {}, {}, 0, 0, "Archiver /B", 0, 0},
    {"CounterBeforeFlagsEndsTheHead", "[3] /B Archiver", {}, {}, 0, 0, "/B Archiver", 0, 3},
    {"BadDescRemoves", "No Description", {"no desc"}, {}, 0, 0, std::nullopt, 0, 0},
    {"BadDescLongerThanText", "No", {"no desc"}, {}, 0, 0, "No", 0, 0},
    {"SkipDescCutsOnce", "New: New: Archiver", {}, {"New:"}, 0, 0, "New: Archiver", 0, 0},
    {"SkipDescCutsAndSkipsBlanks", "New:   Archiver", {}, {"xx", "new:"}, 0, 0, "Archiver", 0, 0},
    {"SkipDescLeavingNothing", "New:  ", {}, {"New:"}, 0, 0, std::nullopt, 0, 0},
    {"EmptyBadDescRemovesAll", "Archiver", {""}, {}, 0, 0, std::nullopt, 0, 0},
    {"EmptySkipDescEndsTheTest", "New: Archiver", {}, {"", "New:"}, 0, 0, "New: Archiver", 0, 0},
    {"OnlyFlagsAndCounter", " /t [3] \t", {}, {}, 0, 0, std::nullopt, kNoTimeLimit, 3},
    {"FlagsOnlyAdded", "/b Archiver", {}, {}, kNoTimeLimit, 0, "Archiver",
     kNoSizeLimit | kNoTimeLimit, 0},
    {"CounterKeptWithoutCounterText", "Archiver", {}, {}, 0, 9, "Archiver", 0, 9},
    {"EightBitFirstByteIsText", "\xE9t\xE9 tools", {}, {}, 0, 0, "\xE9t\xE9 tools", 0, 0},
    {"TrailingBlanksKept", "\tArchiver  ", {}, {}, 0, 0, "Archiver  ", 0, 0},
    {"CounterBeyond16BitsKeptWhole", "[65537] x", {}, {}, 0, 0, "x", 0, 65537},
    {"CounterOverflowHeldAtTheLargest", "[99999999999999999999999] x", {}, {}, 0, 0, "x", 0,
     UINT64_MAX},
    {"NegativeCounterIsZero", "[-1] x", {}, {}, 0, 7, "x", 0, 0},
    {"Empty", "", {"x"}, {"y"}, 0, 0, std::nullopt, 0, 0},
};

// Each case label becomes the test's name, so labels must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, ParseDescriptionTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ParseCase>& param) {
                           return std::string(param.param.label);
                         });

TEST(ParseDescriptionLogTest, LogsEachStepAtLevelFive) {
  testing_support::LogLines log(5);
  SectionRecord section;
  section.SkipDesc = {"New:"};
  uint16_t flags = 0;
  uint64_t counter = 0;
  ParseDescription(section, "  /bX [4] New: A very long description of an archiver", &flags,
                   &counter);
  // The two long texts are cut to 30 characters by the log format, the raw one starting after the
  // two leading blanks; "X" is logged as its hex code 58 between the size-limit line and the
  // counter.
  EXPECT_THAT(log.Lines(),
              testing::ElementsAre("Raw description /bX [4] New: A very long descr",
                                   "No size limit on this file", "Char x58 skipped",
                                   "Download counter = 4", "Skipping partial description New:",
                                   "Final description A very long description of an "));
}

}  // namespace
}  // namespace tessaron
