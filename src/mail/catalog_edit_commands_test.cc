#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "base/checksum.h"
#include "mail/catalog_commands.h"
#include "platform/safe_files.h"
#include "platform/real_file_system.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::CrLf;
using testing_support::FaultyFileSystem;
using testing_support::TempDir;

class CatalogEditTest : public ::testing::Test {
 protected:
  CatalogEditTest() {
    AddArea("Uploads", dir.Path("up/files.bbs"));
    AddArea("Tools", dir.Path("tools/FILES.BBS"));
    dir.Write("up/files.bbs", kCatalog);
    dir.Write("up/ARC.ZIP", "archive");
    dir.MakeDir("tools");
  }
  // An area whose download folder is its catalog's folder unless given.
  void AddArea(std::string name, std::string catalog, std::string download = "") {
    auto entry = std::make_unique<AreaEntry>();
    entry->record.name = std::move(name);
    entry->record.downloadPath =
        download.empty() ? catalog.substr(0, catalog.find_last_of('/') + 1) : download;
    entry->record.catalogPath = std::move(catalog);
    areas.entries.push_back(std::move(entry));
  }
  int Describe(std::string_view line, FileSystem& fs) {
    CommandLog log;
    return DescribeFile(section, line, areas, reply, fs, log);
  }
  int Move(std::string_view line) {
    CommandLog log;
    testing::internal::CaptureStdout();
    const int result = MoveAreaFile(section, line, areas, reply, files, log, board);
    fflush(stdout);
    console = testing::internal::GetCapturedStdout();
    return result;
  }

  const std::string kCatalog =
      CrLf({"ARC.ZIP  Old desc", " continuation", "readme.txt Read me", "arc.zip Second"});
  TempDir dir;
  RealFileSystem files;
  SectionRecord section;
  AreaTable areas;
  ReplyText reply;
  ProtectedFiles board;
  std::string console;
};

TEST_F(CatalogEditTest, DescribeReplacesEveryLineOfTheFileAndKeepsABackup) {
  dir.Write("up/files.BAK", "older backup");
  ASSERT_EQ(Describe("D uploads arc.zip  New  text ", files), 1);
  EXPECT_EQ(dir.Read("up/files.bbs"), CrLf({"arc.zip New  text ", " continuation",
                                            "readme.txt Read me", "arc.zip New  text "}));
  EXPECT_EQ(dir.Read("up/files.BAK"), kCatalog);
  EXPECT_FALSE(dir.Exists("up/files.TMP"));
  EXPECT_EQ(reply.text(), "");
}

TEST_F(CatalogEditTest, DescribeKeepsTheCatalogsSpellingOnDisk) {
  // The area names tools/FILES.BBS; on disk the catalog is Files.Bbs.
  dir.Write("tools/Files.Bbs", CrLf({"ARC.ZIP Old"}));
  ASSERT_EQ(Describe("D Tools ARC.ZIP New", files), 1);
  EXPECT_EQ(dir.Read("tools/Files.Bbs"), CrLf({"ARC.ZIP New"}));
  EXPECT_EQ(dir.Read("tools/Files.BAK"), CrLf({"ARC.ZIP Old"}));
  EXPECT_FALSE(dir.Exists("tools/FILES.BBS"));
  EXPECT_FALSE(dir.Exists("tools/Files.TMP"));
}

TEST_F(CatalogEditTest, DescribeArguments) {
  struct Case {
    const char* line;
    int result;
    const char* firstLine;  // of the catalog afterwards
  } cases[] = {
      {"D Uploads ARC.ZIP", 0, "ARC.ZIP  Old desc"},  // ends right after the file name
      {"D Uploads ARC.ZIP ", 1, "ARC.ZIP "},          // an empty description
      {"D Uploads", 0, "ARC.ZIP "},
      {"D", 0, "ARC.ZIP "},
      {"D Nowhere ARC.ZIP x", 0, "ARC.ZIP "},
      {"D Uploads MISSING.ZIP x", 0, "ARC.ZIP "},  // the catalog does not list it
      {"D\tUploads\tARC.ZIP\tTabbed", 1, "ARC.ZIP Tabbed"},
  };
  for (const Case& c : cases) {
    dir.Write("up/files.BAK", "keep");
    EXPECT_EQ(Describe(c.line, files), c.result) << c.line;
    const std::string catalog = dir.Read("up/files.bbs");
    EXPECT_EQ(catalog.substr(0, catalog.find('\r')), c.firstLine) << c.line;
    EXPECT_TRUE(files.ListHiddenFiles(dir.Path("up")).empty()) << c.line;
    EXPECT_EQ(dir.Read("up/files.BAK") == "keep", c.result == 0) << c.line;
  }
}

