/*
 * Checks the area list reader. ParseAreaLine is driven through a table of templates and lines,
 * each template split with SplitAreaLine and each result compared field by field; a second test
 * compares the level-5 lines it logs. The ScanAreaList fixture writes areas.lst in a temporary
 * directory and names it in an AreaScan section whose template is "^P ^I". It captures standard
 * output during the scan and keeps the returned area count. Its tests cover nameless areas, long
 * lines and sections the scan must skip.
 */
#include "areas/area_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/real_file_system.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::LogLines;
using testing_support::TempDir;

// When makesArea is false, the other expected fields are not compared.
struct LineCase {
  const char* lineTemplate;
  std::string line;
  bool makesArea;
  std::optional<std::string> name;
  std::string path;
  std::optional<std::string> info;
};

TEST(ParseAreaLineTest, MatchesLinesAgainstTheTemplate) {
  const std::optional<std::string> none;
  // Among the cases, "(a(b)" ends the info at the inner "(", leaving "b)" as the path, and "^I" as
  // the last item keeps "info\twith tab" whole. "fileArea" matches the literal "FileArea" under
  // the shared compare, while "^n" sets no name because codes are case sensitive. A line with too
  // few words or no path word makes no area, and a lone CR ends the last word with its high bytes
  // passed through unchanged.
  const std::vector<LineCase> cases = {
      {"^N ^P ^I", "UTILS D:\\UTILS\\ Tools and utilities\n", true, "UTILS", "D:\\UTILS\\",
       "Tools and utilities"},
      {"^N ^P ^I ^0", "GAMES E:\\GAMES\\ (All games) x\n", true, "GAMES", "E:\\GAMES\\",
       "All games"},
      {"^N ^P ^I ^0", "GAMES E:\\GAMES\\ Fun x\n", true, "GAMES", "E:\\GAMES\\", "Fun"},
      {"^I ^P", "\"Lots of fun\" /srv/fun\n", true, none, "/srv/fun", "Lots of fun"},
      {"^N ^I ^P", "BIG {Big (stuff} /srv/big\n", true, "BIG", "/srv/big", "Big (stuff"},
      {"^N ^I ^P", "NEST (a(b) /srv/nest\n", true, "NEST", "b)", "a"},
      {"^N ^P ^I", "OPEN /o \"no closing quote \n", true, "OPEN", "/o", "no closing quote "},
      {"^N ^P ^I", "TABS\t/t\t  info\twith tab\n", true, "TABS", "/t", "info\twith tab"},
      {"FileArea ^N ^P", "fileArea TEXT F:\\TEXT\n", true, "TEXT", "F:\\TEXT", none},
      {"FileArea ^N ^P", "MsgArea MAIL F:\\MAIL\n", false, none, "", none},
      {"^P ^I", "D:\\UP\\ (Uploads)\n", true, none, "D:\\UP\\", "Uploads"},
      {"%P %N", "D:\\X\\ NAME extra words\n", true, "NAME", "D:\\X\\", none},
      {"^n ^P", "first D:\\Y\\\n", true, none, "D:\\Y\\", none},
      {"^N ^P ^I", "UTILS D:\\UTILS\\\n", false, none, "", none},
      {"^N ^P", "\n", false, none, "", none},
      {"^N ^I", "NOPATH info\n", false, none, "", none},
      {"^N ^P", "\xC4RGER /\xE4rger\r", true, "\xC4RGER", "/\xE4rger", none},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(std::string(c.lineTemplate) + " | " + c.line);
    const std::optional<AreaLineFields> fields =
        ParseAreaLine(c.line, SplitAreaLine(c.lineTemplate));
    ASSERT_EQ(fields.has_value(), c.makesArea);
    if (!fields) continue;
    EXPECT_EQ(fields->name, c.name);
    EXPECT_EQ(fields->path, c.path);
    EXPECT_EQ(fields->info, c.info);
  }
}

TEST(ParseAreaLineTest, LogsEveryItem) {
  LogLines log(5);
  // "AREA" matches the literal "Area" regardless of case, and "^x" passes "skip" over without a
  // line. The second line stops at its first word, "MsgArea", which is not "Area", so only that
  // mismatch is logged for it.
  const std::vector<AreaItem> items = SplitAreaLine("Area ^N ^0 ^P ^x ^I ^0");
  ParseAreaLine("AREA GAMES 12 E:\\GAMES\\ skip (All games) x\n", items);
  ParseAreaLine("MsgArea MAIL 1 F:\\MAIL\\ - x y\n", items);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "Item GAMES is area name",
                             "Item 12 ignored",
                             "Item E:\\GAMES\\ is area path",
                             "Item All games is area info",
                             "Item x ignored",
                             "Item MsgArea is not Area, line ignored",
                         }));
}

class ScanAreaListTest : public ::testing::Test {
 protected:
  // Each test starts from an AreaScan section naming areas.lst with the template "^P ^I", and
  // changes the template, name or DiskRedir before scanning.
  ScanAreaListTest() {
    section_.type = SectionType::kAreaScan;
    section_.name = std::make_shared<std::string>(dir_.Path("areas.lst"));
    section_.lineTemplates = {"^P ^I"};
  }

