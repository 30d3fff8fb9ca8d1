// End-to-end: the file collection of a LIST run over a small board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/area_file_bytes.h"
#include "support/log_lines.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::AreaFileRecord;
using testing_support::CrLf;
using testing_support::DaysAgo;
using testing_support::LogMessages;
using testing_support::RunTessaronIn;
using testing_support::TempDir;

// The log's lines after "%u fileareas found" up to "%u files found".
std::vector<std::string> FileLines(const std::vector<std::string>& log) {
  // The "fileareas found" line is seen before the flag is set, so it is left out. The "files
  // found" line is pushed before the break, so it is kept.
  std::vector<std::string> lines;
  bool inFiles = false;
  for (const std::string& line : log) {
    if (inFiles) lines.push_back(line);
    if (line.ends_with("fileareas found")) inFiles = true;
    if (line.ends_with(" files found")) break;
  }
  return lines;
}

void WriteBoard(const TempDir& board) {
  // UTILS ends in a backslash and has a catalog and files. GAMES has files but no catalog. GONE
  // has no folder, so each branch of collection is exercised.
  board.Write("AREA.DAT", AreaFileRecord("UTILS", "D:\\BBS\\UTILS\\") +
                              AreaFileRecord("GAMES", "D:\\BBS\\GAMES") +
                              AreaFileRecord("GONE", "D:\\BBS\\GONE\\"));
  // IgnoreFile TMP leads to TMP0001.ZIP being ignored. SkipDesc New: strips that leading text from
  // NEW.ZIP's pool description.
  board.Write("Tessaron.Cfg", CrLf({"AreaDat AREA.DAT", "DiskRedir D:\\BBS\\ board/",
                                    "DescPool POOL.DAT", "IgnoreFile TMP", "SkipDesc New:"}));
  // Pool entries are a name, a tab and a description, each followed by a line that begins with a
  // tab. TOOL.ZIP's entry is the last one and has no such line.
  board.Write("POOL.DAT", CrLf({"NEW.ZIP\tNew: fresh from the pool", "\t01.12.26 2:240/1",
                                "README.TXT\tRead me first", "\t01.12.26 2:240/1",
                                "TOOL.ZIP\tPool text for the tool"}));
  // The lowercase readme.txt still finds README.TXT and is logged under the catalog's spelling.
  // The line that starts with a space is skipped. GONE.ZIP and LONGERNAME.ZIP have no file and are
  // logged as not available.
  board.Write("board/UTILS/FILES.BBS",
              CrLf({"TOOL.ZIP /b [4]", " continuation of the tool's text", "readme.txt",
                    "GONE.ZIP A file that is missing", "LONGERNAME.ZIP Thirteen and more"}));
  // The 1500-byte size is checked in the log as "Found TOOL.ZIP, 1500 bytes".
  board.WriteWithTime("board/UTILS/TOOL.ZIP", std::string(1500, 't'), DaysAgo(10));
  board.WriteWithTime("board/UTILS/README.TXT", "read me", DaysAgo(400));
  // NEW.ZIP has no catalog line, so it is collected as uncataloged and gets its text from the
  // pool.
  board.WriteWithTime("board/UTILS/NEW.ZIP", "new", DaysAgo(0, 60));
  board.WriteWithTime("board/UTILS/TMP0001.ZIP", "tmp", DaysAgo(1));
  board.WriteWithTime("board/GAMES/GAME.ZIP", "game", DaysAgo(5));
}

