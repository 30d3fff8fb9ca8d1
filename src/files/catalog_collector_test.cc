/*
 * Drives CollectFiles against real folders in a temporary directory and checks the entries it
 * builds, the area totals, the console text and the run log. The fixture collects into its own
 * area and file tables; each test writes files and catalogs, adds areas, sets global options, then
 * calls Collect once (or twice, after clearing) and compares the flattened entries in table order.
 * Log expectations use LogLines at a chosen level, so each list holds only messages up to that
 * level.
 */
#include "files/catalog_collector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/real_file_system.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing::ElementsAre;
using testing_support::LogLines;
using testing_support::CrLf;
using testing_support::DaysAgo;
using testing_support::TempDir;

// The fields of one collected entry that the tests compare, so that a whole table can be checked
// with ElementsAre and printed readably when it differs.
struct Collected {
  std::string name;
  uint64_t size;
  uint16_t flags;
  uint64_t downloadCount;
  std::optional<std::string> description;
  bool operator==(const Collected&) const = default;
};

void PrintTo(const Collected& c, std::ostream* out) {
  *out << c.name << " " << c.size << " /" << c.flags << " [" << c.downloadCount << "] "
       << c.description.value_or("<none>");
}

// Holds one set of tables per test; the Collector is built inside CollectFiles, so options set
// before Collect still take effect.
class CollectFilesTest : public testing::Test {
 protected:
  // DescPool starts empty, so no pool source is added unless a test writes a path into it.
  CollectFilesTest() { global_.DescPool = std::make_shared<std::string>(); }

  // The download path ends in "/" and the catalog is files.bbs in that folder; no scan path is
  // set, so the scan path comes from DiskRedir applied to the download path.
  AreaEntry& AddArea(const std::string& directory) {
    auto area = std::make_unique<AreaEntry>();
    area->record.name = directory;
    area->record.downloadPath = dir_.Path(directory) + "/";
    area->record.catalogPath = dir_.Path(directory) + "/files.bbs";
    areas_.entries.push_back(std::move(area));
    return *areas_.entries.back();
  }

  std::vector<Collected> Entries() const {
    std::vector<Collected> result;
    for (const auto& entry : files_.entries) {
      result.push_back({entry->name, entry->size, entry->flags, entry->downloadCount,
                        entry->description});
    }
    return result;
  }

  // Console output goes to stdout, so it is captured around the call and handed back when asked
  // for.
  size_t Collect(std::string* console = nullptr) {
    testing::internal::CaptureStdout();
    const size_t count = CollectFiles(global_, areas_, files_, fs_);
    const std::string output = testing::internal::GetCapturedStdout();
    if (console) *console = output;
    return count;
  }

  TempDir dir_;
  RealFileSystem fs_;
  SectionRecord global_;
  AreaTable areas_;
  FileTable files_;
};

