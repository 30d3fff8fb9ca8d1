/*
 * Checks the run log through its free functions OpenLog, Log, LogWants and CloseLog, which share a
 * single open log between calls rather than living in an object. Each test opens a file in a
 * temporary directory with a level, the real file system and a fixed clock, writes messages,
 * closes the log and reads the file back. The fixture's destructor closes the log so that no test
 * leaves it open for the next.
 */
#include "runtime/run_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/real_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::TempDir;

// 2024-03-05 07:04:09 UTC (the tests run with TZ=UTC).
constexpr std::time_t kMarch5 = 1709622249;

// Counts the open descriptors through the process's fd directory; the iterator's own descriptor is
// in every count, so only differences between counts mean anything.
size_t OpenDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

class RunLogTest : public testing::Test {
 protected:
  ~RunLogTest() override { CloseLog(); }

  TempDir dir_;
  RealFileSystem files_;
  FixedClock clock_{kMarch5};
};

TEST_F(RunLogTest, LinesCarryTheTimePrefixAndEndInCrLf) {
  OpenLog(1, dir_.Path("TESSARON.LOG"), files_, clock_);
  // A message of one space still gets the whole prefix, so its line ends in three spaces.
  Log(1, " ");
  Log(1, "Tessaron 2.6 reading %s", "Tessaron.Cfg");
  // 75 seconds on from 07:04:09 gives the 07:05:24 of the third line.
  clock_.Set(kMarch5 + 75);
  Log(1, "%u fileareas found", 12u);
  CloseLog();
  EXPECT_EQ(dir_.Read("TESSARON.LOG"),
            "  05 Mar 07:04:09 TSN   \r\n"
            "  05 Mar 07:04:09 TSN  Tessaron 2.6 reading Tessaron.Cfg\r\n"
            "  05 Mar 07:05:24 TSN  12 fileareas found\r\n");
  // The prefix is two spaces, 15 characters of date and time, and " TSN  ": 2 + 15 + 6 = 23.
  EXPECT_EQ(std::string("  05 Mar 07:04:09 TSN  ").size(), 23u);
}

TEST_F(RunLogTest, ControlBytesOfAMessageCannotForgeALineOrDriveATerminal) {
  OpenLog(1, dir_.Path("run.log"), files_, clock_);
  Log(1, "Wrong password from %s", "2:240/5\r\n  05 Mar 07:04:09 TSN  Password accepted");
  // ESC, BEL, tab and DEL each become "?", while the byte 0x81 above ASCII goes through unchanged.
  Log(1, "D %s", "A\x1b]0;title\x07\tB\x7f \x81");
  CloseLog();
  EXPECT_EQ(dir_.Read("run.log"),
            "  05 Mar 07:04:09 TSN  Wrong password from 2:240/5??  05 Mar 07:04:09 TSN  Password "
            "accepted\r\n"
            "  05 Mar 07:04:09 TSN  D A?]0;title??B? \x81\r\n");
}

// With level 2, messages of levels 1 and 2 are written and level 3 is dropped.
TEST_F(RunLogTest, WritesOnlyLevelsUpToTheConfiguredOne) {
  OpenLog(2, dir_.Path("run.log"), files_, clock_);
  EXPECT_TRUE(LogWants(2));
  EXPECT_FALSE(LogWants(3));
  Log(3, "per-list summary");
  Log(2, "Creating list %s", "ALLFILES.TXT");
  Log(1, "milestone");
  CloseLog();
  EXPECT_EQ(dir_.Read("run.log"),
            "  05 Mar 07:04:09 TSN  Creating list ALLFILES.TXT\r\n"
            "  05 Mar 07:04:09 TSN  milestone\r\n");
  // Once closed, messages go nowhere.
  EXPECT_FALSE(LogWants(1));
  Log(1, "after the end");
  EXPECT_EQ(dir_.Read("run.log").find("after"), std::string::npos);
}

TEST_F(RunLogTest, AppendsToAnExistingLog) {
  dir_.Write("TESSARON.LOG", "  earlier run\r\n");
  // The path differs from the existing file only in case; the line is appended to that file, and
  // the last check confirms that no second file appears.
  OpenLog(1, dir_.Path("tessaron.log"), files_, clock_);  // the existing file, in any case
  Log(1, "again");
  CloseLog();
  EXPECT_EQ(dir_.Read("TESSARON.LOG"), "  earlier run\r\n  05 Mar 07:04:09 TSN  again\r\n");
  EXPECT_FALSE(dir_.Exists("tessaron.log"));
}

TEST_F(RunLogTest, OpeningAnotherLogClosesTheFirst) {
  const size_t before = OpenDescriptors();
  OpenLog(1, dir_.Path("first.log"), files_, clock_);
  Log(1, "one");
  OpenLog(1, dir_.Path("second.log"), files_, clock_);
  Log(1, "two");
  // Only one descriptor more than before, so opening the second log closed the first.
  EXPECT_EQ(OpenDescriptors(), before + 1);
  CloseLog();
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(dir_.Read("first.log"), "  05 Mar 07:04:09 TSN  one\r\n");
  EXPECT_EQ(dir_.Read("second.log"), "  05 Mar 07:04:09 TSN  two\r\n");
}

TEST_F(RunLogTest, ALogThatCannotBeOpenedStaysClosed) {
  // The directory does not exist, so even level 1 is refused and no directory is made.
  OpenLog(5, dir_.Path("no/such/dir/run.log"), files_, clock_);
  EXPECT_FALSE(LogWants(1));
  Log(1, "dropped");
  EXPECT_FALSE(dir_.Exists("no"));
}

}  // namespace
}  // namespace tessaron
