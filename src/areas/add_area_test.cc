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

TEST(AddAreaTest, RefusesEveryAreaBeyondTheCapacity) {
  AreaTable table;
  for (size_t i = 0; i < AreaTable::kCapacity; ++i) {
    ASSERT_TRUE(AddArea(Area("A" + std::to_string(i), "/a/" + std::to_string(i) + "/"), table));
  }
  LogLines log(1);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(AddArea(Area("NEW", "/new/"), table));
  EXPECT_FALSE(AddArea(Area("NEWER", "/newer/"), table));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nToo many areas\n\nToo many areas\n");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Too many areas", "Too many areas"}));
  EXPECT_EQ(table.count(), AreaTable::kCapacity);
}

}  // namespace
}  // namespace tessaron