// Eight entries: six from catalog lines (ARC.ZIP twice) and two uncataloged files on disk;
// files.bbs becomes no entry.
TEST_F(CollectFilesTest, CatalogLinesClaimFilesAndTheRestAreUncataloged) {
  dir_.WriteWithTime("area/ARC.ZIP", std::string(100, 'a'), DaysAgo(3));
  dir_.WriteWithTime("area/README.TXT", "0123456789", DaysAgo(3));
  dir_.WriteWithTime("area/TOOL.ZIP", "tools", DaysAgo(3));
  dir_.WriteWithTime("area/EXTRA.ZIP", "1234567", DaysAgo(3));
  dir_.WriteWithTime("area/A_VERY_LONG_NAME.ZIP", "L", DaysAgo(3));
  // The indented line, separator, empty line and line starting with byte B0 are skipped;
  // readme.txt still finds README.TXT on disk (its size is 10).
  dir_.Write("area/files.bbs",
             CrLf({"ARC.ZIP /b [3] Archiver", " continuation line", "-------", "",
                   "\xB0 box", "readme.txt", "ABCDEFGH.ZIP",
                   "ABCDEFGHI.ZIP Thirteen", "ARC.ZIP Second line", "TOOL.ZIP /T"}));
  // Pool lines give a tab between name and description; the pool is consulted only for entries
  // still without a description, which is why ARC.ZIP's catalog text wins and TOOL.ZIP, whose
  // catalog text holds only flags, gets "Pool tool".
  dir_.Write("pool.dat", CrLf({"ABCDEFGH.ZIP\tPool for missing", "EXTRA.ZIP\t/B Pool extra",
                               "README.TXT\tPool readme", "TOOL.ZIP\tPool tool"}));
  *global_.DescPool = dir_.Path("pool.dat");
  AreaEntry& area = AddArea("area");
  LogLines log(4);

  std::string console;
  EXPECT_EQ(Collect(&console), 8u);
  EXPECT_EQ(console, "Collecting files.\n");
  EXPECT_THAT(Entries(),
              ElementsAre(Collected{"ARC.ZIP", 100, kNoSizeLimit, 3, "Archiver"},
                          Collected{"readme.txt", 10, 0, 0, "Pool readme"},
                          Collected{"ABCDEFGH.ZIP", 0, 0, 0, "Pool for missing"},
                          Collected{"ABCDEFGHI.ZIP", 0, 0, 0, "Thirteen"},
                          Collected{"ARC.ZIP", 100, 0, 0, "Second line"},
                          Collected{"TOOL.ZIP", 5, kNoTimeLimit, 0, "Pool tool"},
                          Collected{"A_VERY_LONG_NAME.ZIP", 1, 0, 0, std::nullopt},
                          Collected{"EXTRA.ZIP", 7, kNoSizeLimit, 0, "Pool extra"}));
  // Files on disk count, a file named twice counts twice, a missing one not at all.
  EXPECT_EQ(area.fileCount, 6);
  // ARC.ZIP 100 twice, readme 10, TOOL 5, the long name 1, EXTRA 7; the two ABCDEFGH names are
  // missing and add nothing.
  EXPECT_EQ(area.byteCount, 100u + 10 + 100 + 5 + 1 + 7);
  for (const auto& entry : files_.entries) {
    EXPECT_EQ(entry->area, &area);
    // Only files found on disk carry a status; both names starting with ABCDEFGH are missing, so
    // exactly they keep writeDate 0.
    EXPECT_EQ(entry->writeDate == 0, entry->name.starts_with("ABCDEFGH")) << entry->name;
  }
  const std::string scanPath = dir_.Path("area") + "/";
  // At level 4 the per-line messages of level 5 are left out; "not cataloged" is logged at level
  // 3, and six files are counted because files.bbs is in the scan.
  EXPECT_THAT(log.Lines(), ElementsAre(scanPath + " contains 6 files",
                                          "Reading " + area.record.catalogPath,
                                          "File A_VERY_LONG_NAME.ZIP was not cataloged",
                                          "File EXTRA.ZIP was not cataloged"));
}

// At level 5 every catalog line leaves a trace: found, skipped (with its first byte in hex) or not
// available.
TEST_F(CollectFilesTest, LogsEveryCatalogLineDecisionAtLevelFive) {
  dir_.WriteWithTime("area/ARC.ZIP", std::string(100, 'a'), DaysAgo(3));
  // The empty line is logged by its line-end byte x0A; " more" is x20, "-" is x2D.
  dir_.Write("area/files.bbs", CrLf({"ARC.ZIP", " more", "-", "", "\xB0", "\x7F",
                                     "ABCDEFGHI.ZIP", "GONE.ZIP"}));
  AddArea("area");
  LogLines log(5);
  // ARC.ZIP and the two missing names; the only other file on disk is files.bbs, which is logged
  // as ignored.
  EXPECT_EQ(Collect(), 3u);
  const std::string scanPath = dir_.Path("area") + "/";
  EXPECT_THAT(log.Lines(),
              ElementsAre(scanPath + " contains 2 files", "Reading " + scanPath + "files.bbs",
                          "Found ARC.ZIP, 100 bytes", "Skipped line beginning with char x20",
                          "Skipped line beginning with char x2D",
                          "Skipped line beginning with char x0A",
                          "Skipped line beginning with char xB0",
                          "Skipped line beginning with char x7F",
                          "File ABCDEFGHI.ZIP is not available",
                          "File GONE.ZIP is not available", "Ignoring file files.bbs"));
}

