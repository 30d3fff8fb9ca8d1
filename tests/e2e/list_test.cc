// End-to-end: LIST runs of the real program over a small board, compared as
// whole list files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "support/log_lines.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::CrLf;
using testing_support::DaysAgo;
using testing_support::LogMessages;
using testing_support::RunSettings;
using testing_support::RunTessaronIn;
using testing_support::TempDir;

// Builds a time_t from a date and clock time read as UTC, whatever the process time zone: tm_mon
// counts from zero and tm_year from 1900, so Utc(1, 5, 2024, 10, 0) sets tm_mon 4 and tm_year 124.
std::time_t Utc(int day, int month, int year, int hour, int minute) {
  std::tm t{};
  t.tm_mday = day;
  t.tm_mon = month - 1;
  t.tm_year = year - 1900;
  t.tm_hour = hour;
  t.tm_min = minute;
  return timegm(&t);
}

// The default date format of list templates (the suite runs with TZ=UTC).
std::string ListDate(std::time_t when) {
  // Splits the time in UTC, as the suite runs, and keeps the year's last two digits: 15 January
  // 2025 has tm_year 125, and 125 % 100 gives "15.01.25".
  std::tm t{};
  gmtime_r(&when, &t);
  char text[64];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d", t.tm_mday, t.tm_mon + 1, t.tm_year % 100);
  return text;
}

// Two areas from an area list; one catalog line names a file that is not on
// disk, one file is on disk without a catalog line; two files are new.
class ListBoard : public ::testing::Test {
 protected:
  TempDir board;
  // These two times are relative to now, so the expected lists build their date text with
  // ListDate; they are also the only files the new-files list, with MaxWrtDays 30, expects.
  const std::time_t doomTime = DaysAgo(1);
  const std::time_t newToolTime = DaysAgo(2);

  // UTILS has a catalog line for MISSING.ZIP with no file, and NEWTOOL.ARJ on disk with no catalog
  // line, which gets the LazySysop text; EDITOR.ZIP and EDITOR.ARJ in different areas are the pair
  // the duplicates list expects.
  void SetUp() override {
    board.Write("AREAS.LST", CrLf({"UTILS utils/ Tools and utilities", "GAMES games/ Games to play"}));
    board.Write("utils/files.bbs",
                CrLf({"ARCHIVE.ZIP /b [12] A fine archiver for every sysop who wants to pack many "
                      "files into small archives quickly",
                      "EDITOR.ZIP  Text editor", "MISSING.ZIP Not on disk"}));
    // Sizes feed the KB columns: the expected list shows 1536 bytes as 2k and 100 as 1k; UTILS
    // totals 1536 + 100 + 3000 = 4636 bytes, shown as 5 KB, and all five files total 6694 bytes,
    // shown as 6 KB.
    board.WriteWithTime("utils/ARCHIVE.ZIP", std::string(1536, 'a'), Utc(1, 5, 2024, 10, 0));
    board.WriteWithTime("utils/EDITOR.ZIP", std::string(100, 'e'), Utc(15, 1, 2025, 8, 30));
    board.WriteWithTime("utils/NEWTOOL.ARJ", std::string(3000, 'n'), newToolTime);
    board.Write("games/files.bbs",
                CrLf({"DOOM.ZIP Shareware Doom & more: episode 1", "EDITOR.ARJ Level editor"}));
    board.WriteWithTime("games/DOOM.ZIP", std::string(2048, 'd'), doomTime);
    board.WriteWithTime("games/EDITOR.ARJ", std::string(10, 'l'), Utc(3, 3, 2023, 12, 0));
  }

  // Writes the global section first, then the given list sections in order, each line ending in
  // CRLF; tests call it before Run, after any extra files it refers to are in place or not, since
  // only Run reads them.
  void Configure(std::initializer_list<std::string_view> lists) {
    std::vector<std::string_view> lines = {"LogFile tessaron.log", "LazySysop No description yet",
                                           "AreaScan AREAS.LST", "AreaLine ^N ^P ^I"};
    lines.insert(lines.end(), lists.begin(), lists.end());
    std::string text;
    for (std::string_view line : lines) text += std::string(line) + "\r\n";
    board.Write("Tessaron.Cfg", text);
  }

  testing_support::RunResult Run() {
    RunSettings settings;
    settings.environment = {"COMSPEC"};  // commands run through /bin/sh
    return RunTessaronIn(board.path(), {"LIST", "-x5"}, settings);
  }
};

