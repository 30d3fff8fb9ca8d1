// The POOL job end to end: the real program merges other boards' file lists
// into a description pool in a scratch directory.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "support/area_file_bytes.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::AreaFileRecord;
using testing_support::CrLf;
using testing_support::RunResult;
using testing_support::RunSettings;
using testing_support::RunTessaronIn;
using testing_support::TempDir;

// The foreign lists are dated 2 January 2026; their note lines say 02.01.26.
std::time_t ListTime() {
  // Builds noon UTC on 2 January 2026. tm_year counts from 1900 (126) and tm_mon from zero (0 is
  // January), and timegm reads the fields as UTC, so the result does not depend on the machine's
  // zone.
  std::tm date{};
  date.tm_year = 2026 - 1900;
  date.tm_mon = 0;
  date.tm_mday = 2;
  // Noon leaves twelve hours on either side, so the file date still falls on 02.01.26 when shown
  // in any zone from UTC-12 to UTC+11.
  date.tm_hour = 12;
  return timegm(&date);
}

// Plain substring search, because console and log text hold other lines around the expected ones.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(PoolJobTest, MergesAForeignListIntoThePool) {
  TempDir board;
  // Sections are read in file order. The five DescScan lines give one list that merges, one that
  // is absent, one with no name, one with no FileLine after it (NOLINE.LST is followed straight by
  // the next DescScan) and one with no usable entries.
  board.Write("Tessaron.Cfg", CrLf({
                                  "LogFile TESSARON.LOG",
                                  "DescPool POOL.TXT",
                                  "DescScan OTHERBBS.LST",
                                  "FileLine ^n ^s ^d ^w",
                                  "DescNode 2:240/5",
                                  "BadDesc No description",
                                  "SkipDesc New:",
                                  "DescScan MISSING.LST",
                                  "FileLine ^n ^i",
                                  "DescScan",
                                  "DescScan NOLINE.LST",
                                  "DescScan JUNK.LST",
                                  "FileLine ^n ^i",
                              }));
  // Seven entries are accepted. README has no valid name, BADDATE and BADSIZE fail their date or
  // size check, and NODESC's description starts with the BadDesc text. An indented line continues
  // the entry above, but only if that entry was kept, as BADDATE's line shows. The UML.ZIP line is
  // split at tabs like at spaces, and each run of 8-bit bytes in it comes out as one space in the
  // pool.
  board.WriteWithTime("OTHERBBS.LST",
                      CrLf({
                          "==================================================",
                          "   Files of The Other BBS",
                          "==================================================",
                          "",
                          "BAR.ZIP      12345  01-02-26  A game of skill",
                          "                              with   many levels",
                          "FOO.ZIP       120K  01-02-26  A better tool",
                          "GOOD.ZIP       99K  01-02-26  Fine tool",
                          "README         512  01-02-26  Read this first",
                          "LONGNAME1.ZIP  512  01-02-26  A name longer than 8.3",
                          "BADDATE.ZIP    512  Jan-26    Bad date",
                          "                              continuation ignored",
                          "BADSIZE.ZIP   1,5K  01-02-26  Bad size",
                          "NODESC.ZIP     100  01-02-26  No description here",
                          "news.zip       100  01-02-26  New: Weekly news",
                          "UML.ZIP\t100\t01-02-26\tGr\x94\xE1"
                          "e aus M\x81nchen",
                          "ARJ250.EXE    200K  01-02-26  ARJ archiver 2.50 by Robert Jung",
                      }),
                      ListTime());
  board.Write("NOLINE.LST", CrLf({"FOO.ZIP Never read"}));
  // No line of this list matches: the first is prose, the second is empty and README again fails
  // as a file name, so 0 entries are found.
  board.Write("JUNK.LST", CrLf({"No files here", "", "README"}));
  // NODESC.ZIP has no description and disappears from the result, as does the empty line. The
  // Fidonet and Other notes are notes of other sources and must survive the merge.
  const std::string oldPool = CrLf({
      "ARJ250.EXE\tARJ archiver",
      "\t01.12.25 2:240/5",
      "CAT.ZIP\tCat pictures",
      "FOO.ZIP A tool",
      "\t01.12.25 2:240/5",
      "\t03.11.25 Fidonet",
      "GOOD.ZIP Good tool",
      "\t01.12.25 Other",
      "",
      "NODESC.ZIP",
      "ZZZ.ZIP\tLast one",
      "ZZZ2.ZIP\tTab kept",
  });
  board.Write("POOL.TXT", oldPool);

  // Runs the built program inside the scratch board with the POOL job.
  const RunResult run = RunTessaronIn(board.path(), {"POOL", "-x5"});
  ASSERT_EQ(run.exitCode, 0) << run.output;

  // The longer description wins, on equal length the old one stays; each
  // entry the list supplied or confirmed gets a fresh note, old notes of the
  // same node give way, those of other sources stay.
  EXPECT_EQ(board.Read("POOL.TXT"), CrLf({
                                        "ARJ250.EXE\tARJ archiver 2.50 by Robert Jung",
                                        "\t02.01.26 2:240/5",
                                        "BAR.ZIP\tA game of skill with many levels",
                                        "\t02.01.26 2:240/5",
                                        "CAT.ZIP Cat pictures",
                                        "FOO.ZIP\tA better tool",
                                        "\t02.01.26 2:240/5",
                                        "\t03.11.25 Fidonet",
                                        "GOOD.ZIP Good tool",
                                        "\t02.01.26 2:240/5",
                                        "\t01.12.25 Other",
                                        "LONGNAME1.ZIP\tA name longer than 8.3",
                                        "\t02.01.26 2:240/5",
                                        "NEWS.ZIP\tWeekly news",
                                        "\t02.01.26 2:240/5",
                                        "UML.ZIP\tGr e aus M nchen",
                                        "\t02.01.26 2:240/5",
                                        "ZZZ.ZIP Last one",
                                        "ZZZ2.ZIP\tTab kept",
                                    }));
  // The list without entries (JUNK.LST) made no second backup.
  EXPECT_EQ(board.Read("POOL.BAK"), oldPool);

  // One substring, so the five console lines must appear adjacent and in this order, one per
  // DescScan section.
  EXPECT_TRUE(Contains(run.output,
                       "Scanning OTHERBBS.LST: Found 7 descriptions, merging...\n"
                       "Scanning MISSING.LST: File not found, skipped.\n"
                       "Name of DescScan missing, skipped.\n"
                       "Scanning NOLINE.LST: FileLine missing or empty, skipped.\n"
                       "Scanning JUNK.LST: No descriptions found.\n"))
      << run.output;
  // Log lines end in CR LF, unlike the console's LF. "FileLine  contains no valid items" carries
  // the empty FileLine text between its two spaces.
  const std::string log = board.Read("TESSARON.LOG");
  for (const char* line :
       {"TSN  Updating pool POOL.TXT\r\n", "TSN  Scanning OTHERBBS.LST\r\n",
        "TSN  Line 'BAR.ZIP      12345  01-02-26  '\r\n", "TSN  Invalid filename: 'README'\r\n",
        "TSN  Accepted file LONGNAME1.ZIP\r\n", "TSN  Testing date: 'Jan-26'\r\n",
        "TSN  Invalid date: 'Jan-26'\r\n", "TSN  Invalid size: '1,5K'\r\n",
        "TSN  Accepted file news.zip\r\n", "TSN  Found 7 entries in OTHERBBS.LST\r\n",
        "TSN  Filelist MISSING.LST not found\r\n", "TSN  FileLine  contains no valid items\r\n",
        "TSN  Found 0 entries in JUNK.LST\r\n"}) {
    // On failure the missing log line is printed, so the message names it.
    EXPECT_TRUE(Contains(log, line)) << line;
  }
}