// What a new description may hold: its control bytes become blanks; ^Z and a
// line longer than a catalog reader's piece (2,047 characters, the name and
// its blank included) refuse it, and the catalog stays as it was.
TEST_F(CatalogEditTest, DescribeWritesOnlyALineTheCatalogReadersReadBackAsOne) {
  const std::string room(2047 - std::string("ARC.ZIP ").size(), 'x');
  struct Case {
    const char* what;
    std::string line;
    int result;
    std::string firstLine;  // of the catalog afterwards
  } cases[] = {
      {"control bytes", "D Uploads ARC.ZIP A\tB\x1b[2J\x07" "C\x7f\x01" "D\x81", 1,
       "ARC.ZIP A B [2J C  D\x81"},
      {"^Z", "D Uploads ARC.ZIP Before\x1a after", 0, "ARC.ZIP  Old desc"},
      {"a line of exactly one piece", "D Uploads ARC.ZIP " + room, 1, "ARC.ZIP " + room},
      {"one character more", "D Uploads ARC.ZIP " + room + "y", 0, "ARC.ZIP  Old desc"},
      {"a quoted name without a blank is written plain", "D Uploads \"ARC.ZIP\" " + room, 1,
       "ARC.ZIP " + room},
  };
  for (const Case& c : cases) {
    dir.Write("up/files.bbs", kCatalog);
    EXPECT_EQ(Describe(c.line, files), c.result) << c.what;
    const std::string catalog = dir.Read("up/files.bbs");
    EXPECT_EQ(catalog.substr(0, catalog.find('\r')), c.firstLine) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(catalog, kCatalog) << c.what;
    }
  }
  // A name with a blank is written in quotes: the quotes count.
  dir.Write("up/files.bbs", CrLf({"\"My File.zip\" Old"}));
  const std::string rest(2047 - std::string("\"My File.zip\" ").size(), 'z');
  EXPECT_EQ(Describe("D Uploads \"My File.zip\" " + rest + "z", files), 0);
  EXPECT_EQ(Describe("D Uploads \"My File.zip\" " + rest, files), 1);
  EXPECT_EQ(dir.Read("up/files.bbs"), CrLf({"\"My File.zip\" " + rest}));
}

// A file name may be given in quotes, like a catalog name: it then may hold
// blanks, it matches the catalog's quoted and long names, and it is written
// back in quotes when it holds a blank (only then).
TEST_F(CatalogEditTest, DescribeTakesQuotedAndLongNames) {
  dir.Write("up/files.bbs",
            CrLf({"\"My File.zip\" Old", "android-chrome-192x192.png Old", "\"NOBLANK.ZIP\" Old",
                  "\"Unclosed.zip Old"}));
  struct Case {
    const char* line;
    int result;
  } cases[] = {
      {"D Uploads \"my file.zip\" New one", 1},
      {"D Uploads android-chrome-192x192.png New two", 1},
      {"D Uploads \"NOBLANK.ZIP\" New three", 1},
      {"D Uploads \"Unclosed.zip New four", 1},  // no closing quote: plain words
      {"D Uploads \"My File.zip\"", 0},         // ends right after the file name
      {"D Uploads My File.zip x", 0},           // unquoted, the name is "My"
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(c.line, files), c.result) << c.line;
  EXPECT_EQ(dir.Read("up/files.bbs"),
            CrLf({"\"my file.zip\" New one", "android-chrome-192x192.png New two",
                  "NOBLANK.ZIP New three", "\"Unclosed.zip New four"}));
}