// Three areas: one whose folder does not exist, one with no visible file, one without its catalog.
TEST_F(CollectFilesTest, UnreadableDirectoriesAndMissingCatalogs) {
  AddArea("missing");
  // A directory holding only a subdirectory and a hidden file counts as unreadable,
  // and its catalog is not read.
  dir_.MakeDir("empty/subdirectory");
  dir_.Write("empty/.hidden", "h");
  dir_.Write("catalogs/empty.bbs", CrLf({"NAMED.ZIP but not on disk"}));
  // This catalog names a file, yet no entry appears for it because the scan fails first and the
  // area is dropped.
  AddArea("empty").record.catalogPath = dir_.Path("catalogs/empty.bbs");
  dir_.WriteWithTime("nocatalog/B.ZIP", "bb", DaysAgo(1));
  dir_.WriteWithTime("nocatalog/a.zip", "a", DaysAgo(1));
  dir_.WriteWithTime("nocatalog/.hidden", "h", DaysAgo(1));
  AreaEntry& area = AddArea("nocatalog");
  area.record.catalogPath = dir_.Path("nocatalog/FILES.BBS");
  *global_.DescPool = "";  // no pool: no lookup, no message
  LogLines log(5);

  std::string console;
  // Only the nocatalog area yields entries; a.zip comes before B.ZIP although B.ZIP was written
  // first, so entry order follows the scan, not the write order.
  EXPECT_EQ(Collect(&console), 2u);
  EXPECT_EQ(console, "Collecting files.\n");
  EXPECT_THAT(Entries(), ElementsAre(Collected{"a.zip", 1, 0, 0, std::nullopt},
                                     Collected{"B.ZIP", 2, 0, 0, std::nullopt}));
  EXPECT_EQ(area.fileCount, 2);
  EXPECT_EQ(area.byteCount, 3u);
  // A missing catalog is logged at level 1 but collection goes on to list the folder's files as
  // uncataloged.
  EXPECT_THAT(log.Lines(),
              ElementsAre("Failed to scan " + dir_.Path("missing") + "/",
                          "Failed to scan " + dir_.Path("empty") + "/",
                          dir_.Path("nocatalog") + "/ contains 2 files",
                          "Failed to read " + dir_.Path("nocatalog/FILES.BBS"),
                          "File a.zip was not cataloged", "File B.ZIP was not cataloged"));
}

// The download path stays as configured; only the scan path is rewritten.
TEST_F(CollectFilesTest, DiskRedirRewritesTheScanPathOnly) {
  dir_.WriteWithTime("real/A.ZIP", "a", DaysAgo(1));
  dir_.Write("real/files.bbs", CrLf({"A.ZIP Redirected"}));
  AreaEntry& area = AddArea("real");
  area.record.downloadPath = "D:\\BBS\\REAL\\";
  // DiskRedir maps the prefix "d:\bbs\" to the temporary directory; the test matches it against
  // "D:\BBS\" in the download path.
  global_.DiskRedir = {"d:\\bbs\\ " + dir_.path() + "/"};
  LogLines log(4);
  EXPECT_EQ(Collect(), 1u);
  EXPECT_THAT(Entries(), ElementsAre(Collected{"A.ZIP", 1, 0, 0, "Redirected"}));
  EXPECT_EQ(area.record.downloadPath, "D:\\BBS\\REAL\\");
  // The log shows the redirected prefix followed by the rest of the download path as written, and
  // two files: A.ZIP and files.bbs.
  EXPECT_THAT(log.Lines(),
              ElementsAre(dir_.path() + "/REAL\\ contains 2 files",
                          "Reading " + area.record.catalogPath));
}

TEST_F(CollectFilesTest, TheScanPathOfTheAreasOwnSectionIsScanned) {
  // An area of an AreaScan section whose own DiskRedir maps its path: the
  // global section knows nothing of D:\UP\.
  dir_.WriteWithTime("up/A.ZIP", "a", DaysAgo(1));
  dir_.Write("up/files.bbs", CrLf({"A.ZIP Uploaded"}));
  AreaEntry& area = AddArea("up");
  area.record.downloadPath = "D:\\UP\\";
  // A set scan path is used as it stands: DiskRedir is not consulted and the download path is not
  // scanned.
  area.record.scanPath = dir_.Path("up") + "/";
  EXPECT_EQ(Collect(), 1u);
  EXPECT_THAT(Entries(), ElementsAre(Collected{"A.ZIP", 1, 0, 0, "Uploaded"}));
}

// A catalog in the style of many boards, descriptions carried over several
// lines: "|" or "+" at the description column, or just indented.
const std::string kContinuedCatalog = CrLf({
    "--------------------------------------------------------------------",
    " Utilities - compression and archiving",
    "--------------------------------------------------------------------",
    "PKZ204G.EXE  202574  02-01-93  PKZIP 2.04g, the archiver   ",
    "                               | of choice for most boards",
    "                               |(shareware) ",
    "ARJ250.EXE   /b [12] ARJ archiver",
    "\t by Robert Jung",
    "UNZIP.EXE",
    "                               + Info-ZIP's free unzipper",
    "                               +",
    "LHA.EXE      Yoshi's LHA",
    "",
    "   (an indented comment after an empty line)",
    "-- end of area --",
    "   (and one after a separator)",
});