TEST(PoolJobTest, BuildsANewPoolThenMergesASecondListWithoutNode) {
  TempDir board;
  // DescNode stands only in the FIRST.LST section, so the SECOND.LST merge writes no notes and
  // leaves the existing ones in place.
  board.Write("Tessaron.Cfg", CrLf({
                                  "DescPool POOL.TXT",
                                  "DescScan FIRST.LST",
                                  "FileLine ^n ^s ^d ^w",
                                  "DescNode 2:240/5",
                                  "DescScan SECOND.LST",
                                  "FileLine ^n ^d ^0 ^i",
                              }));
  // Names may be indented. The second line, further indented, is joined to B.ZIP's description
  // with one space.
  board.WriteWithTime("FIRST.LST",
                      CrLf({
                          "  B.ZIP  100  01-01-26  Bee",
                          "                        keeping tool",
                          "  A.ZIP  200  01-01-26  Ant farm",
                      }),
                      ListTime());
  // The ^0 column takes the "x", which shows up in no description. B.ZIP appears twice: "Bee tool
  // dup" (12 characters) beats "Bee" but loses to the pool's "Bee keeping tool" (16).
  board.WriteWithTime("SECOND.LST",
                      CrLf({
                          "A.ZIP 01.01.26 x Ant farm simulator",
                          "B.ZIP 01.01.26 x Bee",
                          "B.ZIP 01.01.26 x Bee tool dup",
                          "C.ZIP 01.01.26 x Cat",
                      }),
                      ListTime());

  const RunResult run = RunTessaronIn(board.path(), {"POOL", "-x5"});
  ASSERT_EQ(run.exitCode, 0) << run.output;

  // No pool yet: the first list makes one, sorted, with notes. The backup is
  // the pool as the first list left it.
  EXPECT_EQ(board.Read("POOL.BAK"), CrLf({
                                        "A.ZIP\tAnt farm",
                                        "\t02.01.26 2:240/5",
                                        "B.ZIP\tBee keeping tool",
                                        "\t02.01.26 2:240/5",
                                    }));
  // Without a DescNode no notes are written and all old notes stay. A name
  // the list holds twice makes one entry (the longer description), which
  // then loses against the pool's longer one.
  EXPECT_EQ(board.Read("POOL.TXT"), CrLf({
                                        "A.ZIP\tAnt farm simulator",
                                        "\t02.01.26 2:240/5",
                                        "B.ZIP Bee keeping tool",
                                        "\t02.01.26 2:240/5",
                                        "C.ZIP\tCat",
                                    }));
  // The console counts the entries read from the list, the double one too.
  EXPECT_TRUE(Contains(run.output, "Scanning SECOND.LST: Found 4 descriptions, merging...\n"))
      << run.output;
}

