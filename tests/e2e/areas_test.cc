// End-to-end: the area phase of a LIST run over a small board.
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
using testing_support::LogMessages;
using testing_support::PutText;
using testing_support::RunTessaronIn;
using testing_support::TempDir;

// The two banner lines that every run prints first; each test expects the output to start with
// them.
constexpr const char* kBanner = "Tessaron 2.6a\nReleased 16 Dec 2026 by the Tessaron developers\n";

// The log's lines from the first area line up to "%u fileareas found".
std::vector<std::string> AreaLines(const std::vector<std::string>& log) {
  // Collects from the third log message on. The second test shows that the log's first two
  // messages are a blank line and the configuration-reading line, so index 2 is the first area
  // line.
  std::vector<std::string> lines;
  for (size_t i = 2; i < log.size(); ++i) {
    lines.push_back(log[i]);
    // The count line is pushed before the break, so it ends the result. If the count line is
    // missing, the rest of the log is returned instead.
    if (log[i].ends_with("fileareas found")) break;
  }
  return lines;
}

TEST(AreasEndToEndTest, CollectsAreasFromTheAreaFileAndAnAreaList) {
  TempDir board;
  // GAMES is built apart so that PutText can write a catalog name into its record at offset 638.
  // The log then shows GAMES.BBS as GAMES's catalog, while UTILS falls back to files.bbs.
  std::string games = AreaFileRecord("GAMES", "D:\\BBS\\GAMES\\", 1000);
  PutText(games, 638, "D:\\BBS\\GAMES\\GAMES.BBS");
  // NETMAIL, with a blank path, is logged as a skipped message area. CUT is cut to its first 600
  // bytes and leaves no line in the log, so a partial last record yields no area.
  board.Write("AREA.DAT", AreaFileRecord("UTILS", "D:\\BBS\\UTILS", 1000) +
                              AreaFileRecord("NETMAIL", " ", 1000) + games +
                              AreaFileRecord("CUT", "D:\\BBS\\CUT", 1000).substr(0, 600));
  // "utils" matches UTILS in another letter case. The log shows it read in full and then dropped
  // as a duplicate. The empty line logs nothing. SHORT lacks the info item that AreaLine asks for,
  // so it gets no catalog and is not counted.
  board.Write("areas.lst", CrLf({"UPLOADS board/up (New uploads)", "utils board/other Dup name", "",
                                 "SHORT board/short"}));
  board.Write("Tessaron.Cfg", CrLf({"AreaDat AREA.DAT", "DiskRedir D:\\BBS\\ board/",
                                    "AreaScan areas.lst", "AreaLine ^N ^P ^I"}));
  board.Write("board/UTILS/FILES.BBS", CrLf({"TOOL.ZIP  A tool"}));
  board.Write("board/UTILS/TOOL.ZIP", "zip");

  const auto run = RunTessaronIn(board.path(), {"LIST", "-x5"});

  // The area lines are checked in the log. Only the start of the console output is checked: both
  // sources named in order, then a blank line.
  EXPECT_TRUE(run.output.starts_with(std::string(kBanner) + "Collecting areas from AREA.DAT\n"
                                                            "Collecting areas from areas.lst\n\n"))
      << run.output;
  // Three areas are counted: UTILS and GAMES from AREA.DAT, and UPLOADS from the list.
  EXPECT_EQ(AreaLines(LogMessages(board.Read("TESSARON.LOG"))),
            (std::vector<std::string>{
                "Collecting areas from AREA.DAT",
                "Filearea UTILS in D:\\BBS\\UTILS",
                "File catalog is board/UTILS\\files.bbs",
                "Msgarea NETMAIL skipped",
                "Filearea GAMES in D:\\BBS\\GAMES\\",
                "File catalog is board/GAMES\\GAMES.BBS",
                "Collecting areas from areas.lst",
                "Item UPLOADS is area name",
                "Item board/up is area path",
                "Item New uploads is area info",
                "File catalog is board/up/files.bbs",
                "Item utils is area name",
                "Item board/other is area path",
                "Item Dup name is area info",
                "File catalog is board/other/files.bbs",
                "Duplicate area name utils ignored",
                "Item SHORT is area name",
                "Item board/short is area path",
                "3 fileareas found",
            }));
}

TEST(AreasEndToEndTest, EndsWithCode2WhenNoAreaIsFound) {
  TempDir board;
  // The only record is a message area, and the area list is missing, so no file area exists at
  // all.
  board.Write("AREA.DAT", AreaFileRecord("NETMAIL", "", 838));
  board.Write("Tessaron.Cfg", CrLf({"AreaDat AREA.DAT", "AreaScan MISSING.LST", "AreaLine ^P"}));

  const auto run = RunTessaronIn(board.path(), {"LIST", "-x5"});

  // Code 2 marks a run that ends with zero file areas.
  EXPECT_EQ(run.exitCode, 2);
  // The failure text follows the source name with no newline between them, so both share one line
  // of output.
  EXPECT_EQ(run.output, std::string(kBanner) +
                            "Collecting areas from AREA.DAT\n"
                            "Collecting areas from MISSING.LSTFailed to open MISSING.LST for "
                            "reading, skipped!\n\n\n");
  std::vector<std::string> log = LogMessages(board.Read("TESSARON.LOG"));
  ASSERT_FALSE(log.empty());
  // The elapsed time depends on when the second turns; only its form is fixed.
  EXPECT_TRUE(log.back().starts_with("Tessaron ended after 0 min. ")) << log.back();
  log.pop_back();
  EXPECT_EQ(log, (std::vector<std::string>{
                     " ",
                     "Tessaron 2.6 reading Tessaron.Cfg",
                     "Collecting areas from AREA.DAT",
                     "Msgarea NETMAIL skipped",
                     "Failed to open MISSING.LST ",
                     "Tessaron.Cfg:2: AreaScan: No such file or directory",
                     "0 fileareas found",
                 }));
}

}  // namespace
}  // namespace tessaron