// The wrapped description's later lines are indented 32 blanks, the column where %w starts (23 for
// name and size, 8 for the date, one blank); the empty AreaHeader yields the blank line before
// each area, and the @ line inside header.inc stays literal rather than being included.
TEST_F(ListBoard, AllFilesWithWrappedDescriptionsIncludeAndCommand) {
  Configure({"List ALLFILES.TXT", "SortList AREAFILENAME", "ListHeader @header.inc",
             "ListHeader ====", "AreaHeader", "AreaHeader Area ^N: ^I", "AreaHeader ----",
             "FileLine %n            %s    _k %d       %w", "AreaFooter ----",
             "AreaFooter ^U files, ^T KB", "ListFooter ====",
             "ListFooter %c   files, ^S KB in ^C areas",
             "ListFooter !printf 'Checked by command\\r\\n' >> ALLFILES.TXT", "ListFooter End"});
  board.Write("header.inc", CrLf({"All files of the board (^c files)", "@not an include"}));

  const auto run = Run();
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("\nALLFILES.TXT\n"), std::string::npos) << run.output;
  const std::string indent(32, ' ');
  // The command line runs when the footer reaches it, so its appended text lands between the
  // footer line before it and "End".
  EXPECT_EQ(board.Read("ALLFILES.TXT"),
            CrLf({"All files of the board (5 files)", "@not an include", "====", "",
                  "Area GAMES: Games to play", "----",
                  "DOOM.ZIP            2k " + ListDate(doomTime) + " Shareware Doom & more: episode 1",
                  "EDITOR.ARJ          1k 03.03.23 Level editor", "----", "2 files, 2 KB", "",
                  "Area UTILS: Tools and utilities", "----",
                  "ARCHIVE.ZIP         2k 01.05.24 /b [12] A fine archiver for every sysop who    ",
                  indent + "wants to pack many files into small archives   ",
                  indent + "quickly",
                  "EDITOR.ZIP          1k 15.01.25 Text editor",
                  "NEWTOOL.ARJ         3k " + ListDate(newToolTime) + " No description yet", "----",
                  "3 files, 5 KB", "====", "   5 files, 6 KB in 2 areas", "Checked by command",
                  "End"}));
  const std::vector<std::string> log = LogMessages(board.Read("tessaron.log"));
  const auto has = [&log](const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
  };
  EXPECT_TRUE(has("Creating list ALLFILES.TXT"));
  EXPECT_TRUE(has("Filter with privileg 11 and date 0.0.80"));
  // MISSING.ZIP has size 0 and is left out, which is why the header and totals count five files,
  // not six.
  EXPECT_TRUE(has("Size 0 of MISSING.ZIP too small"));
  EXPECT_TRUE(has("List with 5 files with 6694 bytes in 2 areas"));
}

// ^N in the list name writes one file per area, each with its own header and only that area's
// files; NEWFILES.TXT lists DOOM.ZIP (1 day old) before NEWTOOL.ARJ (2 days), newest first, and
// DUPES.TXT holds only the two EDITOR files.
TEST_F(ListBoard, OneListPerAreaNewFilesAndDuplicates) {
  Configure({"List ^N.LST", "SortList AREA", "ListHeader Files of the board",
             "AreaHeader Files in ^N (^I)", "FileLine ^n ^i", "AreaFooter ^U files",
             "List NEWFILES.TXT", "MaxWrtDays 30", "SortList FILEDATE", "ListHeader New files",
             "FileLine %n            ^d ^N", "List DUPES.TXT", "SortList DUPEFILENAME",
             "FileLine ^n in ^N"});
  const auto run = Run();
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(board.Read("UTILS.LST"),
            CrLf({"Files of the board", "Files in UTILS (Tools and utilities)",
                  "ARCHIVE.ZIP /b [12] A fine archiver for every sysop who wants to pack many "
                  "files into small archives quickly",
                  "EDITOR.ZIP Text editor", "NEWTOOL.ARJ No description yet", "3 files"}));
  EXPECT_EQ(board.Read("GAMES.LST"),
            CrLf({"Files of the board", "Files in GAMES (Games to play)",
                  "DOOM.ZIP Shareware Doom & more: episode 1", "EDITOR.ARJ Level editor",
                  "2 files"}));
  EXPECT_EQ(board.Read("NEWFILES.TXT"),
            CrLf({"New files", "DOOM.ZIP      " + ListDate(doomTime) + " GAMES",
                  "NEWTOOL.ARJ   " + ListDate(newToolTime) + " UTILS"}));
  EXPECT_EQ(board.Read("DUPES.TXT"), CrLf({"EDITOR.ARJ in GAMES", "EDITOR.ZIP in UTILS"}));
}

