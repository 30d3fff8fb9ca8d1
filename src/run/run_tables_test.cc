/*
 * Checks that CreateRunTables reserves the requested capacities, and that it fails and leaves the
 * tables empty when memory cannot be had.
 */
#include "run/run_tables.h"

#include <gtest/gtest.h>

namespace tessaron {
namespace {

TEST(CreateRunTablesTest, ReservesTheFixedCapacities) {
  RunTables tables;
  ASSERT_TRUE(
      CreateRunTables(&tables, AreaTable::kCapacity, FileTable::kCapacity, ListTable::kCapacity));
  EXPECT_GE(tables.areas.entries.capacity(), AreaTable::kCapacity);
  EXPECT_GE(tables.files.entries.capacity(), FileTable::kCapacity);
  EXPECT_GE(tables.list.entries.capacity(), ListTable::kCapacity);
  // Reserving changes only capacity; the tables still hold no entries.
  EXPECT_EQ(tables.areas.count(), 0u);
}

TEST(CreateRunTablesTest, ReportsMemoryThatCannotBeHad) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer aborts on impossible allocations";
#endif
  RunTables tables;
  // Half the largest size a vector admits: a legal request no machine can meet.
  const size_t impossible = tables.files.entries.max_size() / 2;
  EXPECT_FALSE(CreateRunTables(&tables, AreaTable::kCapacity, impossible, ListTable::kCapacity));
  // The areas were reserved before the files failed, yet their room is gone too, so a failure
  // leaves nothing half made.
  EXPECT_EQ(tables.areas.entries.capacity(), 0u);
}

}  // namespace
}  // namespace tessaron