// Every catalog file line names a file on disk, so there are exactly four entries and no
// uncataloged ones in either run.
TEST_F(CollectFilesTest, JoinLinesJoinsContinuedDescriptions) {
  for (const char* name : {"PKZ204G.EXE", "ARJ250.EXE", "UNZIP.EXE", "LHA.EXE"}) {
    dir_.WriteWithTime(std::string("area/") + name, "x", DaysAgo(1));
  }
  dir_.Write("area/files.bbs", kContinuedCatalog);
  AddArea("area");
  global_.JoinLines = 1;
  // Continuations join with one blank after the trailing blanks are cut; "| " is dropped as a mark
  // but "|(" is not, and the lone "+" adds nothing.
  EXPECT_EQ(Collect(), 4u);
  EXPECT_THAT(
      Entries(),
      ElementsAre(Collected{"PKZ204G.EXE", 1, 0, 0,
                            "202574  02-01-93  PKZIP 2.04g, the archiver of choice for most "
                            "boards |(shareware)"},
                  Collected{"ARJ250.EXE", 1, 1, 12, "ARJ archiver by Robert Jung"},
                  Collected{"UNZIP.EXE", 1, 0, 0, "Info-ZIP's free unzipper"},
                  Collected{"LHA.EXE", 1, 0, 0, "Yoshi's LHA"}));

  // Off (the default): continuation lines are skipped like comments.
  files_.entries.clear();
  // CountFile adds to the area's totals on every run, so the count is reset before collecting
  // again.
  areas_.entries.front()->fileCount = 0;
  global_.JoinLines = 0;
  EXPECT_EQ(Collect(), 4u);
  // Without joining, the first line keeps its trailing blanks and UNZIP.EXE has no description,
  // since no pool is set.
  EXPECT_THAT(Entries(), ElementsAre(Collected{"PKZ204G.EXE", 1, 0, 0,
                                               "202574  02-01-93  PKZIP 2.04g, the archiver   "},
                                     Collected{"ARJ250.EXE", 1, 1, 12, "ARJ archiver"},
                                     Collected{"UNZIP.EXE", 1, 0, 0, std::nullopt},
                                     Collected{"LHA.EXE", 1, 0, 0, "Yoshi's LHA"}));
}

TEST_F(CollectFilesTest, BadCatalogBytesNeverBreakTheCollection) {
  dir_.Write("area/A.ZIP", "a");
  dir_.Write("area/B.ZIP", "b");
  dir_.Write("area/C.ZIP", "c");
  // "A.ZIP " plus 2041 x's is exactly 2047 characters, one piece; "B.ZIP ..." after it is then
  // read as a line of its own.
  std::string catalog = "A.ZIP " + std::string(2041, 'x') + "B.ZIP from the rest of a long line\r\n";
  // A line starting with NUL is skipped, so this C.ZIP claims nothing.
  catalog += std::string_view("\0C.ZIP hidden behind a NUL\r\n", 28);
  // Only LF ends a line: a bare CR stays inside the description.
  catalog += "C.ZIP \xE4\x80 eight-bit\rD.ZIP after a bare CR\r\n";
  dir_.Write("area/files.bbs", catalog);
  AddArea("area");
  // A, B and C; C.ZIP is claimed by the third line, and D.ZIP, inside its description, never
  // becomes an entry.
  EXPECT_EQ(Collect(), 3u);
  EXPECT_THAT(Entries(),
              ElementsAre(Collected{"A.ZIP", 1, 0, 0, std::string(2041, 'x')},
                          Collected{"B.ZIP", 1, 0, 0, "from the rest of a long line"},
                          Collected{"C.ZIP", 1, 0, 0, "\xE4\x80 eight-bit\rD.ZIP after a bare CR"}));
}

