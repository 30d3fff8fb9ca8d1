/*
 * Tests RunCommand against a fake processor, checking what is logged when locating or starting
 * fails and that the text passes unchanged. It also tests the system processor, with COMSPEC unset
 * or naming a missing program. Each test opens a fresh log at level 5 in a temporary folder and
 * reads it back.
 */
#include "runtime/run_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/real_file_system.h"
#include "runtime/run_log.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::TempDir;

// Stands in for the command processor and remembers what it was asked to run.
class FakeCommandProcessor : public CommandProcessor {
 public:
  // Errors that the fake returns from Locate and Execute; 0 means success.
  int locateError = 0;
  int executeError = 0;
  std::vector<std::string> commands;

  int Locate(std::string* program) override {
    if (locateError != 0) return locateError;
    *program = "/usr/bin/fake-sh";
    return 0;
  }
  // Records each call as program, "-c" and text, so a test can check that the text arrived
  // unchanged.
  int Execute(const std::string& program, const std::string& text) override {
    commands.push_back(program + " -c " + text);
    return executeError;
  }
};

// Sets or removes an environment variable for one test.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // The old value is saved before the change, so the destructor can restore it, or unset the
    // variable when it did not exist.
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

class RunCommandTest : public testing::Test {
 protected:
  RunCommandTest() { OpenLog(5, dir_.Path("TESSARON.LOG"), files_, clock_); }
  ~RunCommandTest() override { CloseLog(); }

  // The log's lines without their time prefix.
  std::string LogText() {
    // Closing first ends the log, so any message after this point is dropped rather than added to
    // the text read back.
    CloseLog();
    std::string text;
    const std::string log = dir_.Read("TESSARON.LOG");
    for (size_t start = 0; start < log.size();) {
      const size_t end = log.find("\r\n", start);
      // Every log line ends in "\r\n", so the search always finds an end. The first 23 characters
      // of each line are the time prefix and are dropped.
      text += log.substr(start + 23, end - start - 23) + "\n";
      start = end + 2;
    }
    return text;
  }

  TempDir dir_;
  RealFileSystem files_;
  FixedClock clock_{1709622249};
};

TEST_F(RunCommandTest, WithoutACommandProcessorNothingRuns) {
  FakeCommandProcessor commands;
  commands.locateError = ENOENT;
  EXPECT_FALSE(RunCommand("copy a b", commands));
  EXPECT_FALSE(RunCommand("copy c d", commands));
  EXPECT_TRUE(commands.commands.empty());
  // ENOENT is 2, and each failed call logs its own line.
  EXPECT_EQ(LogText(), "Error 2 on %COMSPEC%\nError 2 on %COMSPEC%\n");
}

TEST_F(RunCommandTest, AProcessorThatCannotStartIsLogged) {
  FakeCommandProcessor commands;
  commands.executeError = EACCES;
  EXPECT_FALSE(RunCommand("zip -m OLD.ZIP *.TXT", commands));
  EXPECT_EQ(LogText(), "Error 13 executing /usr/bin/fake-sh zip -m OLD.ZIP *.TXT\n");
}

TEST_F(RunCommandTest, TheCommandTextReachesTheProcessorUnchanged) {
  FakeCommandProcessor commands;
  EXPECT_TRUE(RunCommand("echo \"a  b\" 'c' > \"OUT FILE\"", commands));
  EXPECT_EQ(commands.commands,
            std::vector<std::string>{"/usr/bin/fake-sh -c echo \"a  b\" 'c' > \"OUT FILE\""});
  EXPECT_EQ(LogText(), "");
}

TEST_F(RunCommandTest, RunsThroughTheShellAndWaitsForTheCommand) {
  ScopedEnvironment comspec("COMSPEC", nullptr);
  SystemCommandProcessor commands;
  const std::string out = dir_.Path("out.txt");
  // Double quotes reach the shell as written; the run waits past the sleep.
  EXPECT_TRUE(
      RunCommand("sleep 0.2; printf '%s|' \"two  words\" 'x\"y' > '" + out + "'", commands));
  EXPECT_EQ(dir_.Read("out.txt"), "two  words|x\"y|");
  // A failing command counts as run: no log line.
  EXPECT_TRUE(RunCommand("exit 3", commands));
  EXPECT_EQ(LogText(), "");
}

TEST_F(RunCommandTest, ComspecNamingAMissingProgramIsLogged) {
  ScopedEnvironment comspec("COMSPEC", "/no/such/shell");
  SystemCommandProcessor commands;
  EXPECT_FALSE(RunCommand("echo hi", commands));
  // Locate succeeds with the named program, so the failure shows up at Execute.
  EXPECT_EQ(LogText(), "Error 2 executing /no/such/shell echo hi\n");
}

}  // namespace
}  // namespace tessaron