TEST_F(CatalogEditTest, DescribeKeepsTheCatalogOnEveryWriteOrSwapFault) {
  struct Case {
    const char* name;
    void (*inject)(FaultyFileSystem&);
    bool backupRemains;
  } cases[] = {
      // The new catalog is written under ".files.bbs.tessaron-<pid>.tmp".
      {"full disk", [](FaultyFileSystem& f) { f.FailWritesAfter(".files.bbs.", 20); }, false},
      {"close", [](FaultyFileSystem& f) { f.FailClose(".files.bbs."); }, false},
      {"backup", [](FaultyFileSystem& f) { f.FailRename("files.BAK"); }, false},
      // Swapping in the new catalog fails after the backup was made.
      {"rename into place", [](FaultyFileSystem& f) { f.FailRename(".files.bbs."); }, true},
  };
  for (const Case& c : cases) {
    dir.Write("up/files.bbs", kCatalog);
    FaultyFileSystem faulty(files);
    c.inject(faulty);
    EXPECT_EQ(Describe("D Uploads ARC.ZIP New", faulty), 0) << c.name;
    EXPECT_EQ(dir.Read("up/files.bbs"), kCatalog) << c.name;
    EXPECT_TRUE(files.ListHiddenFiles(dir.Path("up")).empty()) << c.name;
    EXPECT_EQ(dir.Exists("up/files.BAK"), c.backupRemains) << c.name;
    if (c.backupRemains) {
      EXPECT_EQ(dir.Read("up/files.BAK"), kCatalog) << c.name;
    }
  }
}

// A catalog named like its own backup would be replaced by it.
TEST_F(CatalogEditTest, DescribeNeverWritesOverACatalogNamedLikeItsBackup) {
  AddArea("Odd", dir.Path("odd/files.bak"));
  dir.Write("odd/files.bak", kCatalog);
  EXPECT_EQ(Describe("D Odd ARC.ZIP New", files), 0);
  EXPECT_EQ(dir.Read("odd/files.bak"), kCatalog);
}

TEST_F(CatalogEditTest, DescribeReportsCatalogsThatCannotBeOpened) {
  FaultyFileSystem faulty(files);
  faulty.FailOpen(".files.bbs.");
  testing::internal::CaptureStdout();
  EXPECT_EQ(Describe("D Uploads ARC.ZIP x", faulty), 0);
  EXPECT_EQ(Describe("D Tools ARC.ZIP x", files), 0);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to open " +
                                                        TemporaryName(dir.Path("up/files.bbs")) +
                                                        "\nFailed to open " +
                                                        dir.Path("tools/FILES.BBS") + "\n");
  EXPECT_EQ(dir.Read("up/files.bbs"), kCatalog);
}

TEST_F(CatalogEditTest, MoveTakesTheFileAndItsLinesFromTheSourceToTheTarget) {
  dir.Write("tools/FILES.BBS", CrLf({"OLD.ZIP Old"}));
  ASSERT_EQ(Move("M uploads arc.zip tools"), 1);
  EXPECT_EQ(console,
            "Moving " + dir.Path("up/arc.zip") + " to " + dir.Path("tools/arc.zip") + "\n");
  EXPECT_FALSE(dir.Exists("up/ARC.ZIP"));
  EXPECT_EQ(dir.Read("tools/arc.zip"), "archive");
  EXPECT_EQ(dir.Read("up/files.bbs"), CrLf({" continuation", "readme.txt Read me"}));
  EXPECT_EQ(dir.Read("tools/FILES.BBS"),
            CrLf({"OLD.ZIP Old", "ARC.ZIP  Old desc", "arc.zip Second"}));
  EXPECT_FALSE(dir.Exists("up/files.BAK") || dir.Exists("tools/FILES.BAK"));
}

// Moved back and forth, a file's lines never multiply: each catalog is as it
// would be after one move.
TEST_F(CatalogEditTest, MovingAFileBackAndForthNeverGrowsACatalog) {
  dir.Write("tools/FILES.BBS", CrLf({"OLD.ZIP Old"}));
  for (int round = 0; round < 5; ++round) {
    ASSERT_EQ(Move("M Uploads ARC.ZIP Tools"), 1) << round;
    ASSERT_EQ(Move("M Tools ARC.ZIP Uploads"), 1) << round;
  }
  EXPECT_EQ(dir.Read("up/files.bbs"),
            CrLf({" continuation", "readme.txt Read me", "ARC.ZIP  Old desc", "arc.zip Second"}));
  EXPECT_EQ(dir.Read("tools/FILES.BBS"), CrLf({"OLD.ZIP Old"}));
  EXPECT_EQ(dir.Read("up/ARC.ZIP"), "archive");
  // Two areas that share a catalog keep it as it is.
  AddArea("Shared", dir.Path("tools/FILES.BBS"), dir.Path("shared/"));
  dir.MakeDir("shared");
  dir.Write("tools/NEW.ZIP", "new");
  dir.Write("tools/FILES.BBS", CrLf({"NEW.ZIP New", "OLD.ZIP Old"}));
  ASSERT_EQ(Move("M Tools NEW.ZIP Shared"), 1);
  EXPECT_EQ(dir.Read("tools/FILES.BBS"), CrLf({"NEW.ZIP New", "OLD.ZIP Old"}));
  EXPECT_EQ(dir.Read("shared/NEW.ZIP"), "new");
}

