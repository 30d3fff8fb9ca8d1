/*
 * Tests the in-memory rewrite over catalogs of every shape, and each one twice to show that a
 * second run changes nothing. It then tests writing to disk through a FaultyFileSystem over a real
 * temporary directory, where each injected failure must leave the catalog's bytes unchanged,
 * report it on the console, and leave no hidden temporary file behind.
 */
#include "files/catalog_additions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/real_file_system.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::FaultyFileSystem;
using testing_support::TempDir;

// One addition names a file that catalogs in the cases hold; the other names a file that must be
// appended unless a line names it.
const std::vector<CatalogAddition> kAdditions = {{"EMPTY.ZIP", "[ACiD] Filled in"},
                                                 {"NEW.ZIP", "A new file"}};

TEST(CatalogAdditionsTest, FillsEmptyLinesAppendsTheRestAndKeepsEveryOtherByte) {
  // The content runs to 3009 characters, more than one piece, so the line must come back byte for
  // byte.
  const std::string longLine = "LONG.ZIP " + std::string(3000, 'l') + "\r\n";
  const struct {
    const char* what;
    std::string catalog, updated;
  } cases[] = {
      {"a missing catalog is made", "",
       "EMPTY.ZIP [0] [ACiD] Filled in\r\nNEW.ZIP A new file\r\n"},
      {"CR LF catalog: the empty line filled, the new line at the end",
       "; comment\r\nempty.zip  [3]\r\nOLD.ZIP Kept\r\n",
       "; comment\r\nempty.zip  [3] [ACiD] Filled in\r\nOLD.ZIP Kept\r\nNEW.ZIP A new file\r\n"},
      {"LF catalog gets LF lines", "OLD.ZIP Kept\nEMPTY.ZIP\n",
       "OLD.ZIP Kept\nEMPTY.ZIP [0] [ACiD] Filled in\nNEW.ZIP A new file\n"},
      {"a last line without its line end", "OLD.ZIP Kept\r\nEMPTY.ZIP /b",
       "OLD.ZIP Kept\r\nEMPTY.ZIP /b [0] [ACiD] Filled in\r\nNEW.ZIP A new file\r\n"},
      {"a last line with a description and no line end", "OLD.ZIP Kept",
       "OLD.ZIP Kept\r\nEMPTY.ZIP [0] [ACiD] Filled in\r\nNEW.ZIP A new file\r\n"},
      {"a closing Ctrl-Z stays last", "OLD.ZIP Kept\r\n\x1A",
       "OLD.ZIP Kept\r\nEMPTY.ZIP [0] [ACiD] Filled in\r\nNEW.ZIP A new file\r\n\x1A"},
      {"a line with a description is left, and not named again",
       "EMPTY.ZIP Its own text\r\nNEW.ZIP\r\n",
       "EMPTY.ZIP Its own text\r\nNEW.ZIP A new file\r\n"},
      {"both lines of a name named twice are filled", "NEW.ZIP\r\nnew.zip [1]\r\nEMPTY.ZIP x\r\n",
       "NEW.ZIP A new file\r\nnew.zip [1] A new file\r\nEMPTY.ZIP x\r\n"},
      {"a long line and a line with NUL are left as they are, their names named",
       longLine + std::string("NEW.ZIP\0 rest\r\n", 15) + "EMPTY.ZIP Text\r\n",
       longLine + std::string("NEW.ZIP\0 rest\r\n", 15) + "EMPTY.ZIP Text\r\n"},
      {"a file named in the rest of a long line is named",
       "X.ZIP " + std::string(2041, 'x') + "NEW.ZIP rest\r\nEMPTY.ZIP x\r\n",
       "X.ZIP " + std::string(2041, 'x') + "NEW.ZIP rest\r\nEMPTY.ZIP x\r\n"},
      {"continuation and comment lines untouched", "EMPTY.ZIP\r\n   | continued\r\n-----\r\n",
       "EMPTY.ZIP [0] [ACiD] Filled in\r\n   | continued\r\n-----\r\nNEW.ZIP A new file\r\n"},
  };
  for (const auto& c : cases) {
    // The count starts at 99, so the later check proves that the function stores 0 rather than
    // leaving it alone.
    size_t written = 99;
    EXPECT_EQ(CatalogWithAdditions(c.catalog, kAdditions, &written), c.updated) << c.what;
    // Run again over its own result: nothing more to write.
    EXPECT_EQ(CatalogWithAdditions(c.updated, kAdditions, &written), c.updated) << c.what;
    // The first pass named every addition on a line with text, so the second pass must report that
    // it wrote nothing.
    EXPECT_EQ(written, 0u) << c.what;
  }
}

