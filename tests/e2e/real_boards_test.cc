// End to end over boards as they are found in the wild: area lists with
// their own drive mappings, catalogs whose descriptions run over several
// lines, and file lists in 8-bit code pages with grouped sizes.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::CrLf;
using testing_support::RunTessaronIn;
using testing_support::TempDir;

// An area list whose section maps its own drive: the areas' directories are
// scanned where the mapping points, as their catalogs are read there.
TEST(RealBoardsTest, AnAreaListWithItsOwnDiskRedir) {
  TempDir board;
  board.Write("Tessaron.Cfg", CrLf({"AreaScan AREAS.LST", "AreaLine ^N ^P",
                                    "DiskRedir U:\\UP\\ board/up/", "JoinLines 1", "List ALL.TXT",
                                    "FileLine ^n|^q|^i", "List ^Pom.lst", "FileLine ^n"}));
  board.Write("AREAS.LST", CrLf({"UPLOADS U:\\UP\\"}));
  board.Write("board/up/FILES.BBS", CrLf({"NEW.ZIP  Fresh upload", "   | seen twice"}));
  board.Write("board/up/NEW.ZIP", "new");

  const auto run = RunTessaronIn(board.path(), {"LIST"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // JoinLines of an AreaScan section reaches no catalog: catalogs are read
  // with the global section.
  EXPECT_EQ(board.Read("ALL.TXT"), CrLf({"NEW.ZIP|board/up/NEW.ZIP|Fresh upload"}));
  EXPECT_EQ(board.Read("board/up/om.lst"), CrLf({"NEW.ZIP"}));
}

// A catalog in the style of many boards, with JoinLines set globally, and a
// Russian board's list in code page 866 with sizes in groups of three.
TEST(RealBoardsTest, ContinuedCatalogsAndCodePageLists) {
  TempDir board;
  board.Write("Tessaron.Cfg",
              CrLf({"JoinLines 1", "DescPool POOL.TXT", "AreaScan AREAS.LST", "AreaLine ^N ^P",
                    "List ALL.TXT", "FileLine ^n ^i", "DescScan RUS.LST", "FileLine ^n ^s ^d ^w",
                    "DescNode 2:5020/1", "GroupedSizes 1", "Keep8Bit 1"}));
  board.Write("AREAS.LST", CrLf({"UTILS area"}));
  board.Write("area/FILES.BBS",
              CrLf({"=== Utilities ===", "PKZ204G.EXE  PKZIP 2.04g, the archiver",
                    "             | of choice for most boards", "LHA.EXE      Yoshi's LHA",
                    "             + for every board"}));
  board.Write("area/PKZ204G.EXE", "pk");
  board.Write("area/LHA.EXE", "lha");
  // "Архиватор" and "Игра" in code page 866.
  std::tm listDate{};  // 2 January 2026: the note lines say 02.01.26
  listDate.tm_year = 2026 - 1900;
  listDate.tm_mday = 2;
  listDate.tm_hour = 12;
  board.WriteWithTime("RUS.LST",
                      CrLf({"ARJ.EXE  123,456  01.02.96  \x80\xe0\xe5\xa8\xa2\xa0\xe2\xae\xe0 ARJ",
                            "GAME.ZIP   4.608  02.02.96  \x88\xa3\xe0\xa0",
                            "GAME.ZIP      12  02.02.96  \x88\xa3\xe0\xa0 2"}),
                      timegm(&listDate));

  const auto pool = RunTessaronIn(board.path(), {"POOL"});
  ASSERT_EQ(pool.exitCode, 0) << pool.output;
  EXPECT_NE(pool.output.find("Scanning RUS.LST: Found 3 descriptions, merging..."),
            std::string::npos)
      << pool.output;
  EXPECT_EQ(board.Read("POOL.TXT"),
            CrLf({"ARJ.EXE\t\x80\xe0\xe5\xa8\xa2\xa0\xe2\xae\xe0 ARJ", "\t02.01.26 2:5020/1",
                  "GAME.ZIP\t\x88\xa3\xe0\xa0 2", "\t02.01.26 2:5020/1"}));

  const auto list = RunTessaronIn(board.path(), {"LIST"});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  EXPECT_EQ(board.Read("ALL.TXT"),
            CrLf({"PKZ204G.EXE PKZIP 2.04g, the archiver of choice for most boards",
                  "LHA.EXE Yoshi's LHA for every board"}));
}

}  // namespace
}  // namespace tessaron