TEST_F(CatalogEditTest, MoveTakesAQuotedName) {
  dir.Write("up/My File.zip", "mine");
  dir.Write("up/files.bbs", CrLf({"\"My File.zip\" Mine", "My Other line", "ARC.ZIP x"}));
  ASSERT_EQ(Move("M Uploads \"My File.zip\" Tools"), 1);
  EXPECT_EQ(dir.Read("tools/My File.zip"), "mine");
  EXPECT_FALSE(dir.Exists("up/My File.zip"));
  EXPECT_EQ(dir.Read("tools/FILES.BBS"), CrLf({"\"My File.zip\" Mine"}));
}

TEST_F(CatalogEditTest, MoveUsesTheDownloadFoldersAndEditsTheCatalogsWhereTheyAre) {
  // Catalogs kept in one folder of their own, apart from the files; the
  // board's DOS paths mapped by DiskRedir.
  section.DiskRedir = {"D:\\FILES\\ " + dir.Path("files") + "/"};
  AddArea("Games", dir.Path("lists/games.bbs"), "D:\\FILES\\GAMES\\");
  AddArea("Texts", dir.Path("lists/texts.bbs"), "D:\\FILES\\TEXTS\\");
  dir.Write("lists/games.bbs", CrLf({"DOOM.ZIP A game"}));
  dir.Write("lists/texts.bbs", CrLf({"RULES.TXT Rules"}));
  dir.Write("files/GAMES/DOOM.ZIP", "doom");
  dir.MakeDir("files/TEXTS");
  ASSERT_EQ(Move("M Games DOOM.ZIP Texts"), 1);
  EXPECT_EQ(console, "Moving " + dir.Path("files/") + "GAMES\\DOOM.ZIP to " + dir.Path("files/") +
                         "TEXTS\\DOOM.ZIP\n");
  EXPECT_FALSE(dir.Exists("files/GAMES/DOOM.ZIP"));
  EXPECT_EQ(dir.Read("files/TEXTS/DOOM.ZIP"), "doom");
  EXPECT_FALSE(dir.Exists("lists/DOOM.ZIP"));
  EXPECT_EQ(dir.Read("lists/games.bbs"), "");
  EXPECT_EQ(dir.Read("lists/texts.bbs"), CrLf({"RULES.TXT Rules", "DOOM.ZIP A game"}));
}

TEST_F(CatalogEditTest, MoveNeverOverwritesAndReportsIt) {
  dir.Write("tools/ARC.ZIP", "theirs");
  EXPECT_EQ(Move("M Uploads ARC.ZIP Tools"), 0);
  EXPECT_EQ(console, "Moving " + dir.Path("up/ARC.ZIP") + " to " + dir.Path("tools/ARC.ZIP") +
                         "\nFailed to move ARC.ZIP\n");
  EXPECT_EQ(dir.Read("up/ARC.ZIP"), "archive");
  EXPECT_EQ(dir.Read("tools/ARC.ZIP"), "theirs");
  EXPECT_EQ(dir.Read("tools/FILES.BBS"), "");
}

TEST_F(CatalogEditTest, MoveRefusesNamesAndPathsOutsideTheAreas) {
  AddArea("Deep", dir.Path(std::string(250, 'd') + "/files.bbs"));
  const char* lines[] = {
      "M Uploads ARC.ZIP Tools ",  // the blank is part of the target name
      "M Uploads ARC.ZIP",
      "M Uploads ARC.ZIP ",
      "M Uploads ../up/ARC.ZIP Tools",
      "M Uploads sub\\ARC.ZIP Tools",
      "M Uploads C:ARC.ZIP Tools",
      "M Uploads . Tools",
      "M Uploads .. Tools",
      "M Nowhere ARC.ZIP Tools",
      "M Uploads ARC.ZIP Deep",  // the target path would not fit its room
  };
  for (const char* line : lines) {
    EXPECT_EQ(Move(line), 0) << line;
    EXPECT_EQ(console, "") << line;
  }
  EXPECT_EQ(dir.Read("up/ARC.ZIP"), "archive");
  EXPECT_FALSE(dir.Exists("tools/FILES.BBS"));
}