class WriteCatalogAdditionsTest : public testing::Test {
 protected:
  // The faulty file system wraps the real one and fails only where a test tells it to.
  WriteCatalogAdditionsTest() : files_(real_) {}
  std::string Catalog() const { return dir_.Path("AREA/FILES.BBS"); }
  TempDir dir_;
  RealFileSystem real_;
  FaultyFileSystem files_;
  const std::string old_ = "OLD.ZIP Kept\r\nEMPTY.ZIP\r\n";
};

TEST_F(WriteCatalogAdditionsTest, ReplacesTheCatalogAndKeepsTheOldOneAsBackup) {
  dir_.Write("AREA/FILES.BBS", old_);
  dir_.Write("AREA/FILES.BAK", "older");
  // The catalog is given in lower case, yet the upper-case FILES.BBS and FILES.BAK must be the
  // files that change, so the existing file is found regardless of letter case.
  EXPECT_TRUE(WriteCatalogAdditions(files_, dir_.Path("AREA/files.bbs"), kAdditions));
  EXPECT_EQ(dir_.Read("AREA/FILES.BBS"),
            "OLD.ZIP Kept\r\nEMPTY.ZIP [0] [ACiD] Filled in\r\nNEW.ZIP A new file\r\n");
  EXPECT_EQ(dir_.Read("AREA/FILES.BAK"), old_);
  // The temporary file's name begins with a dot, as the fault patterns show, so an empty list of
  // hidden files proves that it was removed.
  EXPECT_TRUE(real_.ListHiddenFiles(dir_.Path("AREA")).empty());
  // Nothing left to add: the catalog is not written again.
  dir_.Write("AREA/FILES.BAK", "kept");
  // The second run finds nothing to add, so it must not replace the catalog; the backup written as
  // "kept" shows that.
  EXPECT_TRUE(WriteCatalogAdditions(files_, Catalog(), kAdditions));
  EXPECT_EQ(dir_.Read("AREA/FILES.BAK"), "kept");
}

TEST_F(WriteCatalogAdditionsTest, MakesAMissingCatalogWithoutABackup) {
  dir_.MakeDir("AREA");
  EXPECT_TRUE(WriteCatalogAdditions(files_, Catalog(), kAdditions));
  EXPECT_EQ(dir_.Read("AREA/FILES.BBS"), "EMPTY.ZIP [0] [ACiD] Filled in\r\nNEW.ZIP A new file\r\n");
  // When there was no old catalog, there is nothing to keep, so no backup appears.
  EXPECT_FALSE(dir_.Exists("AREA/FILES.BAK"));
}

// Whatever fails, the catalog holds what it held, and no temporary file stays.
TEST_F(WriteCatalogAdditionsTest, AFaultLeavesTheCatalogAsItWas) {
  const struct {
    const char* what;
    // Each fault sets up the file system before the call; the patterns match the catalog, its
    // backup, or the dot-prefixed temporary file.
    std::function<void(FaultyFileSystem&)> fault;
  } cases[] = {
      {"the catalog cannot be opened", [](FaultyFileSystem& f) { f.FailOpen("FILES.BBS"); }},
      {"disk full", [](FaultyFileSystem& f) { f.FailWritesAfter(".FILES.BBS.", 10); }},
      {"close fails", [](FaultyFileSystem& f) { f.FailClose(".FILES.BBS."); }},
      {"the backup cannot be made", [](FaultyFileSystem& f) { f.FailRename("FILES.BAK"); }},
      {"the new catalog cannot be put in place",
       [](FaultyFileSystem& f) { f.FailRename(".FILES.BBS."); }},
  };
  for (const auto& c : cases) {
    // A fresh directory and file system for each case keep one case's faults from reaching the
    // next.
    TempDir dir;
    RealFileSystem real;
    FaultyFileSystem files(real);
    c.fault(files);
    dir.Write("AREA/FILES.BBS", old_);
    // The console report goes to standard output, so it is captured to check that every failure
    // path reports the catalog by its path.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(WriteCatalogAdditions(files, dir.Path("AREA/FILES.BBS"), kAdditions)) << c.what;
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("Catalog " + dir.Path("AREA/FILES.BBS") + " not updated: "),
              std::string::npos)
        << c.what << ": " << console;
    // Whatever step fails, the catalog holds its old bytes and no temporary file remains.
    EXPECT_EQ(dir.Read("AREA/FILES.BBS"), old_) << c.what;
    EXPECT_TRUE(real.ListHiddenFiles(dir.Path("AREA")).empty()) << c.what;
  }
}

}  // namespace
}  // namespace tessaron