// 3,000,000,000 twice is 6,000,000,000, above 4,294,967,295, the largest 32-bit value.
TEST_F(CollectFilesTest, AreaByteTotalsHoldMoreThanFourGigabytes) {
  // Two sparse files of 3 GB each: their sum does not fit 32 bits, and was
  // once held at 4,294,967,295.
  dir_.Write("big/ONE.ISO", "");
  dir_.Write("big/TWO.ISO", "");
  // truncate extends the empty files to the given size without writing data.
  ASSERT_EQ(truncate(dir_.Path("big/ONE.ISO").c_str(), 3'000'000'000LL), 0);
  ASSERT_EQ(truncate(dir_.Path("big/TWO.ISO").c_str(), 3'000'000'000LL), 0);
  AreaEntry& area = AddArea("big");
  EXPECT_EQ(Collect(), 2u);
  EXPECT_EQ(area.fileCount, 2);
  EXPECT_EQ(area.byteCount, 6'000'000'000ULL);
  EXPECT_THAT(Entries(), ElementsAre(Collected{"ONE.ISO", 3'000'000'000ULL, 0, 0, std::nullopt},
                                     Collected{"TWO.ISO", 3'000'000'000ULL, 0, 0, std::nullopt}));
}

// Names of any length the file system allows, plain or in double quotes (which
// may hold blanks and are not part of the name). A quote without its closing
// quote, or one closed but not followed by a blank, leaves the line read the
// plain way.
TEST_F(CollectFilesTest, LongAndQuotedNames) {
  dir_.Write("area/My File.zip", "abc");
  dir_.Write("area/android-chrome-192x192.png", "png");
  dir_.Write("area/android-chrome-512x512.png", "png!");
  dir_.Write("area/Only Name.zip", "o");
  dir_.Write("area/files.bbs", CrLf({"\"My File.zip\" A file with blanks",
                                     "android-chrome-192x192.png Favicon 192 x 192 px.",
                                     "\"android-chrome-512x512.png\"\tFavicon 512 x 512 px.",
                                     "\"Unclosed.zip Broken quote", "\"Tight\"text", "\"\" empty",
                                     "\"Only Name.zip\"", "\"Name And Blank.zip\" ",
                                     std::string(255, 'n') + " longest", std::string(256, 'x') + " x"}));
  AddArea("area");
  LogLines log(1);
  std::string console;
  // Ten lines, one skipped for its 256-character name; every file on disk is named, so none is
  // uncataloged.
  EXPECT_EQ(Collect(&console), 9u);
  // A quote left open, closed before a non-blank, or closing at once leaves the plain name with
  // its quotes; a quoted name followed by only a blank has no description.
  EXPECT_THAT(Entries(),
              ElementsAre(Collected{"My File.zip", 3, 0, 0, "A file with blanks"},
                          Collected{"android-chrome-192x192.png", 3, 0, 0, "Favicon 192 x 192 px."},
                          Collected{"android-chrome-512x512.png", 4, 0, 0, "Favicon 512 x 512 px."},
                          Collected{"\"Unclosed.zip", 0, 0, 0, "Broken quote"},
                          Collected{"\"Tight\"text", 0, 0, 0, std::nullopt},
                          Collected{"\"\"", 0, 0, 0, "empty"},
                          Collected{"Only Name.zip", 1, 0, 0, std::nullopt},
                          Collected{"Name And Blank.zip", 0, 0, 0, std::nullopt},
                          Collected{std::string(255, 'n'), 0, 0, 0, "longest"}));
  // A name longer than any file system allows is the one limit left: its
  // line is skipped, and the run says so.
  EXPECT_EQ(console, "Collecting files.\nSkipped line with filename length > 255\n\n");
  // The console shows the skip on a line of its own, then the final newline of the run.
  EXPECT_THAT(log.Lines(), ElementsAre("Skipped line with filename length > 255"));
}

// The table grows past the old 16000 files: nothing is cut or reported.
TEST_F(CollectFilesTest, GrowsPastTheOldCapacity) {
  dir_.WriteWithTime("area/A.ZIP", "a", DaysAgo(1));
  dir_.WriteWithTime("area/B.ZIP", "b", DaysAgo(1));
  dir_.WriteWithTime("area/C.ZIP", "c", DaysAgo(1));
  dir_.Write("area/files.bbs", CrLf({"B.ZIP Listed"}));
  AreaEntry& area = AddArea("area");
  while (files_.count() < 16000 - 2) files_.entries.push_back(std::make_unique<FileEntry>());
  LogLines log(1);
  std::string console;
  EXPECT_EQ(Collect(&console), 3u);
  // 15998 plus B.ZIP from the catalog and A.ZIP and C.ZIP found uncataloged, with C.ZIP added
  // last.
  EXPECT_EQ(files_.count(), 16001u);
  EXPECT_EQ(console, "Collecting files.\n");
  EXPECT_THAT(log.Lines(), ElementsAre());
  EXPECT_EQ(files_.entries.back()->name, "C.ZIP");
  EXPECT_EQ(area.fileCount, 3u);
}

}  // namespace
}  // namespace tessaron
