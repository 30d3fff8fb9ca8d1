/*
 * Checks JudgeProgram's two outcomes for a missing program by setting CI around each call and
 * catching what gtest records, and checks the order in which FindProgram tries its names.
 */
#include "support/judge_program.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tessaron::testing_support {
namespace {

// Sets the CI variable for one scope, then puts back what was there.
class CiVariable {
 public:
  explicit CiVariable(const char* value) {
    // The old value is copied, since a later setenv may overwrite the string getenv returned.
    if (const char* old = std::getenv("CI")) old_ = old;
    if (value) {
      setenv("CI", value, 1);
    } else {
      unsetenv("CI");
    }
  }
  ~CiVariable() {
    if (old_) {
      setenv("CI", old_->c_str(), 1);
    } else {
      unsetenv("CI");
    }
  }

 private:
  std::optional<std::string> old_;
};

// What JudgeProgram reported for a program that is not there.
testing::TestPartResult::Type MissingJudgeReport(std::string* message) {
  testing::TestPartResultArray reports;
  {
    // Results from this thread go into reports instead of the running test, so the expected skip
    // or failure does not mark this test itself; the EXPECT_EQ inside is caught too.
    testing::ScopedFakeTestPartResultReporter intercept(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &reports);
    EXPECT_EQ(JudgeProgram({"tessaron-no-such-judge"}, "no-such-package"), "");
  }
  // Anything but exactly one report, such as a failed EXPECT_EQ beside JudgeProgram's own report,
  // gives kSuccess, which no caller expects, so the check fails.
  if (reports.size() != 1) return testing::TestPartResult::kSuccess;
  *message = reports.GetTestPartResult(0).message();
  return reports.GetTestPartResult(0).type();
}

TEST(JudgeProgramTest, AMissingJudgeFailsInCiAndIsSkippedElsewhere) {
  std::string message;
  {
    CiVariable ci("true");
    EXPECT_EQ(MissingJudgeReport(&message), testing::TestPartResult::kNonFatalFailure);
    EXPECT_NE(message.find("install the Debian package no-such-package"), std::string::npos)
        << message;
  }
  // Unset and empty both count as outside CI.
  for (const char* outside : {static_cast<const char*>(nullptr), ""}) {
    CiVariable ci(outside);
    EXPECT_EQ(MissingJudgeReport(&message), testing::TestPartResult::kSkip);
    EXPECT_NE(message.find("tessaron-no-such-judge is not installed"), std::string::npos)
        << message;
  }
}

TEST(JudgeProgramTest, FindsAProgramInPathByTheFirstNameThere) {
  // The missing first name must not keep the search from reaching sh.
  EXPECT_EQ(FindProgram({"tessaron-no-such-judge", "sh"}).substr(0, 1), "/");
  EXPECT_TRUE(FindProgram({"sh"}).ends_with("/sh"));
  EXPECT_EQ(FindProgram({"tessaron-no-such-judge"}), "");
}

}  // namespace
}  // namespace tessaron::testing_support
