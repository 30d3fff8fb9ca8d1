// End-to-end: CHECK over the example board and over broken copies of it, one
// problem each, reported at the configuration line that names it; and nothing
// of the board changed, not a byte, not a time, not a new file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

namespace fs = std::filesystem;
using testing_support::RunTessaronIn;
using testing_support::TempDir;

// The banner that each expected output begins with.
constexpr const char* kBanner = "Tessaron 2.6a\nReleased 16 Dec 2026 by the Tessaron developers\n";

// Every file and folder below `root`: its kind, size, times and content.
std::map<std::string, std::string> Snapshot(const TempDir& root) {
  // Keyed by relative path, so comparing two snapshots catches any entry that was added, removed
  // or changed.
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
    struct stat st;
    // lstat does not follow symbolic links. An entry that vanishes between listing and stat is
    // simply left out.
    if (lstat(entry.path().c_str(), &st) != 0) continue;
    const std::string relative = fs::relative(entry.path(), root.path()).string();
    // Folders are recorded too, with their modification times. A file that a run creates and then
    // deletes still changes its folder's time, so it still shows up as a difference.
    std::string facts = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec);
    // Only regular files carry content; a folder's facts stop at mode, size and time.
    if (entry.is_regular_file()) facts += " " + root.Read(relative);
    tree[relative] = facts;
  }
  return tree;
}