TEST(CollectEndToEndTest, CollectsCatalogedUncatalogedAndMissingFilesWithThePool) {
  TempDir board;
  WriteBoard(board);

  const auto run = RunTessaronIn(board.path(), {"LIST", "-x5", "-p"});

  // Missing catalogs and folders are logged but do not change the exit code.
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("\nCollecting files..\n"), std::string::npos) << run.output;
  // 6 files are found: TOOL, readme, GONE, LONGERNAME and NEW from UTILS, plus GAME from GAMES.
  // Files that are listed but missing count; the ignored FILES.BBS and TMP0001.ZIP do not. The
  // descriptions carry trailing padding, which is part of the expected text.
  EXPECT_EQ(FileLines(LogMessages(board.Read("TESSARON.LOG"))),
            (std::vector<std::string>{
                "board/UTILS\\ contains 5 files",
                "Reading board/UTILS\\files.bbs",
                "Found TOOL.ZIP, 1500 bytes",
                "Raw description /b [4]                        ",
                "No size limit on this file",
                "Download counter = 4",
                "Final description is empty",
                "Found description for TOOL.ZIP in pool",
                "Raw description Pool text for the tool        ",
                "Final description Pool text for the tool        ",
                "Skipped line beginning with char x20",
                "Found readme.txt, 7 bytes",
                "Found description for readme.txt in pool",
                "Raw description Read me first                 ",
                "Final description Read me first                 ",
                "File GONE.ZIP is not available",
                "Raw description A file that is missing        ",
                "Final description A file that is missing        ",
                "File LONGERNAME.ZIP is not available",
                "Raw description Thirteen and more             ",
                "Final description Thirteen and more             ",
                "Ignoring file FILES.BBS",
                "File NEW.ZIP was not cataloged",
                "Found description for NEW.ZIP in pool",
                "Raw description New: fresh from the pool      ",
                "Skipping partial description New:",
                "Final description fresh from the pool           ",
                "Ignoring file TMP0001.ZIP",
                "board/GAMES\\ contains 1 files",
                "Failed to read board/GAMES\\files.bbs",
                "Tessaron.Cfg:1: catalog of area GAMES: No such file or directory",
                "File GAME.ZIP was not cataloged",
                "Failed to scan board/GONE\\",
                "Tessaron.Cfg:1: download folder of area GONE: No such file or directory",
                "6 files found",
            }));
}

TEST(CollectEndToEndTest, WithoutThePoolSwitchNoDescriptionComesFromThePool) {
  TempDir board;
  WriteBoard(board);

  // Without -p, and at -x4, the per-file description lines are absent.
  const auto run = RunTessaronIn(board.path(), {"LIST", "-x4"});

  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The count stays 6, so the pool switch changes descriptions, not which files are found.
  EXPECT_EQ(FileLines(LogMessages(board.Read("TESSARON.LOG"))),
            (std::vector<std::string>{
                "board/UTILS\\ contains 5 files",
                "Reading board/UTILS\\files.bbs",
                "File NEW.ZIP was not cataloged",
                "board/GAMES\\ contains 1 files",
                "Failed to read board/GAMES\\files.bbs",
                "Tessaron.Cfg:1: catalog of area GAMES: No such file or directory",
                "File GAME.ZIP was not cataloged",
                "Failed to scan board/GONE\\",
                "Tessaron.Cfg:1: download folder of area GONE: No such file or directory",
                "6 files found",
            }));
}

TEST(CollectEndToEndTest, EndsWithCode1WhenNoFileIsFound) {
  TempDir board;
  board.Write("AREA.DAT", AreaFileRecord("EMPTY", "D:\\BBS\\EMPTY\\"));
  board.Write("Tessaron.Cfg", CrLf({"AreaDat AREA.DAT", "DiskRedir D:\\BBS\\ board/"}));
  // The catalog holds only a line with no file in it, and the folder has nothing to find.
  board.Write("board/EMPTY/files.bbs", CrLf({"--- Nothing here yet ---"}));

  const auto run = RunTessaronIn(board.path(), {"LIST", "-x3"});

  // Code 1 marks a run that found areas but no files.
  EXPECT_EQ(run.exitCode, 1) << run.output;
  // This -x3 run prints "Collecting files." with a single dot, where the -x5 run above printed
  // two.
  EXPECT_NE(run.output.find("\nCollecting files.\n"), std::string::npos) << run.output;
  EXPECT_EQ(FileLines(LogMessages(board.Read("TESSARON.LOG"))),
            (std::vector<std::string>{"0 files found"}));
}

}  // namespace
}  // namespace tessaron
