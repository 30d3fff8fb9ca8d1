// The run as a whole: banner, configuration, log and exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::CrLf;
using testing_support::RunTessaronIn;
using testing_support::TempDir;

// The log's lines without their 23-character time prefix, which must be there.
std::string StripLogPrefixes(const std::string& log) {
  static const std::regex prefix("^  \\d\\d [A-Z][a-z][a-z] \\d\\d:\\d\\d:\\d\\d TSN  ");
  std::string result;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "log line without CR LF";
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    EXPECT_TRUE(std::regex_search(line, prefix)) << line;
    result += line.substr(std::min<size_t>(23, line.size())) + "\n";
    start = end + 2;
  }
  return result;
}

// A short run may still cross a whole-second tick of the clock, so a logged
// elapsed time of one second reads as none. The exact arithmetic is pinned by
// the driver's own test with a fake clock.
std::string WithShortRunsAsNone(std::string log) {
  static const std::regex one_second("ended after 0 min\\. 1 sec\\.");
  return std::regex_replace(log, one_second, "ended after 0 min. 0 sec.");
}

TEST(RunTest, MissingConfigurationEndsWithCodeThreeAndNoLog) {
  TempDir dir;
  const auto run = RunTessaronIn(dir.path(), {});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.output,
            "Tessaron 2.6a\nReleased 16 Dec 2026 by the Tessaron developers\n"
            "Unable to open Tessaron.Cfg\n");
  EXPECT_FALSE(dir.Exists("TESSARON.LOG"));
}

TEST(RunTest, LogBeginsWithABlankLineAndEndsWithTheElapsedTime) {
  TempDir dir;
  dir.Write("Tessaron.Cfg", CrLf({"; nothing but a comment"}));
  const auto run = RunTessaronIn(dir.path(), {"POOL"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string one_run =
      " \n"
      "Tessaron 2.6 reading Tessaron.Cfg\n"
      "Tessaron ended after 0 min. 0 sec.\n";
  EXPECT_EQ(WithShortRunsAsNone(StripLogPrefixes(dir.Read("TESSARON.LOG"))), one_run);
  // A second run appends.
  RunTessaronIn(dir.path(), {"POOL"});
  EXPECT_EQ(WithShortRunsAsNone(StripLogPrefixes(dir.Read("TESSARON.LOG"))), one_run + one_run);
}

TEST(RunTest, LogLevelZeroCreatesNoLog) {
  TempDir dir;
  dir.Write("Tessaron.Cfg", CrLf({"LogFile my.log"}));
  const auto run = RunTessaronIn(dir.path(), {"POOL", "-x0"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(dir.Exists("my.log"));
  EXPECT_FALSE(dir.Exists("TESSARON.LOG"));
}

TEST(RunTest, LogFileKeywordAndLongConfigurationNameAreUsed) {
  TempDir dir;
  // A configuration name far beyond 79 characters is kept whole.
  const std::string name = "sub/" + std::string(120, 'c') + ".cfg";
  dir.Write(name, CrLf({"LogFile Run.Log", "Bogus value"}));
  const auto run = RunTessaronIn(dir.path(), {"pool", "-c", name});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find("Unknown configuration Bogus ignored\n"), std::string::npos);
  EXPECT_EQ(WithShortRunsAsNone(StripLogPrefixes(dir.Read("Run.Log"))),
            " \nTessaron 2.6 reading " + name + "\nTessaron ended after 0 min. 0 sec.\n");
}

TEST(RunTest, TooManySectionsEndWithCodeThree) {
  TempDir dir;
  std::string config;
  for (int i = 0; i < 128; ++i) config += "List L" + std::to_string(i) + ".TXT\r\n";
  dir.Write("Tessaron.Cfg", config);
  const auto run = RunTessaronIn(dir.path(), {});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.output.find("Too many lists\n"), std::string::npos);
  EXPECT_FALSE(dir.Exists("TESSARON.LOG"));
}

// Asked for help in a board's folder, the program answers and runs nothing:
// no configuration read, no log, no list.
TEST(RunTest, HelpAndVersionAnswerWithoutARun) {
  TempDir dir;
  dir.Write("Tessaron.Cfg", CrLf({"AreaScan AREAS.LST", "AreaLine ^N ^P", "List OUT.TXT",
                                  "FileLine ^n"}));
  dir.Write("AREAS.LST", CrLf({"A a/"}));
  dir.Write("a/X.ZIP", "x");
  const auto help = RunTessaronIn(dir.path(), {"LIST", "-p", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.output.rfind(
                "Usage: tessaron [LIST] [POOL] [SCAN] [CHECK] [-c file] [-p] [-x level]\n", 0),
            0u)
      << help.output;
  // Run from its build tree, the program names the documents of its sources.
  const std::string source = TESSARON_SOURCE_DIR;
  for (const std::string& part : std::vector<std::string>{
           "Exit codes:", "  3  the configuration could not be read",
                                 "  4  CHECK found problems",
                                 "The manual: man " + source + "/doc/tessaron.1\n",
                                 "\n  " + source + "/examples/board\n"}) {
    EXPECT_NE(help.output.find(part), std::string::npos) << part;
  }
  const auto version = RunTessaronIn(dir.path(), {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, "Tessaron 2.6a\nReleased 16 Dec 2026 by the Tessaron developers\n");
  EXPECT_FALSE(dir.Exists("TESSARON.LOG"));
  EXPECT_FALSE(dir.Exists("OUT.TXT"));

  // As the value of -c it is a file name like any other.
  const auto named = RunTessaronIn(dir.path(), {"-c", "--help"});
  EXPECT_EQ(named.exitCode, 3);
  EXPECT_NE(named.output.find("Unable to open --help\n"), std::string::npos) << named.output;
}

// Installed, the program names the folder its documents are in, beside it
// wherever it lies, found from its own path; not a folder fixed at build time.
TEST(RunTest, HelpNamesTheDocumentsBesideTheInstalledProgram) {
  TempDir root;
  for (const char* prefix : {"usr", "opt/tessaron"}) {
    SCOPED_TRACE(prefix);
    const std::string bin = root.Path(std::string(prefix) + "/bin");
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(TESSARON_BINARY, bin + "/tessaron");
    root.MakeDir(std::string(prefix) + "/share/doc/tessaron");
    testing_support::RunSettings installed;
    installed.program = bin + "/tessaron";
    const auto help = RunTessaronIn(root.path(), {"--help"}, installed);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("The manual: man tessaron\n"
                               "The configuration guide, the scheduling guide and the example "
                               "board:\n  " +
                               root.Path(std::string(prefix) + "/share/doc/tessaron") + "\n"),
              std::string::npos)
        << help.output;
  }
}

}  // namespace
}  // namespace tessaron