// A Linux board's list names files with long names, padded to a column: POOL
// takes them into the pool, and LIST -p gives their descriptions to files of
// those names on disk, in any letter case.
TEST(PoolJobTest, LongNamesFromALinuxListDescribeFilesOfThoseNames) {
  TempDir board;
  // LazySysop supplies the text for files the pool does not describe, which is why notes.txt is
  // listed with "(none)".
  board.Write("Tessaron.Cfg", CrLf({
                                  "AreaDat AREA.DAT",
                                  "DescPool POOL.TXT",
                                  "LazySysop (none)",
                                  "DescScan LINUX.LST",
                                  "FileLine ^n ^s ^d ^w",
                                  "List FILES.TXT",
                                  "FileLine ^n: ^i",
                              }));
  // One area record, LINUX, whose files lie in files/ under the board.
  board.Write("AREA.DAT", AreaFileRecord("LINUX", "files/"));
  // The name column is 32 characters wide. The name that fills it and ends in * is dropped, the
  // quotes around "Quoted name.txt" are removed, and NOTES.TXT with its "n/a" description does not
  // reach the pool.
  board.WriteWithTime("LINUX.LST",
                      CrLf({
                          "Filename                         Size Date       Description",
                          "-------------------------------- ---- ---------- -----------",
                          "gcc-13.2.0+dfsg.tar.xz            87M 2025-12-01 The GNU compiler",
                          "                                                 collection",
                          "My Holiday Photos.zip            120K 2025-12-01 Photos of the trip",
                          "a-name-too-long-for-its-column-* 1234 2025-12-01 Cut by the list",
                          "\"Quoted name.txt\"                 12 2025-12-01 Quoted",
                          "NOTES.TXT                          12 2025-12-01 n/a",
                      }),
                      ListTime());
  // The files on disk differ in letter case from the list names, yet each must still find its
  // description.
  for (const char* name : {"GCC-13.2.0+dfsg.tar.xz", "my holiday photos.ZIP", "Quoted Name.txt",
                           "notes.txt"}) {
    board.Write(std::string("files/") + name, "data");
  }

  const RunResult pool = RunTessaronIn(board.path(), {"POOL"});
  ASSERT_EQ(pool.exitCode, 0) << pool.output;
  // Pool keys are stored in upper case. No DescNode is set, so no note lines follow.
  EXPECT_EQ(board.Read("POOL.TXT"), CrLf({
                                        "GCC-13.2.0+DFSG.TAR.XZ\tThe GNU compiler collection",
                                        "MY HOLIDAY PHOTOS.ZIP\tPhotos of the trip",
                                        "QUOTED NAME.TXT\tQuoted",
                                    }));

  // LIST -p fills in descriptions from the pool by name, ignoring case. The output keeps the
  // disk's spelling and sorts without regard to case (GCC, my, notes, Quoted).
  const RunResult list = RunTessaronIn(board.path(), {"LIST", "-p"});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  EXPECT_EQ(board.Read("FILES.TXT"), CrLf({
                                         "GCC-13.2.0+dfsg.tar.xz: The GNU compiler collection",
                                         "my holiday photos.ZIP: Photos of the trip",
                                         "notes.txt: (none)",
                                         "Quoted Name.txt: Quoted",
                                     }));
}