  std::string Scan() {
    testing::internal::CaptureStdout();
    count_ = ScanAreaList(section_, table_, files_);
    return testing::internal::GetCapturedStdout();
  }

  std::string List() const { return *section_.name; }

  TempDir dir_;
  RealFileSystem files_;
  SectionRecord section_;
  AreaTable table_;
  size_t count_ = 0;
};

// The four areas already in the table make the first nameless one "05". The second line repeats
// the path D:\UP\, is named "06" and is refused as a duplicate path, so the third line gets "06"
// again. DiskRedir turns "D:\" into "/srv/" in the catalog paths only.
TEST_F(ScanAreaListTest, NumbersAreasWithoutANameAfterThoseInTheTable) {
  for (const char* name : {"A", "B", "C", "D"}) {
    table_.entries.push_back(std::make_unique<AreaEntry>());
    table_.entries.back()->record.name = name;
    table_.entries.back()->record.downloadPath = std::string("/") + name + "/";
  }
  section_.DiskRedir = {"D:\\ /srv/"};
  dir_.Write("areas.lst", "D:\\UP\\ (Uploads)\r\nD:\\UP\\ again\r\nD:\\NEW (New files)\r\n");
  LogLines log(5);
  // The console gets the opening line and then the two newlines printed after reading, with
  // nothing in between.
  EXPECT_EQ(Scan(), "Collecting areas from " + List() + "\n\n");
  ASSERT_EQ(count_, 6u);
  EXPECT_EQ(table_.entries[4]->record.name, "05");
  EXPECT_EQ(table_.entries[4]->record.info, "Uploads");
  EXPECT_EQ(table_.entries[4]->record.catalogPath, "/srv/UP\\files.bbs");
  EXPECT_EQ(table_.entries[4]->record.privilege, 0);
  EXPECT_EQ(table_.entries[5]->record.name, "06");
  EXPECT_EQ(table_.entries[5]->record.downloadPath, "D:\\NEW\\");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "Collecting areas from " + List(),
                             "Item D:\\UP\\ is area path",
                             "Item Uploads is area info",
                             "Areaname missing, using 05",
                             "File catalog is /srv/UP\\files.bbs",
                             "Item D:\\UP\\ is area path",
                             "Item again is area info",
                             "Areaname missing, using 06",
                             "File catalog is /srv/UP\\files.bbs",
                             "Area with duplicate path D:\\UP\\ ignored",
                             "Item D:\\NEW is area path",
                             "Item New files is area info",
                             "Areaname missing, using 06",
                             "File catalog is /srv/NEW\\files.bbs",
                         }));
}

TEST_F(ScanAreaListTest, ReadsLongLinesInPieces) {
  // The rest of a 3000-character line is a line of its own: one word, too few
  // for the template.
  section_.lineTemplates = {"^N ^P ^I"};
  // "LONG /long " is 11 characters, so the 2046-character first piece holds 2035 'i's, which the
  // last item takes as the info. The remaining 954 'i's form a one-word line, which the three-item
  // template refuses.
  dir_.Write("areas.lst", "LONG /long " + std::string(2989, 'i') + "\r\nNEXT /next x\r\n");
  Scan();
  ASSERT_EQ(count_, 2u);
  EXPECT_EQ(table_.entries[0]->record.info, std::string(kAreaListPiece - 11, 'i'));
  EXPECT_EQ(table_.entries[1]->record.name, "NEXT");
}

// No case may add an area. A missing or empty name stops before the collecting line is printed,
// and a missing or blank template stops right after it. A list that cannot be opened prints its
// failure straight after the list name, with no newline between.
TEST_F(ScanAreaListTest, SkipsSectionsItCannotUse) {
  struct Case {
    const char* what;
    std::optional<std::string> name;  // none: absent
    TextList lineTemplates;
    std::string console;
    std::vector<std::string> log;
  };
  const std::string missing = dir_.Path("missing.lst");
  const std::vector<Case> cases = {
      {"no name", std::nullopt, {"^P"}, "Name of AreaScan missing, skipped.\n", {}},
      {"empty name", "", {"^P"}, "Name of AreaScan missing, skipped.\n", {}},
      {"no template",
       List(),
       {},
       "Collecting areas from " + List() + "\nAreaLine missing, skipped.\n",
       {"AreaLine  contains no valid items"}},
      {"blank template",
       List(),
       {" \t "},
       "Collecting areas from " + List() + "\nAreaLine missing, skipped.\n",
       {"AreaLine  ?  contains no valid items"}},  // the log shows a tab as '?'
      {"list missing",
       missing,
       {"^P"},
       "Collecting areas from " + missing + "Failed to open " + missing +
           " for reading, skipped!\n\n\n",
       {"Failed to open " + missing + " "}},
  };
  // The list is written once; only the missing case points the section at another file.
  dir_.Write("areas.lst", "/srv/files\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A case without a name leaves the section's name pointer null, unlike the empty-name case.
    section_.name = c.name ? std::make_shared<std::string>(*c.name) : nullptr;
    section_.lineTemplates = c.lineTemplates;
    LogLines log(5);
    EXPECT_EQ(Scan(), c.console);
    EXPECT_EQ(count_, 0u);
    EXPECT_EQ(log.Lines(), c.log);
  }
}

}  // namespace
}  // namespace tessaron