// What may be moved is checked before anything moves: a refused move moves
// nothing and says why on the console.
TEST_F(CatalogEditTest, OnlyACatalogedFileOfTheAreaThatTheBoardDoesNotRunOnMoves) {
  dir.Write("up/NEW.ZIP", "new");
  dir.Write("up/descript.ion", "ARC.ZIP x");
  dir.Write("up/SUB/X.ZIP", "x");
  dir.Write("up/HELP.TXT", "help");
  dir.Write("up/FILES.BAK", "backup");
  dir.Write("up/files.bbs", kCatalog + CrLf({"SUB Folder", "files.bbs Me", "DESCRIPT.ION x",
                                              "HELP.TXT Help", "TOOLS.LST x", "Files.Bak x"}));
  board.files = {dir.Path("up/HELP.TXT"), dir.Path("tools/TOOLS.LST")};
  struct Case {
    const char* line;
    const char* path;  // in up/
    const char* why;
  } cases[] = {
      {"M Uploads NEW.ZIP Tools", "NEW.ZIP", "is named by no line of the catalog"},
      {"M Uploads MISSING.ZIP Tools", "MISSING.ZIP", "is no file of the area"},
      {"M Uploads SUB Tools", "SUB", "is no file of the area"},
      {"M Uploads files.bbs Tools", "files.bbs", "is a file of the board itself"},
      {"M Uploads Files.Bak Tools", "Files.Bak", "is a file of the board itself"},
      {"M Uploads DESCRIPT.ION Tools", "DESCRIPT.ION", "is a file of the board itself"},
      {"M Uploads help.txt Tools", "help.txt", "is a file of the board itself"},
      // A configured file that is not there yet is not planted either.
      {"M Uploads TOOLS.LST Tools", "TOOLS.LST", "is a file of the board itself"},
  };
  dir.Write("up/TOOLS.LST", "planted");
  for (const Case& c : cases) {
    EXPECT_EQ(Move(c.line), 0) << c.line;
    EXPECT_EQ(console, "Not moved: " + dir.Path("up/") + c.path + " " + c.why + "\n") << c.line;
  }
  EXPECT_EQ(dir.Read("up/NEW.ZIP"), "new");
  EXPECT_EQ(dir.Read("up/descript.ion"), "ARC.ZIP x");
  EXPECT_EQ(dir.Read("up/SUB/X.ZIP"), "x");
  EXPECT_EQ(dir.Read("up/HELP.TXT"), "help");
  EXPECT_EQ(dir.Read("up/FILES.BAK"), "backup");
  EXPECT_EQ(dir.Read("up/TOOLS.LST"), "planted");
  EXPECT_FALSE(dir.Exists("tools/TOOLS.LST"));
  EXPECT_FALSE(dir.Exists("tools/FILES.BBS"));
}

// A move that cannot happen for want of a source catalog leaves no empty
// target catalog behind.
TEST_F(CatalogEditTest, MoveWithoutASourceCatalogCreatesNoTargetCatalog) {
  AddArea("Empty", dir.Path("empty/files.bbs"));
  dir.Write("empty/ARC.ZIP", "archive");
  EXPECT_EQ(Move("M Empty ARC.ZIP Tools"), 0);
  EXPECT_EQ(console, "Failed to open " + dir.Path("empty/files.bbs") + "\n");
  EXPECT_FALSE(dir.Exists("tools/FILES.BBS"));
  EXPECT_EQ(dir.Read("empty/ARC.ZIP"), "archive");
}

