/*
 * Runs RunCheck end to end against a real temporary board and compares its whole console output,
 * count line included. Check writes the configuration with CR LF ends, captures stdout, and passes
 * either the fixture's own ForbiddingFileSystem or a caller's DeniedFileSystem. It also requires
 * that its own file system recorded no attempts. SetUp builds the board's files first, so every
 * path in kSound exists.
 */
#include "check/run_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/command_processor.h"
#include "support/area_file_bytes.h"
#include "support/forbidding_file_system.h"
#include "support/squish_base_bytes.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::AreaFileRecord;
using testing_support::CrLf;
using testing_support::ForbiddingFileSystem;
using testing_support::TempDir;

// A file system that answers "Permission denied" when asked about a path
// that ends in one of the endings, as a folder or file of another user would.
class DeniedFileSystem : public ForbiddingFileSystem {
 public:
  // Path endings to refuse. ends_with compares them exactly, so "POOL\\" matches only a path
  // written with that backslash.
  std::vector<std::string> denied;
  FileResult CheckAccess(std::string_view path, Access access) override {
    for (const std::string& ending : denied) {
      // Any access mode to a matching path fails with EACCES, whose system text "Permission
      // denied" appears in the expected reports.
      if (path.ends_with(ending)) return FileResult::Failed(EACCES);
    }
    return ForbiddingFileSystem::CheckAccess(path, access);
  }
};

// A small board with absolute paths: an area file with area ONE, an area list
// with area TWO, a foreign list and a pool, a list per area, a folder of
// messages and a Squish base. `{d}` in the configuration is the board's folder.
class RunCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    // Area ONE comes from the area file and area TWO from the area list, each with a download
    // folder holding one file.
    dir_.Write("AREA.DAT", AreaFileRecord("ONE", dir_.Path("FILES/ONE/")));
    dir_.Write("AREAS.LST", CrLf({"TWO " + dir_.Path("FILES/TWO/")}));
    dir_.Write("FILES/ONE/A.ZIP", "a");
    dir_.Write("FILES/TWO/B.ZIP", "b");
    // One foreign-list line for the DescScan section to read with its FileLine template.
    dir_.Write("OTHER.LST", CrLf({"C.ZIP 01-02-03 Something"}));
    dir_.Write("POOL/POOL.TXT", "");
    dir_.Write("HEAD.INC", CrLf({"Files"}));
    dir_.Write("HELP.TXT", CrLf({"Help"}));
    // One output folder per area, for the List path OUT\^N\FILES.TXT in kSound.
    dir_.MakeDir("OUT/ONE");
    dir_.MakeDir("OUT/TWO");
    dir_.MakeDir("NETMAIL");
    // A Squish base built from no messages, for the "$"-prefixed MailScan of kSound.
    const auto squish = testing_support::BuildSquishBase({});
    dir_.Write("SQUISH/BASE.SQD", squish.sqd);
    dir_.Write("SQUISH/BASE.SQI", squish.sqi);
  }

  // Writes the configuration (each "{d}" the board's folder), checks it and
  // returns what the check wrote.
  std::string Check(std::vector<std::string> lines, CheckResult expected,
                    ForbiddingFileSystem* files = nullptr) {
    std::string text;
    for (std::string& line : lines) {
      // Each "{d}" becomes the folder plus '/', so paths mix '/' with the backslashes written in
      // the lines, as the expected reports show.
      for (size_t at; (at = line.find("{d}")) != std::string::npos;) {
        line.replace(at, 3, dir_.path() + "/");
      }
      // CR LF ends keep the reader from reporting lines ended by CR alone.
      text += line + "\r\n";
    }
    dir_.Write("Tessaron.Cfg", text);
    // Made even when a caller's file system is passed. It then receives no calls, and the attempts
    // check below covers only this one.
    ForbiddingFileSystem ownFiles;
    SystemClock clock;
    SystemCommandProcessor commands;
    // RunCheck writes its reports and its summary through Console, which the test reads back from
    // stdout.
    testing::internal::CaptureStdout();
    const CheckResult result =
        RunCheck(dir_.Path("Tessaron.Cfg"), Platform{files ? *files : ownFiles, clock, commands});
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, expected) << output;
    // No change may have been tried: ForbiddingFileSystem must record no attempts.
    EXPECT_TRUE(ownFiles.attempts().empty());
    return output;
  }

  // The place of a line of the configuration.
  std::string At(unsigned line) const {
    // The "FILE:LINE: " prefix of a report, with the path exactly as passed to RunCheck.
    return dir_.Path("Tessaron.Cfg") + ":" + std::to_string(line) + ": ";
  }

  // Needs no problem report. Each MailScan section has its own MailNode, because a section
  // inherits only global settings. Without one, a section draws "no MailNode", as the problem test
  // shows.
  const std::vector<std::string> kSound = {
      "AreaDat    {d}AREA.DAT",            // 1
      "DescPool   {d}POOL\\POOL.TXT",      // 2
      "LogFile    {d}RUN.LOG",             // 3
      "AreaScan   {d}AREAS.LST",           // 4
      "AreaLine   ^N ^P",                  // 5
      "DescScan   {d}OTHER.LST",           // 6
      "FileLine   ^n ^d ^i",               // 7
      "List       {d}OUT\\^N\\FILES.TXT",  // 8
      "ListHeader @{d}HEAD.INC",           // 9
      "FileLine   ^n ^i",                  // 10
      "List       {d}OUT\\ALL.JSON",       // 11
      "FileLine   ,{\"name\": \"^n\"}",    // 12
      "MailScan   {d}NETMAIL",             // 13
      "MailNode   2:240/1",                // 14
      "MailPasswd 2:240/5.1 Secret",       // 15
      "MailHelp   {d}HELP.TXT",            // 16
      "MailScan   ${d}SQUISH\\BASE",       // 17
      "MailHelp   {d}HELP.TXT",            // 18
      "MailNode   2:240/1",                // 19
  };

  TempDir dir_;
};

