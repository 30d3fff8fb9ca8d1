/*
 * Tests DateDaysAgo and FilterList against clocks fixed at a known date. The DaysAgoCase rows
 * cover month and year rollover, zero and negative day counts, and the 1980 floor. FilterBoard
 * builds areas and files in memory, and Selected runs FilterList and returns the names in the
 * order it yields. The filter tests cover the masks, privilege, both age limits and the size test,
 * and the last one compares the exact level-5 log.
 */
#include "lists/list_filter.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/real_file_system.h"
#include "runtime/run_log.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::TempDir;

// timegm reads the fields as UTC; the hour defaults to noon.
std::time_t Utc(int day, int month, int year, int hour = 12) {
  std::tm t{};
  t.tm_mday = day;
  t.tm_mon = month - 1;
  t.tm_year = year - 1900;
  t.tm_hour = hour;
  return timegm(&t);
}

struct DaysAgoCase {
  int day, month, year, days;
  PackedDate expected;
};

TEST(DateDaysAgo, StepsBackOverMonthsAndYears) {
  for (const DaysAgoCase& c : {
           // For 5 March 1996 minus 10, the day 5 is not above 10, so the loop adds leap
           // February's 29 days to give 34, and 34 - 10 = 24 February. For 10 January 1995 minus
           // 40, it adds December's 31 to give 41, which is 1 December 1994. For 10 January 1980
           // minus 10, the step reaches 1979, so the result is 0.
           DaysAgoCase{5, 3, 1996, 10, MakePackedDate(24, 2, 1996)},
           DaysAgoCase{10, 1, 1995, 40, MakePackedDate(1, 12, 1994)},
           DaysAgoCase{31, 3, 1995, 31, MakePackedDate(28, 2, 1995)},
           DaysAgoCase{15, 6, 2026, 14, MakePackedDate(1, 6, 2026)},
           DaysAgoCase{15, 6, 2026, 0, MakePackedDate(15, 6, 2026)},
           DaysAgoCase{15, 6, 2026, -30, MakePackedDate(15, 6, 2026)},  // no future limits
           DaysAgoCase{10, 1, 1980, 9, MakePackedDate(1, 1, 1980)},
           DaysAgoCase{10, 1, 1980, 10, 0},  // before 1980: nothing is older
           DaysAgoCase{16, 12, 2026, 32767, 0},
       }) {
    FixedClock clock(Utc(c.day, c.month, c.year));
    EXPECT_EQ(DateDaysAgo(c.days, clock), c.expected)
        << c.day << "." << c.month << "." << c.year << " - " << c.days;
  }
}

// The board owns the areas, and each file only points at its area, so every area stays valid for
// the board's lifetime.
struct FilterBoard {
  std::vector<std::unique_ptr<AreaEntry>> areas;
  FileTable files;
  SectionRecord section;
  FixedClock clock{Utc(5, 3, 1996)};

  FilterBoard() { section.type = SectionType::kList; }
  AreaEntry* Area(const std::string& name, int16_t privilege = 0) {
    areas.push_back(std::make_unique<AreaEntry>());
    areas.back()->record.name = name;
    areas.back()->record.privilege = privilege;
    return areas.back().get();
  }
  FileEntry* File(AreaEntry* area, const std::string& name, PackedDate written = 0,
                  PackedDate created = 0, uint32_t size = 100) {
    auto file = std::make_unique<FileEntry>();
    file->area = area;
    file->name = name;
    file->writeDate = written;
    file->creationDate = created;
    file->size = size;
    files.entries.push_back(std::move(file));
    return files.entries.back().get();
  }
  std::vector<std::string> Selected() {
    ListTable list;
    const size_t n = FilterList(section, files, list, clock);
    std::vector<std::string> names;
    for (size_t i = 0; i < n; ++i) names.push_back(list.entries[i]->name);
    return names;
  }
};

using Names = std::vector<std::string>;

TEST(ListFilter, WithoutTestsKeepsEveryFileWithASizeInTableOrder) {
  FilterBoard board;
  AreaEntry* area = board.Area("A");
  board.File(area, "z.zip");
  board.File(area, "missing.zip", 0, 0, 0);  // named in a catalog, not on disk
  board.File(area, "a.zip");
  EXPECT_EQ(board.Selected(), (Names{"z.zip", "a.zip"}));
}

TEST(ListFilter, Masks) {
  FilterBoard board;
  AreaEntry* utils = board.Area("UTILS");
  AreaEntry* games = board.Area("GAMES");
  board.File(utils, "ARCHIVE.ZIP");
  board.File(utils, "arc.exe");
  board.File(utils, "readme.txt");
  board.File(games, "doom.zip");
  board.section.FileMask = {"ARC*"};
  // The expectations require case-insensitive matching: "ARC*" takes arc.exe and "README.TXT"
  // takes readme.txt.
  EXPECT_EQ(board.Selected(), (Names{"ARCHIVE.ZIP", "arc.exe"}));
  board.section.FileMask = {"README.TXT", "doom*"};
  EXPECT_EQ(board.Selected(), (Names{"readme.txt", "doom.zip"}));
  for (const char* everything : {"*.ZIP", "*"}) {
    board.section.FileMask = {everything};
    EXPECT_EQ(board.Selected().size(), 4u) << everything;
  }
  board.section.FileMask.clear();
  board.section.AreaMask = {"game*"};
  EXPECT_EQ(board.Selected(), (Names{"doom.zip"}));
}