// On a full disk the new pool cannot be completed: the pool the run started
// with stays, whole, under its own name.
TEST(PoolJobTest, FullDiskLeavesTheOldPool) {
  TempDir board;
  board.Write("Tessaron.Cfg", CrLf({
                                  "DescPool POOL.TXT",
                                  "DescScan OTHER.LST",
                                  "FileLine ^n ^i",
                                  "DescNode 2:240/5",
                              }));
  // AAA.ZIP sorts before every old F1xxxx.ZIP name, MMM.ZIP after them and ZZZZ.ZIP last, so the
  // new pool has to be written out in full.
  board.Write("OTHER.LST", CrLf({"AAA.ZIP First of all", "MMM.ZIP Middle", "ZZZZ.ZIP The end"}));
  std::string oldPool;
  // 2000 entries named F10000.ZIP to F11999.ZIP, each with one note line of another source.
  for (int i = 0; i < 2000; ++i) {
    oldPool += "F" + std::to_string(10000 + i) + ".ZIP\tA file of the old pool, number " +
               std::to_string(i) + "\r\n\t01.12.25 Fidonet\r\n";
  }
  board.Write("POOL.TXT", oldPool);

  RunSettings settings;
  // Files may grow no larger than the old pool. The merged pool holds three more entries, each
  // with a note, so its write fails before the end, while the old pool fits exactly.
  settings.fileSizeLimit = oldPool.size();
  const RunResult run = RunTessaronIn(board.path(), {"POOL", "-x1"}, settings);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  // The old pool must be byte for byte intact, not truncated to the size limit.
  EXPECT_EQ(board.Read("POOL.TXT"), oldPool);
  // No backup exists either, so the old pool was neither renamed nor copied aside.
  EXPECT_FALSE(board.Exists("POOL.BAK"));
  // The failure is reported after the list was read and counted, on the same console line.
  EXPECT_TRUE(Contains(run.output,
                       "Scanning OTHER.LST: Found 3 descriptions, merging... writing POOL.TXT "
                       "failed, pool not updated\n"))
      << run.output;
  EXPECT_TRUE(
      Contains(board.Read("TESSARON.LOG"), "Failed to write pool POOL.TXT, pool not updated"));
}

// A section that empties its DescPool has no pool: nothing is renamed,
// removed or written.
TEST(PoolJobTest, SectionWithoutPoolNameTouchesNothing) {
  TempDir board;
  // The empty DescPool line stands after the DescScan section, yet that section ends up with no
  // pool name, as the console line below shows.
  board.Write("Tessaron.Cfg", CrLf({
                                  "DescPool POOL.TXT",
                                  "DescScan OTHER.LST",
                                  "FileLine ^n ^i",
                                  "DescPool",
                              }));
  board.Write("OTHER.LST", CrLf({"AAA.ZIP First of all"}));
  board.Write("POOL.TXT", CrLf({"OLD.ZIP Old"}));
  // A file named only by the backup extension, as an empty pool name would give; it must be left
  // untouched.
  board.Write(".BAK", "keep me");

  const RunResult run = RunTessaronIn(board.path(), {"POOL"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The list is still read and its one entry counted before the missing pool name stops the merge.
  EXPECT_TRUE(Contains(run.output, "Scanning OTHER.LST: Found 1 descriptions, merging... no "
                                   "DescPool named, pool not updated\n"))
      << run.output;
  EXPECT_EQ(board.Read("POOL.TXT"), CrLf({"OLD.ZIP Old"}));
  EXPECT_EQ(board.Read(".BAK"), "keep me");
  // The POOL.TXT named earlier is neither updated nor backed up.
  EXPECT_FALSE(board.Exists("POOL.BAK"));
}

}  // namespace
}  // namespace tessaron