TEST_F(ListBoard, IpfListAndAppendedList) {
  Configure({"List files.ipf", "SortList AREAFILENAME", "ListHeader :userdoc.",
             "ListHeader :h1.Files of the board", "AreaHeader :h2.^N (^I)",
             "FileLine :p.^n ^w", "ListFooter :euserdoc.", "List +HISTORY.TXT",
             "SortList FILENAME", "ListHeader Run with ^c files", "FileLine ^n"});
  // The + before HISTORY.TXT appends to this existing file, so "Earlier run" must still open it
  // after the run.
  board.Write("HISTORY.TXT", CrLf({"Earlier run"}));
  const auto run = Run();
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("\nfiles.ipf\n*"), std::string::npos) << run.output;
  // In the IPF list, & becomes "&amp." and : becomes "&colon.", and the wrapped description
  // continues on a line without indent, the first piece padded to the wrap width.
  EXPECT_EQ(board.Read("files.ipf"),
            CrLf({":userdoc.", ":h1.Files of the board", ":h2.GAMES (Games to play)",
                  ":p.DOOM.ZIP Shareware Doom &amp. more&colon. episode 1",
                  ":p.EDITOR.ARJ Level editor", ":h2.UTILS (Tools and utilities)",
                  ":p.ARCHIVE.ZIP /b [12] A fine archiver for every sysop who wants to pack many "
                  "files into      ",
                  "small archives quickly", ":p.EDITOR.ZIP Text editor",
                  ":p.NEWTOOL.ARJ No description yet", ":euserdoc."}));
  EXPECT_EQ(board.Read("HISTORY.TXT"),
            CrLf({"Earlier run", "Run with 5 files", "ARCHIVE.ZIP", "DOOM.ZIP", "EDITOR.ARJ",
                  "EDITOR.ZIP", "NEWTOOL.ARJ"}));
}

// A name ending in .HTML or .HTM in any case makes a web page: inserted texts
// escaped, everything (template text, values, include lines) converted from
// the code page to UTF-8. A code page iconv does not know leaves the page
// unconverted and says so.
TEST_F(ListBoard, HtmlListsAreEscapedAndConvertedToUtf8) {
  // The catalog and include hold non-ASCII code-page bytes; each list below picks how they come
  // out, and AreaMask GAMES keeps every list to the GAMES area.
  board.Write("games/files.bbs",
              CrLf({"DOOM.ZIP Doom & more: <episode 1> f\x81r \"alle\" \xC9\xCD\xBB",
                    "EDITOR.ARJ Level editor"}));
  board.Write("head.inc", CrLf({"<title>Gr\x81\xE1" "e</title>"}));
  // Only inserted values are escaped: the literal & in the template's h1 line stays as written,
  // while & < > and " from the description become entities.
  Configure({"List web.Html", "SortList AREAFILENAME", "AreaMask GAMES", "ListHeader @head.inc",
             "ListHeader <h1>\x84 ^N & ^I</h1>", "FileLine <p title=\"^n\">^i</p>",
             "List web-850.htm", "CodePage 850", "SortList AREAFILENAME", "AreaMask GAMES",
             "FileLine ^i", "List raw.HTM", "CodePage 9999", "SortList AREAFILENAME",
             "AreaMask GAMES", "FileLine <p>^i</p>", "List plain.TXT", "SortList AREAFILENAME",
             "AreaMask GAMES", "FileLine ^i", "List utf.html", "CodePage 0",
             "SortList AREAFILENAME", "AreaMask GAMES", "FileLine ^i"});
  const auto run = Run();
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(board.Read("web.Html"),
            CrLf({"<title>Grüße</title>", "<h1>ä GAMES & Games to play</h1>",
                  "<p title=\"DOOM.ZIP\">Doom &amp; more: &lt;episode 1&gt; für &quot;alle&quot; "
                  "╔═╗</p>",
                  "<p title=\"EDITOR.ARJ\">Level editor</p>"}));
  // CodePage 850 gives the same UTF-8 text as web.Html, which uses the default code page.
  EXPECT_EQ(board.Read("web-850.htm"),
            CrLf({"Doom &amp; more: &lt;episode 1&gt; für &quot;alle&quot; ╔═╗", "Level editor"}));
  // An unknown code page is reported right after the list name in the output, and the same message
  // goes to the log, checked at the end.
  EXPECT_NE(run.output.find("raw.HTM\nUnknown code page 9999, raw.HTM written unconverted\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(board.Read("raw.HTM"),
            CrLf({"<p>Doom &amp; more: &lt;episode 1&gt; f\x81r &quot;alle&quot; \xC9\xCD\xBB</p>",
                  "<p>Level editor</p>"}));
  // CodePage 0: the board's texts are UTF-8 already; escaped, not converted.
  EXPECT_EQ(board.Read("utf.html"),
            CrLf({"Doom &amp; more: &lt;episode 1&gt; f\x81r &quot;alle&quot; \xC9\xCD\xBB",
                  "Level editor"}));
  // CodePage 0 is no unknown code page, so it gives no message.
  EXPECT_EQ(run.output.find("Unknown code page 0"), std::string::npos);
  // Text lists keep the board's bytes.
  EXPECT_EQ(board.Read("plain.TXT"),
            CrLf({"Doom & more: <episode 1> f\x81r \"alle\" \xC9\xCD\xBB", "Level editor"}));
  // The run's log is checked for the same unknown-code-page message as the output.
  const std::vector<std::string> log = LogMessages(board.Read("tessaron.log"));
  EXPECT_NE(std::find(log.begin(), log.end(), "Unknown code page 9999, raw.HTM written unconverted"),
            log.end());
}

}  // namespace
}  // namespace tessaron