TEST_F(RunCheckTest, ASoundBoardGetsOneLineAndNothingIsChanged) {
  // The output is exactly one line, so none of the readers' own console lines got through.
  const std::string output = Check(kSound, CheckResult::kSound);
  EXPECT_EQ(output, dir_.Path("Tessaron.Cfg") + ": no problems found\n");
}

// Every kind of problem once, each at the line that names it, in the order of
// the lines; the readers' own console lines stay quiet.
TEST_F(RunCheckTest, EveryProblemIsReportedAtItsLine) {
  // A plain file where a message folder is expected gives "Not a directory", and BAD is a base
  // whose header does not check.
  dir_.Write("FILES/NOTADIR", "");
  dir_.Write("SQUISH/BAD.SQD", "not a base");
  dir_.Write("SQUISH/BAD.SQI", "");
  // This configuration produces one example of each kind of problem. The FileLine stands in the
  // List section, so the DescScan section has no template. MaxFiles 99999 is clamped to INT16_MAX,
  // 32767. The two Squish sections lack MailNode, since the MailNode lines belong to the folder
  // section above them.
  const std::string output = Check(
      {
          "AreaDat    {d}NONE.DAT",          // 1
          "DescPool   {d}NOPOOL\\POOL.TXT",  // 2
          "LogFile    {d}NOLOGS\\RUN.LOG",   // 3
          "MaxLevl    NORMAL",               // 4
          "AreaScan   {d}AREAS.LST",         // 5
          "AreaLine   ^N ^P",                // 6
          "MaxDays    7",                    // 7
          "DescScan   {d}NOLIST.LST",        // 8
          "List       {d}NOWHERE\\ALL.TXT",  // 9
          "ListHeader @{d}NOHEAD.INC",       // 10
          "FileLine   ^n ^i",                // 11
          "SortList   FILENAMES",            // 12
          "MaxFiles   99999",                // 13
          "AreaScan   {d}AREAS2.LST",        // 14
          "AreaLine   ^N ^I",                // 15
          "List       {d}ALL.HTML",          // 16
          "CodePage   9999",                 // 17
          "MailScan   {d}FILES\\NOTADIR",    // 18
          "MailNode   2:240",                // 19
          "MailNode   240/1",                // 20
          "MailPasswd 2:240/5.1",            // 21
          "MailPasswd 2:240/5.2 two words",  // 22
          "MailPasswd 240/5 Secret",         // 23
          "MailHelp   {d}NOHELP.TXT",        // 24
          "MailScan   ${d}SQUISH\\BAD",      // 25
          "MailHelp   {d}HELP.TXT",          // 26
          "MailScan   ${d}SQUISH\\NONE",     // 27
          "MailHelp   {d}HELP.TXT",          // 28
      },
      CheckResult::kProblems);
  // 25 reports: two each at the lines of DescScan and the two Squish MailScans, one at each other
  // reported line.
  const std::string d = dir_.path() + "/";
  const std::vector<std::string> expected = {
      At(1) + "AreaDat " + d + "NONE.DAT: the area file cannot be read: No such file or directory",
      At(2) + "DescPool " + d + "NOPOOL\\POOL.TXT: the folder " + d +
          "NOPOOL\\ cannot be written: No such file or directory",
      At(3) + "LogFile " + d +
          "NOLOGS\\RUN.LOG: the log cannot be written: No such file or directory",
      At(4) + "unknown keyword MaxLevl",
      At(7) + "MaxDays means nothing in an AreaScan section; it is read in List sections",
      At(8) + "DescScan " + d +
          "NOLIST.LST: the file list cannot be read: No such file or directory",
      At(8) + "DescScan " + d + "NOLIST.LST: no FileLine template to read it with",
      At(9) + "List " + d + "NOWHERE\\ALL.TXT: the folder " + d +
          "NOWHERE\\ cannot be written: No such file or directory",
      At(10) + "ListHeader @" + d +
          "NOHEAD.INC: the include file cannot be read: No such file or "
          "directory",
      At(12) + "SortList FILENAMES is neither a number nor a known name; 0 would be used",
      At(13) + "MaxFiles 99999 is out of range, 32767 used",
      At(14) + "AreaScan " + d +
          "AREAS2.LST: the area list cannot be read: No such file or directory",
      At(15) + "AreaScan " + d +
          "AREAS2.LST: its AreaLine template has no ^P item, so no line gives "
          "an area",
      At(17) + "CodePage 9999 is not known to the system's iconv; the HTML list " + d +
          "ALL.HTML would be written unconverted",
      At(18) + "MailScan " + d + "FILES\\NOTADIR: the message folder " + d +
          "FILES\\NOTADIR cannot be read: Not a directory",
      At(19) + "MailNode 2:240: not an address zone:net/node or zone:net/node.point",
      At(20) + "MailNode 240/1 has no zone and never matches; write zone:net/node",
      At(21) + "MailPasswd 2:240/5.1: no password after the address",
      At(22) +
          "MailPasswd 2:240/5.2 two words: a password is one word: two (the rest, words, is "
          "ignored)",
      At(23) +
          "MailPasswd 240/5 Secret: 240/5 is not an address zone:net/node or "
          "zone:net/node.point",
      At(24) + "MailHelp " + d +
          "NOHELP.TXT: the help file cannot be read: No such file or directory",
      At(25) + "MailScan $" + d + "SQUISH\\BAD: " + d +
          "SQUISH\\BAD.sqd is not a Squish base: its "
          "header does not check",
      At(25) + "MailScan $" + d + "SQUISH\\BAD: no MailNode, so the robot answers no request here",
      At(27) + "MailScan $" + d + "SQUISH\\NONE: the Squish file " + d +
          "SQUISH\\NONE.sqd cannot be read: No such file or directory",
      At(27) + "MailScan $" + d +
          "SQUISH\\NONE: no MailNode, so the robot answers no request here",
      dir_.Path("Tessaron.Cfg") + ": 25 problems found",
  };
  std::string joined;
  // Every report, and the count line, ends in a newline.
  for (const std::string& line : expected) joined += line + "\n";
  EXPECT_EQ(output, joined);
}

