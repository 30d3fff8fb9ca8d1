#include "areas/add_area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areas/catalog_path.h"
#include "support/log_lines.h"

namespace tessaron {
namespace {

using testing_support::LogLines;

AreaRecord Area(std::string name, std::string path) {
  AreaRecord record;
  record.name = std::move(name);
  record.downloadPath = std::move(path);
  return record;
}

TEST(AddAreaTest, RefusesDuplicateNamesBeforeDuplicatePaths) {
  LogLines log(4);
  AreaTable table;
  ASSERT_TRUE(AddArea(Area("UTILS", "D:\\UTILS\\"), table));

  AreaRecord sameName = Area("Utils", "D:\\OTHER\\");
  EXPECT_FALSE(AddArea(std::move(sameName), table));
  EXPECT_EQ(sameName.name, "Utils");  // a refused record stays with the caller

  EXPECT_FALSE(AddArea(Area("utils", "d:\\utils\\"), table));  // both equal: one line
  EXPECT_FALSE(AddArea(Area("TOOLS", "d:\\Utils\\"), table));
  EXPECT_TRUE(AddArea(Area("TOOLS", "D:\\TOOLS\\"), table));

  ASSERT_EQ(table.count(), 2u);
  EXPECT_EQ(table.entries[1]->record.name, "TOOLS");
  EXPECT_EQ(table.entries[1]->fileCount, 0);
  EXPECT_EQ(table.entries[1]->byteCount, 0u);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "Duplicate area name Utils ignored",
                             "Duplicate area name utils ignored",
                             "Area with duplicate path d:\\Utils\\ ignored",
                         }));
  ASSERT_EQ(table.refused.size(), 3u);  // kept for CHECK, in order
  EXPECT_EQ(table.refused[0].downloadPath, "D:\\OTHER\\");
  EXPECT_EQ(table.refused[2].name, "TOOLS");
}

TEST(AddAreaTest, PathsAreComparedAfterTheirSeparatorIsAdded) {
  SectionRecord global;
  AreaTable table;
  AreaRecord first = Area("A", "D:\\FILES");
  AreaRecord second = Area("B", "d:\\files\\");
  SetCatalogPath(global, first);
  SetCatalogPath(global, second);
  EXPECT_TRUE(AddArea(std::move(first), table));
  EXPECT_FALSE(AddArea(std::move(second), table));
}

// The table grows past the old 1000 areas, and the duplicate checks still see
// every earlier area, the first as well as the latest, whatever the case.
TEST(AddAreaTest, GrowsAndStillFindsEveryDuplicate) {
  AreaTable table;
  constexpr size_t kAreas = 20000;
  for (size_t i = 0; i < kAreas; ++i) {
    ASSERT_TRUE(AddArea(Area("Area" + std::to_string(i), "/A/" + std::to_string(i) + "/"), table));
  }
  LogLines log(4);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(AddArea(Area("AREA0", "/new/"), table));
  EXPECT_FALSE(AddArea(Area("area19999", "/newer/"), table));
  EXPECT_FALSE(AddArea(Area("NEW", "/a/10000/"), table));
  EXPECT_TRUE(AddArea(Area("Area20000", "/A/20000/"), table));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Duplicate area name AREA0 ignored",
                                                   "Duplicate area name area19999 ignored",
                                                   "Area with duplicate path /a/10000/ ignored"}));
  ASSERT_EQ(table.count(), kAreas + 1);
  EXPECT_EQ(table.entries.back()->record.name, "Area20000");
}

// Only A to Z fold: names that differ in a byte from 128 up, or in a letter
// that the shared compare does not fold, are different areas.
TEST(AddAreaTest, FoldsOnlyTheLettersAToZ) {
  AreaTable table;
  ASSERT_TRUE(AddArea(Area("\xC4RGER", "/one/"), table));
  EXPECT_TRUE(AddArea(Area("\xE4rger", "/two/"), table));
  EXPECT_TRUE(AddArea(Area("A_B", "/three/"), table));
  EXPECT_TRUE(AddArea(Area("A^B", "/four/"), table));  // ^ is not a folded _
  EXPECT_FALSE(AddArea(Area("a_b", "/five/"), table));
  EXPECT_EQ(table.count(), 4u);
}

}  // namespace
}  // namespace tessaron