// A move the journal recorded, found half done after a power cut: the file in
// its new folder, either catalog or both as before. The lines leave the
// source catalog and enter the target catalog once; a second finish, and the
// move itself again, change nothing more.
TEST_F(CatalogEditTest, AMoveTheJournalRecordedIsFinishedOnce) {
  const std::string targetBefore = CrLf({"OLD.ZIP Old"});
  const std::string targetAfter = CrLf({"OLD.ZIP Old", "ARC.ZIP  Old desc", "arc.zip Second"});
  const std::string sourceAfter = CrLf({" continuation", "readme.txt Read me"});
  CommandRecord command;
  command.intent.letter = 'M';
  command.intent.line = "M Uploads ARC.ZIP Tools";
  command.intent.catalog = dir.Path("tools/FILES.BBS");
  command.intent.catalogBefore = Checksum(targetBefore);
  command.intent.catalogAfter = Checksum(targetAfter);
  command.intent.source = dir.Path("up/ARC.ZIP");
  command.intent.target = dir.Path("tools/ARC.ZIP");
  command.intent.lines = CrLf({"ARC.ZIP  Old desc", "arc.zip Second"});
  command.intent.sourceCatalog = dir.Path("up/files.bbs");
  command.intent.sourceBefore = Checksum(kCatalog);
  command.intent.sourceAfter = Checksum(sourceAfter);
  command.intent.result = true;
  // Killed before either catalog, after the target catalog, before the file.
  const struct {
    std::string target, source;
    bool fileMoved;
  } states[] = {{targetBefore, kCatalog, true}, {targetAfter, kCatalog, true},
                {targetBefore, kCatalog, false}};
  for (const auto& state : states) {
    dir.Write("tools/FILES.BBS", state.target);
    dir.Write("up/files.bbs", state.source);
    if (state.fileMoved) std::filesystem::rename(dir.Path("up/ARC.ZIP"), dir.Path("tools/ARC.ZIP"));
    CommandLog log;
    EXPECT_TRUE(FinishCommand(section, areas, command, files, log));
    EXPECT_EQ(dir.Read("tools/FILES.BBS"), targetAfter);
    EXPECT_EQ(dir.Read("up/files.bbs"), sourceAfter);
    EXPECT_TRUE(FinishCommand(section, areas, command, files, log));
    EXPECT_EQ(dir.Read("tools/FILES.BBS"), targetAfter);
    EXPECT_EQ(dir.Read("up/files.bbs"), sourceAfter);
    EXPECT_EQ(dir.Read("tools/ARC.ZIP"), "archive");
    EXPECT_FALSE(dir.Exists("up/ARC.ZIP"));
    // Without the journal nothing is guessed from the disk: the move fails.
    EXPECT_EQ(Move("M Uploads ARC.ZIP Tools"), 0);
    EXPECT_EQ(dir.Read("tools/FILES.BBS"), targetAfter);
    std::filesystem::rename(dir.Path("tools/ARC.ZIP"), dir.Path("up/ARC.ZIP"));
  }
}

// A catalog shared with another configuration: while another run holds its
// folder, D waits for it a bounded time, then changes nothing and leaves the
// request for the next run; once the folder is free, D runs.
TEST_F(CatalogEditTest, DescribeWaitsForAFolderAnotherRunHoldsAndOtherwiseLeavesTheRequest) {
  const int held = open(dir.Path("up").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  CommandLog log;
  log.SetLockWait(3, std::chrono::milliseconds(1));
  testing::internal::CaptureStdout();
  EXPECT_EQ(DescribeFile(section, "D Uploads arc.zip New", areas, reply, files, log), 0);
  fflush(stdout);
  EXPECT_TRUE(log.deferred());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Another run (process " + std::to_string(getpid()) + ") is using " + dir.Path("up/") +
                ", request 0 left for the next run\n");
  EXPECT_EQ(dir.Read("up/files.bbs"), kCatalog);
  close(held);
  CommandLog free;
  EXPECT_EQ(DescribeFile(section, "D Uploads arc.zip New", areas, reply, files, free), 1);
  EXPECT_FALSE(free.deferred());
}

// A catalog that exists only as its backup is put back before D or M.
TEST_F(CatalogEditTest, ACatalogLeftAsItsBackupIsPutBack) {
  std::filesystem::rename(dir.Path("up/files.bbs"), dir.Path("up/files.BAK"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(Describe("D Uploads readme.txt Read this", files), 1);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Catalog " + dir.Path("up/files.bbs") + " was missing, restored from " +
                dir.Path("up/files.BAK") + "\n");
  EXPECT_EQ(dir.Read("up/files.BAK"), kCatalog);
  EXPECT_EQ(dir.Read("up/files.bbs"), CrLf({"ARC.ZIP  Old desc", " continuation",
                                            "readme.txt Read this", "arc.zip Second"}));
}

}  // namespace
}  // namespace tessaron
