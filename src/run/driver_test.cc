/*
 * Runs a whole POOL run against a temporary configuration that names only a log file. The clock
 * jumps 75 seconds, and the test checks the elapsed time the log reports.
 */
#include "run/driver.h"

#include <gtest/gtest.h>

#include "platform/real_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

// Stands at `start` for the first reading, then 75 seconds later.
class SteppingClock : public Clock {
 public:
  explicit SteppingClock(std::time_t start) : now_(start) {}
  // Only the first reading returns the start; every later one returns start_ + 75, so the run
  // lasts 75 seconds, logged as 1 min. 15 sec.
  std::time_t Now() override {
    const std::time_t value = now_;
    now_ = start_ + 75;
    return value;
  }

 private:
  std::time_t start_ = 1700000000;
  std::time_t now_;
};

TEST(DriverTest, ReportsElapsedMinutesAndSeconds) {
  testing_support::TempDir dir;
  dir.Write("t.cfg", "LogFile " + dir.Path("t.log") + "\r\n");
  RealFileSystem files;
  SteppingClock clock(1700000000);
  SystemCommandProcessor commands;
  const std::string config = dir.Path("t.cfg");
  const char* argv[] = {"tessaron", "POOL", "-c", config.c_str()};
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunTessaron(4, argv, Platform{files, clock, commands}), kExitOk);
  testing::internal::GetCapturedStdout();
  const std::string log = dir.Read("t.log");
  EXPECT_NE(log.find("TSN  Tessaron ended after 1 min. 15 sec.\r\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace tessaron