// What the system says when a folder or file belongs to another user.
TEST_F(RunCheckTest, ForbiddenPlacesAreReportedWithTheSystemsReason) {
  DeniedFileSystem files;
  // FILES/TWO/ comes from the area list through dir_.Path, so it ends in '/'. The other endings
  // come from configuration lines written with backslashes. Only area ONE's output folder is
  // refused, and the five denials give five problems.
  files.denied = {"FILES/TWO/", "OUT\\ONE\\", "POOL\\", "HEAD.INC", "NETMAIL"};
  const std::string output = Check(kSound, CheckResult::kProblems, &files);
  const std::string d = dir_.path() + "/";
  // The area TWO problem is placed at the AreaScan line that names the area list.
  EXPECT_EQ(output, At(2) + "DescPool " + d + "POOL\\POOL.TXT: the folder " + d +
                        "POOL\\ cannot be written: Permission denied\n" + At(4) +
                        "area TWO: the download folder " + d +
                        "FILES/TWO/ cannot be read: Permission denied\n" + At(8) + "List " + d +
                        "OUT\\^N\\FILES.TXT: the folder " + d +
                        "OUT\\ONE\\ cannot be written: Permission denied\n" + At(9) +
                        "ListHeader @" + d +
                        "HEAD.INC: the include file cannot be read: "
                        "Permission denied\n" +
                        At(13) + "MailScan " + d + "NETMAIL: the message folder " + d +
                        "NETMAIL cannot be read: Permission denied\n" + dir_.Path("Tessaron.Cfg") +
                        ": 5 problems found\n");
  // The caller's file system must also record no attempts, since Check inspects only its own.
  EXPECT_TRUE(files.attempts().empty());
}

TEST_F(RunCheckTest, AConfigurationThatCannotBeReadIsNotChecked) {
  ForbiddingFileSystem files;
  SystemClock clock;
  SystemCommandProcessor commands;
  testing::internal::CaptureStdout();
  // A configuration that cannot be opened gives kNotRead and only the reader's "Unable to open"
  // line, with no count line.
  EXPECT_EQ(RunCheck(dir_.Path("NONE.CFG"), Platform{files, clock, commands}),
            CheckResult::kNotRead);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Unable to open " + dir_.Path("NONE.CFG") + "\n");

  std::vector<std::string> many = {"AreaDat {d}AREA.DAT"};
  // One global and 128 List records. BuildSections reports "more than capacity - 1", so 127 means
  // a capacity of 128. The 129th record fails when it is pushed after the loop, at the last
  // section's line, 129.
  for (int i = 1; i <= 128; ++i) many.push_back("List {d}L" + std::to_string(i) + ".TXT");
  const std::string output = Check(many, CheckResult::kNotRead);
  EXPECT_EQ(output, At(129) + "more than 127 sections\n");
}

}  // namespace
}  // namespace tessaron