TEST(ListFilter, Privilege) {
  FilterBoard board;
  board.File(board.Area("HIDDEN", 11), "hidden.zip");
  // Privilege is signed: -1 passes every MaxLevel from -1 up, and MaxLevel -2 shuts out both
  // files.
  board.File(board.Area("TWIT", -1), "twit.zip");
  board.section.MaxLevel = 10;
  EXPECT_EQ(board.Selected(), (Names{"twit.zip"}));
  board.section.MaxLevel = 11;
  EXPECT_EQ(board.Selected(), (Names{"hidden.zip", "twit.zip"}));
  board.section.MaxLevel = -2;
  EXPECT_TRUE(board.Selected().empty());
}

TEST(ListFilter, AgeLimits) {
  FilterBoard board;  // today is 5 March 1996; 10 days ago is 24 February
  AreaEntry* area = board.Area("A");
  const PackedDate limit = MakePackedDate(24, 2, 1996);
  const PackedDate older = MakePackedDate(23, 2, 1996);
  const PackedDate ancient = MakePackedDate(1, 1, 1990);
  board.File(area, "on-limit.zip", limit, limit);
  board.File(area, "old-write.zip", older, limit);
  board.File(area, "old-creation.zip", limit, older);
  board.File(area, "write-90.zip", ancient, limit);
  board.File(area, "no-creation.zip", limit, 0);

  board.section.MaxDays = 10;
  // Both dates are held against the MaxDays limit when both limits are set.
  board.section.MaxWrtDays = 10000;
  // The limit is 24 February. Creation dates are tested first, so old-creation and no-creation
  // (date 0) fail. old-write and write-90 then fail on their write dates.
  EXPECT_EQ(board.Selected(), (Names{"on-limit.zip"}));
  board.section.MaxWrtDays = 0;
  // Only creation dates are tested now, so files with an old write date pass.
  EXPECT_EQ(board.Selected(), (Names{"on-limit.zip", "old-write.zip", "write-90.zip"}));
  board.section.MaxDays = 0;
  board.section.MaxWrtDays = 10;
  // Only write dates are tested, so old-creation and no-creation pass.
  EXPECT_EQ(board.Selected(), (Names{"on-limit.zip", "old-creation.zip", "no-creation.zip"}));
  // Negative limits are no limits.
  board.section.MaxWrtDays = -10;
  board.section.MaxDays = -10;
  EXPECT_EQ(board.Selected().size(), 5u);
  // A limit before 1980 passes every dated file, and the size test still
  // rejects files that are not on disk.
  board.section.MaxWrtDays = 30000;
  board.File(area, "missing.zip", 0, 0, 0);
  // 30000 days before 1996 lies before 1980, so the limit is 0 and no date falls below it. Only
  // the size-0 file is dropped.
  EXPECT_EQ(board.Selected().size(), 5u);
}

TEST(ListFilter, LogsWhyFilesAreLeftOut) {
  TempDir dir;
  RealFileSystem files;
  FilterBoard board;
  OpenLog(5, dir.Path("filter.log"), files, board.clock);
  AreaEntry* utils = board.Area("UTILS", 11);
  AreaEntry* games = board.Area("GAMES");
  board.File(utils, "high.zip");
  board.File(games, "old.zip", MakePackedDate(1, 2, 1996), MakePackedDate(1, 2, 1996));
  board.File(games, "empty.zip", MakePackedDate(5, 3, 1996), MakePackedDate(5, 3, 1996), 0);
  board.File(games, "other.txt");
  board.section.MaxLevel = 10;
  board.section.FileMask = {"*"};
  board.section.MaxDays = 10;
  board.Selected();
  board.section.MaxLevel = -1;
  board.section.MaxDays = 0;
  board.section.AreaMask = {"UTILS"};
  board.section.FileMask = {"*.zip"};
  board.Selected();
  CloseLog();
  const std::string log = dir.Read("filter.log");
  const std::string prefix = "  05 Mar 12:00:00 TSN  ";
  // In the first run, other.txt has date 0, which is below the limit and shows as 0.0.80. In the
  // second run, MaxLevel -1 shows as 65535 through the 16-bit cast. The GAMES files fail AreaMask
  // before any later test, while high.zip passes both masks and fails on privilege.
  EXPECT_EQ(log, prefix + "Filter with privileg 10 and date 24.2.96\r\n" +
                     prefix + "Privileg 11 of high.zip too high\r\n" +
                     prefix + "Date 1.2.96 of old.zip too old\r\n" +
                     prefix + "Size 0 of empty.zip too small\r\n" +
                     prefix + "Date 0.0.80 of other.txt too old\r\n" +
                     prefix + "Filter with privileg 65535 and date 0.0.80\r\n" +
                     prefix + "Privileg 11 of high.zip too high\r\n" +
                     prefix + "Area GAMES of old.zip doesn't match AreaMask\r\n" +
                     prefix + "Area GAMES of empty.zip doesn't match AreaMask\r\n" +
                     prefix + "Area GAMES of other.txt doesn't match AreaMask\r\n");
}

}  // namespace
}  // namespace tessaron
