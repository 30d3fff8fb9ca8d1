#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaron {
namespace {

struct CommandLineCase {
  std::vector<std::string> args;
  // Configuration file, the command flags (S scan, L list, P pool, C check,
  // u usePool or "-") and the log level, as Describe writes them.
  std::string options;
  std::string console = "";
};

std::string Describe(const RunOptions& options) {
  std::string flags;
  if (options.scan) flags += 'S';
  if (options.list) flags += 'L';
  if (options.pool) flags += 'P';
  if (options.check) flags += 'C';
  if (options.usePool) flags += 'u';
  return options.configFile + " " + (flags.empty() ? "-" : flags) + " " +
         std::to_string(options.logLevel);
}

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += "[" + arg + "]";
  return text;
}

TEST(ParseCommandLineTest, Cases) {
  const std::string longName(300, 'n');
  const std::string kNote = "Note that switches are case sensitive\n";
  const std::vector<CommandLineCase> cases = {
      {{}, "Tessaron.Cfg L 1"},
      {{"-p"}, "Tessaron.Cfg Lu 1"},
      {{"-pcMY.CFG"}, "MY.CFG Lu 1"},
      {{"-cMY.CFG", "-p"}, "MY.CFG Lu 1"},
      {{"-cp"}, "p L 1"},
      {{"-c", "-x"}, "-x L 1"},
      {{"-x-3"}, "Tessaron.Cfg L 3"},
      {{"-x", "3"}, "Tessaron.Cfg L 3"},
      {{"/x", " +4"}, "Tessaron.Cfg L 4"},
      {{"-xabc"}, "Tessaron.Cfg L 0"},
      {{"-x0"}, "Tessaron.Cfg L 0"},
      {{"-x5trailing"}, "Tessaron.Cfg L 5"},
      // A level beyond any number is held at the top instead of wrapping to 0.
      {{"-x99999999999999999999999"}, "Tessaron.Cfg L 4294967295"},
      {{"-x-99999999999999999999999"}, "Tessaron.Cfg L 4294967295"},
      {{"-x4294967296"}, "Tessaron.Cfg L 4294967295"},
      {{"/P"}, "Tessaron.Cfg L 1", "Unknown switch P ignored\n" + kNote},
      {{"-pXp"}, "Tessaron.Cfg Lu 1", "Unknown switch X ignored\n" + kNote},
      {{"-C", "x.cfg"},
       "Tessaron.Cfg L 1",
       "Unknown switch C ignored\n" + kNote + "Unknown command x.cfg ignored\n"},
      {{"list"}, "Tessaron.Cfg L 1"},
      {{"List", "LIST"}, "Tessaron.Cfg L 1"},
      {{"LISTS"}, "Tessaron.Cfg L 1", "Unknown command LISTS ignored\n"},
      {{"scan"}, "Tessaron.Cfg S 1"},
      {{"POOL", "list"}, "Tessaron.Cfg LP 1"},
      {{"pool", "Scan", "LIST"}, "Tessaron.Cfg SLP 1"},
      // CHECK is a command word like the others; alone it turns no job on.
      {{"CHECK"}, "Tessaron.Cfg C 1"},
      {{"check", "-cMY.CFG"}, "MY.CFG C 1"},
      {{"Check", "LIST"}, "Tessaron.Cfg LC 1"},
      {{"CHECKS"}, "Tessaron.Cfg L 1", "Unknown command CHECKS ignored\n"},
      {{"-cA.CFG", "-x2", "-cB.CFG", "/x4"}, "B.CFG L 4"},
      {{"-cA.CFG", "-c"}, "A.CFG L 1"},
      {{"-x3", "-x"}, "Tessaron.Cfg L 3"},
      {{"-"}, "Tessaron.Cfg L 1"},
      {{"/"}, "Tessaron.Cfg L 1"},
      {{"-c", "POOL"}, "POOL L 1"},
      // A name beyond 79 characters is kept whole: a shortened one opens the wrong file.
      {{"-c" + longName}, longName + " L 1"},
      {{"-c", longName + ".CFG"}, longName + ".CFG L 1"},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    std::vector<const char*> argv = {"tessaron"};
    for (const std::string& arg : c.args) argv.push_back(arg.c_str());
    testing::internal::CaptureStdout();
    const RunOptions options = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console);
    EXPECT_EQ(Describe(options), c.options);
  }
}

// --help and --version anywhere, but never as the value of -c or -x.
TEST(FindInfoRequestTest, Cases) {
  const struct {
    std::vector<std::string> args;
    InfoRequest request;
  } cases[] = {
      {{}, InfoRequest::kNone},
      {{"--help"}, InfoRequest::kHelp},
      {{"--version"}, InfoRequest::kVersion},
      {{"LIST", "-p", "--help"}, InfoRequest::kHelp},
      {{"--version", "--help"}, InfoRequest::kVersion},
      {{"-c", "--help"}, InfoRequest::kNone},
      {{"-x", "--version"}, InfoRequest::kNone},
      {{"-pc", "--help"}, InfoRequest::kNone},
      {{"/c", "--help", "--version"}, InfoRequest::kVersion},
      {{"-cMY.CFG", "--help"}, InfoRequest::kHelp},
      {{"-x3", "--help"}, InfoRequest::kHelp},
      {{"-xc", "--help"}, InfoRequest::kHelp},  // "c" is the value of x here
      {{"-c"}, InfoRequest::kNone},
      {{"--HELP"}, InfoRequest::kNone},  // exact spelling, as GNU tools take it
      {{"-help"}, InfoRequest::kNone},
      {{"--help=x"}, InfoRequest::kNone},
      {{"-"}, InfoRequest::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    std::vector<const char*> argv = {"tessaron"};
    for (const std::string& arg : c.args) argv.push_back(arg.c_str());
    EXPECT_EQ(FindInfoRequest(static_cast<int>(argv.size()), argv.data()), c.request);
  }
}

}  // namespace
}  // namespace tessaron