// The example board, copied.
void CopyBoard(const TempDir& board) {
  // Each test works on its own copy, so breaking one board never touches the example or any other
  // case.
  fs::copy(fs::path(TESSARON_SOURCE_DIR) / "examples" / "board", board.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Replaces the whole line `number` of the board's configuration.
void SetLine(const TempDir& board, unsigned number, const std::string& text) {
  // Counts lines from 1: for number 33, the loop skips past 32 newlines. The replaced span runs up
  // to, but not including, the next '\n'.
  std::string config = board.Read("Tessaron.Cfg");
  size_t start = 0;
  for (unsigned line = 1; line < number; ++line) start = config.find('\n', start) + 1;
  const size_t end = config.find('\n', start);
  config.replace(start, end - start, text);
  board.Write("Tessaron.Cfg", config);
}

// One way to break the board: what names the case in failure messages, breakIt changes the fresh
// copy, and problems lists the expected report lines in order.
struct BrokenBoard {
  const char* what;
  std::function<void(const TempDir&)> breakIt;
  std::vector<std::string> problems;  // the lines between the banner and the count
};

// Each line number refers to the example board's Tessaron.Cfg. A problem found in something that a
// line names, such as a file, folder or area, is reported at that naming line.
const BrokenBoard kBroken[] = {
    {"a misspelled keyword",
     [](const TempDir& b) { SetLine(b, 33, "MaxLevl    NORMAL"); },
     {"Tessaron.Cfg:33: unknown keyword MaxLevl"}},
    {"a number that is no number",
     [](const TempDir& b) { SetLine(b, 34, "SortList   AREAFILNAME"); },
     {"Tessaron.Cfg:34: SortList AREAFILNAME is neither a number nor a known name; 0 would be "
      "used"}},
    {"a keyword in a section that never reads it",
     [](const TempDir& b) { SetLine(b, 33, "AreaDat    BBS\\FAREA.DAT"); },
     {"Tessaron.Cfg:33: AreaDat means nothing in a List section; it is read in the global "
      "section only, above the first section keyword"}},
    {"the area file missing",
     [](const TempDir& b) { fs::remove(b.Path("BBS/FAREA.DAT")); },
     {"Tessaron.Cfg:6: AreaDat BBS\\FAREA.DAT: the area file cannot be read: No such file or "
      "directory"}},
    {"an area list missing",
     [](const TempDir& b) { fs::remove(b.Path("BBS/AREAS.LST")); },
     {"Tessaron.Cfg:17: AreaScan BBS\\AREAS.LST: the area list cannot be read: No such file or "
      "directory"}},
    {"a foreign file list missing",
     [](const TempDir& b) { fs::remove(b.Path("BBS/OTHERBBS.LST")); },
     {"Tessaron.Cfg:22: DescScan BBS\\OTHERBBS.LST: the file list cannot be read: No such file "
      "or directory"}},
    {"an include file missing",
     [](const TempDir& b) { fs::remove(b.Path("BBS/HEADER.TXT")); },
     {"Tessaron.Cfg:35: ListHeader @BBS\\HEADER.TXT: the include file cannot be read: No such "
      "file or directory"}},
    {"a download folder missing",
     [](const TempDir& b) { fs::remove_all(b.Path("BBS/FILES/GAMES")); },
     // DiskRedir replaces only the prefix: the rest keeps its backslashes.
     {"Tessaron.Cfg:6: area Games: the download folder BBS/FILES\\GAMES\\ cannot be read: No "
      "such file or directory"}},
    {"a list's folder missing",
     [](const TempDir& b) { SetLine(b, 32, "List       NOWHERE\\ALLFILES.TXT"); },
     {"Tessaron.Cfg:32: List NOWHERE\\ALLFILES.TXT: the folder NOWHERE\\ cannot be written: No "
      "such file or directory"}},
    {"the pool's folder not a folder",
     [](const TempDir& b) { SetLine(b, 8, "DescPool   BBS\\TESSARON.USE\\POOL.TXT"); },
     {"Tessaron.Cfg:8: DescPool BBS\\TESSARON.USE\\POOL.TXT: the folder BBS\\TESSARON.USE\\ "
      "cannot be written: Not a directory"}},
    {"a message base missing",
     [](const TempDir& b) { fs::remove(b.Path("SQUISH/NETMAIL.SQI")); },
     {"Tessaron.Cfg:166: MailScan $SQUISH\\NETMAIL: the Squish file SQUISH\\NETMAIL.sqi cannot be "
      "read: No such file or directory"}},
    {"a message base not of its type",
     [](const TempDir& b) { b.Write("SQUISH/NETMAIL.SQD", "no Squish base"); },
     {"Tessaron.Cfg:166: MailScan $SQUISH\\NETMAIL: SQUISH\\NETMAIL.sqd is not a Squish base: "
      "its header does not check"}},
    {"a JAM base without its lastread file",
     [](const TempDir& b) { fs::remove(b.Path("JAM/NETMAIL.JLR")); },
     {"Tessaron.Cfg:175: MailScan !JAM\\NETMAIL: the JAM file JAM\\NETMAIL.jlr cannot be read: "
      "No such file or directory"}},
    {"a JAM base missing",
     [](const TempDir& b) { fs::remove_all(b.Path("JAM")); },
     {"Tessaron.Cfg:175: MailScan !JAM\\NETMAIL: the JAM file JAM\\NETMAIL.jhr cannot be read: "
      "No such file or directory"}},
    {"a JAM base not of its type",
     [](const TempDir& b) { b.Write("JAM/NETMAIL.JHR", "no JAM base"); },
     {"Tessaron.Cfg:175: MailScan !JAM\\NETMAIL: JAM\\NETMAIL.jhr is not a JAM base: its header "
      "does not check"}},
    {"a folder of messages that is a file",
     [](const TempDir& b) {
       // The path still exists but as an empty file, so the folder check fails with "Not a
       // directory" rather than "No such file".
       fs::remove_all(b.Path("NETMAIL"));
       b.Write("NETMAIL", "");
     },
     {"Tessaron.Cfg:156: MailScan NETMAIL: the message folder NETMAIL cannot be read: Not a "
      "directory"}},
    {"robot addresses and a password malformed",
     [](const TempDir& b) {
       // Three lines broken at once give three reports in line order, and the count line then
       // reads "3 problems found".
       SetLine(b, 158, "MailNode   2:240");
       SetLine(b, 159, "MailPasswd 2:240/5.1");
       SetLine(b, 168, "MailNode   240/1");
     },
     {"Tessaron.Cfg:158: MailNode 2:240: not an address zone:net/node or zone:net/node.point",
      "Tessaron.Cfg:159: MailPasswd 2:240/5.1: no password after the address",
      "Tessaron.Cfg:168: MailNode 240/1 has no zone and never matches; write zone:net/node"}},
    {"two areas of one name",
     [](const TempDir& b) {
       b.Write("BBS/AREAS.LST",
               b.Read("BBS/AREAS.LST") + "FileArea Games D:\\BBS\\GAMES2\\ More\r\n");
     },
     {"Tessaron.Cfg:17: area Games: an area of this name came first (line 6), so this one is "
      "ignored"}},
};

TEST(CheckTest, TheExampleBoardPassesAndNothingIsWritten) {
  TempDir board;
  CopyBoard(board);
  // Taken after the copy; the run must leave every entry's bytes, mode and times as they were.
  const auto before = Snapshot(board);
  const auto run = RunTessaronIn(board.path(), {"CHECK"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Code 0 and a single summary line when nothing is wrong.
  EXPECT_EQ(run.output, std::string(kBanner) + "Tessaron.Cfg: no problems found\n");
  EXPECT_EQ(Snapshot(board), before);
}

TEST(CheckTest, EachProblemIsReportedAtItsLineAndNothingIsWritten) {
  // Each case starts from a fresh copy, and its snapshot is taken after breaking it, so only the
  // run's own effect is compared.
  for (const BrokenBoard& c : kBroken) {
    SCOPED_TRACE(c.what);
    TempDir board;
    CopyBoard(board);
    c.breakIt(board);
    const auto before = Snapshot(board);
    // The word in any letter case, with the configuration named by -c.
    const auto run = RunTessaronIn(board.path(), {"check", "-c", "Tessaron.Cfg", "-x5"});
    // Code 4 means problems were found, whatever their number.
    EXPECT_EQ(run.exitCode, 4);
    std::string expected = kBanner;
    for (const std::string& line : c.problems) expected += line + "\n";
    // The count line agrees with the case: one problem gives "1 problem found", three give "3
    // problems found".
    expected += "Tessaron.Cfg: " + std::to_string(c.problems.size()) + " problem" +
                (c.problems.size() == 1 ? "" : "s") + " found\n";
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(Snapshot(board), before);
  }
}

TEST(CheckTest, AConfigurationThatCannotBeReadGivesCodeThree) {
  TempDir board;
  // No Tessaron.Cfg exists yet, so -c names a file that cannot be opened, giving code 3.
  auto run = RunTessaronIn(board.path(), {"CHECK", "-c", "NONE.CFG"});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.output, std::string(kBanner) + "Unable to open NONE.CFG\n");

  std::string config;
  // Each List line opens a section. The 128th line makes one more than the allowed 127 and is
  // reported at its own line.
  for (int i = 1; i <= 128; ++i) config += "List L" + std::to_string(i) + ".TXT\r\n";
  board.Write("Tessaron.Cfg", config);
  const auto before = Snapshot(board);
  // LIST after CHECK is not carried out; the unchanged snapshot shows that no list was written.
  run = RunTessaronIn(board.path(), {"CHECK", "LIST"});  // CHECK runs alone
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.output, std::string(kBanner) + "Tessaron.Cfg:128: more than 127 sections\n");
  EXPECT_EQ(Snapshot(board), before);
}

}  // namespace
}  // namespace tessaron
