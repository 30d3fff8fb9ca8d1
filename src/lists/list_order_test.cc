#include "lists/list_order.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/packed_date.h"

namespace tessaron {
namespace {

// A few areas and files made directly, in FileTable order.
struct Board {
  std::vector<std::unique_ptr<AreaEntry>> areas;
  FileTable files;

  AreaEntry* Area(const std::string& name) {
    areas.push_back(std::make_unique<AreaEntry>());
    areas.back()->record.name = name;
    return areas.back().get();
  }
  FileEntry* File(AreaEntry* area, const std::string& name, PackedDate date = 0,
                  uint64_t downloads = 0) {
    auto file = std::make_unique<FileEntry>();
    file->area = area;
    file->name = name;
    file->writeDate = date;
    file->downloadCount = downloads;
    file->size = 1;
    files.entries.push_back(std::move(file));
    return files.entries.back().get();
  }
  ListTable All() const {
    ListTable list;
    for (const auto& file : files.entries) list.entries.push_back(file.get());
    return list;
  }
};

std::vector<std::string> Names(const ListTable& list, size_t n) {
  std::vector<std::string> names;
  for (size_t i = 0; i < n; ++i) names.push_back(list.entries[i]->name);
  return names;
}

std::vector<std::string> Ordered(const Board& board, int sortList, int maxFiles = 0) {
  SectionRecord section;
  section.SortList = static_cast<int16_t>(sortList);
  section.MaxFiles = static_cast<int16_t>(maxFiles);
  ListTable list = board.All();
  const size_t n = OrderList(section, list, list.entries.size());
  EXPECT_EQ(list.entries.size(), n);
  return Names(list, n);
}

using Names_ = std::vector<std::string>;

TEST(ListOrder, UnknownOrdersKeepTheFilterOrder) {
  Board board;
  AreaEntry* b = board.Area("B");
  board.File(b, "z.zip");
  board.File(b, "a.zip");
  for (const int sortList : {0, 8, -1}) EXPECT_EQ(Ordered(board, sortList), (Names_{"z.zip", "a.zip"}));
}

TEST(ListOrder, AreaAndNameOrders) {
  Board board;
  AreaEntry* utils = board.Area("UTILS");
  AreaEntry* games = board.Area("games");
  board.File(utils, "B.ZIP", MakePackedDate(1, 1, 2000));
  board.File(utils, "a.zip", MakePackedDate(2, 1, 2000));
  board.File(games, "_first.zip", MakePackedDate(3, 1, 2000));
  EXPECT_EQ(Ordered(board, kSortFileName), (Names_{"_first.zip", "a.zip", "B.ZIP"}));
  EXPECT_EQ(Ordered(board, kSortAreaFileName), (Names_{"_first.zip", "a.zip", "B.ZIP"}));
  EXPECT_EQ(Ordered(board, kSortAreaFileDate), (Names_{"_first.zip", "a.zip", "B.ZIP"}));
  const Names_ byArea = Ordered(board, kSortArea);
  EXPECT_EQ(byArea.front(), "_first.zip");
}

TEST(ListOrder, FileDateIgnoresTheTimeOfDay) {
  Board board;
  AreaEntry* area = board.Area("A");
  FileEntry* early = board.File(area, "zeta.zip", MakePackedDate(5, 3, 1996));
  FileEntry* late = board.File(area, "alpha.zip", MakePackedDate(5, 3, 1996));
  early->writeTime = MakePackedTime(8, 0, 0);
  late->writeTime = MakePackedTime(23, 0, 0);
  board.File(area, "new.zip", MakePackedDate(6, 3, 1996));
  board.File(area, "old.zip", MakePackedDate(1, 1, 1980));
  EXPECT_EQ(Ordered(board, kSortFileDate), (Names_{"new.zip", "alpha.zip", "zeta.zip", "old.zip"}));
}

TEST(ListOrder, DownloadsHighestFirstThenByName) {
  Board board;
  AreaEntry* area = board.Area("A");
  board.File(area, "b.zip", 0, 5);
  board.File(area, "c.zip", 0, 12);
  board.File(area, "a.zip", 0, 5);
  board.File(area, "d.zip", 0, 65535);
  board.File(area, "e.zip", 0, 70000);          // beyond 16 bits
  board.File(area, "f.zip", 0, 5000000000ULL);  // beyond 32 bits
  EXPECT_EQ(Ordered(board, kSortDownload),
            (Names_{"f.zip", "e.zip", "d.zip", "c.zip", "a.zip", "b.zip"}));
}

TEST(ListOrder, DuplicateNamesOnly) {
  Board board;
  AreaEntry* one = board.Area("ONE");
  AreaEntry* two = board.Area("TWO");
  board.File(one, "FOO.ZIP");
  board.File(two, "FOO.ARJ");
  board.File(one, "BAR.ZIP");
  EXPECT_EQ(Ordered(board, kSortDupeFileName), (Names_{"FOO.ARJ", "FOO.ZIP"}));

  Board twice;
  AreaEntry* a = twice.Area("A");
  AreaEntry* b = twice.Area("B");
  twice.File(a, "foo.zip");
  twice.File(b, "FOO.ZIP");
  twice.File(a, "other.zip");
  EXPECT_EQ(Ordered(twice, kSortDupeFileName).size(), 2u);

  // The base name ends at the first dot: FOO.TAR.GZ and FOO.ZIP are one name.
  Board dotted;
  AreaEntry* d = dotted.Area("D");
  dotted.File(d, "FOO.ZIP");
  dotted.File(d, "FOO.TAR.GZ");
  dotted.File(d, "FOOBAR.ZIP");
  EXPECT_EQ(Ordered(dotted, kSortDupeFileName), (Names_{"FOO.TAR.GZ", "FOO.ZIP"}));

  Board distinct;
  AreaEntry* c = distinct.Area("C");
  distinct.File(c, "a.zip");
  distinct.File(c, "b.zip");
  EXPECT_TRUE(Ordered(distinct, kSortDupeFileName).empty());
}

TEST(ListOrder, MaxFilesCutsAfterOrdering) {
  Board board;
  AreaEntry* area = board.Area("A");
  for (int i = 0; i < 25; ++i) board.File(area, std::string(1, static_cast<char>('y' - i)) + ".zip");
  const Names_ first10 = Ordered(board, kSortFileName, 10);
  ASSERT_EQ(first10.size(), 10u);
  EXPECT_EQ(first10.front(), "a.zip");
  EXPECT_EQ(first10.back(), "j.zip");
  // A negative MaxFiles is no limit.
  EXPECT_EQ(Ordered(board, kSortFileName, -5).size(), 25u);

  Board dupes;
  AreaEntry* one = dupes.Area("ONE");
  AreaEntry* two = dupes.Area("TWO");
  for (const char* name : {"a.zip", "b.zip", "c.zip"}) {
    dupes.File(one, name);
    dupes.File(two, name);
  }
  dupes.File(one, "single.zip");
  EXPECT_EQ(Ordered(dupes, kSortDupeFileName, 3).size(), 3u);
}

// The comparators, each a chain of keys: negative when a goes first.
TEST(ListOrder, ComparatorsTellWhichGoesFirst) {
  Board board;
  AreaEntry* games = board.Area("games");
  AreaEntry* utils = board.Area("UTILS");
  const FileEntry& older = *board.File(utils, "b.zip", MakePackedDate(1, 1, 2000), 7);
  const FileEntry& newer = *board.File(games, "C.ZIP", MakePackedDate(2, 1, 2000), 3);
  const FileEntry& sameDay = *board.File(games, "a.zip", MakePackedDate(2, 1, 2000), 3);
  EXPECT_LT(CompareArea(newer, older), 0);               // games before UTILS
  EXPECT_EQ(CompareArea(newer, sameDay), 0);
  EXPECT_LT(CompareFileName(sameDay, older), 0);         // a before b
  EXPECT_GT(CompareFileName(newer, older), 0);           // C after b: A to Z folded
  EXPECT_LT(CompareFileDate(newer, older), 0);           // the later date first
  EXPECT_LT(CompareFileDate(sameDay, newer), 0);         // one day: by name
  EXPECT_LT(CompareAreaFileName(sameDay, newer), 0);
  EXPECT_LT(CompareAreaFileName(newer, older), 0);       // the area decides first
  EXPECT_LT(CompareAreaFileDate(newer, older), 0);
  EXPECT_LT(CompareAreaFileDate(sameDay, newer), 0);
  EXPECT_LT(CompareDownloads(older, newer), 0);          // the higher counter first
  EXPECT_LT(CompareDownloads(sameDay, newer), 0);        // equal counters: by name
}

// The sort works on keys made once per entry; it must give exactly the order
// the rules define, written out here: names compared byte by byte as unsigned
// numbers with only A to Z folded (bytes from 128 up unfolded, "[", "_" and
// "`" before the letters), a name before the longer names it begins, names
// that agree in their first eight bytes, later dates and higher counters
// first, and entries equal for the order (names equal but for case, areas
// named alike but for case) in the filter's order.
TEST(ListOrder, HardNamesInEveryOrderAsTheRulesGiveThem) {
  Board board;
  AreaEntry* areas[] = {board.Area("UTILS"), board.Area("utils"), board.Area("Games"),
                        board.Area("\xe4rger"), board.Area("_misc"), board.Area("UTIL"),
                        board.Area("")};
  const std::string names[] = {
      "README.TXT", "readme.txt", "ReadMe.Txt", "README",      "READ",        "readme.txt1",
      "abcdefgh",   "ABCDEFGH",   "abcdefghi",  "abcdefgH.ZIP", "abcdefgg.zip", "abcdefg",
      "\xe4pfel.zip", "\xc4PFEL.ZIP", "zebra.zip", "\x80.zip", "_under.zip", "[bracket].zip",
      "Z.ZIP",      "z.zip",      "",           std::string("nul\0a", 5), std::string("nul", 3),
      "\xff",       "~tilde",     "`tick",
  };
  // File i lies in area i % 7, is dated 1 + i % 3 January 2000 (none when i %
  // 5 is 0) and was downloaded 65535 times when i % 4 is 0, else i % 2 times.
  size_t i = 0;
  for (const std::string& name : names) {
    const PackedDate date = MakePackedDate(static_cast<unsigned>(1 + i % 3), 1, 2000);
    board.File(areas[i % std::size(areas)], name, i % 5 == 0 ? 0 : date,
               static_cast<uint16_t>(i % 4 == 0 ? 65535 : i % 2));
    ++i;
  }
  board.File(nullptr, "orphan.zip");  // no area: sorts as an area without a name
  const std::string nul("nul\0a", 5);
  const struct {
    int sortList;
    Names_ expected;
  } orders[] = {
      {kSortArea,
       {"abcdefgh", "\xc4PFEL.ZIP", "", "orphan.zip", "READ", "abcdefg", "Z.ZIP", "`tick",
        "ReadMe.Txt", "abcdefgH.ZIP", "_under.zip", "\xff", "readme.txt1", "\xe4pfel.zip", "z.zip",
        "README.TXT", "readme.txt", "ABCDEFGH", "abcdefghi", "zebra.zip", "\x80.zip", nul, "nul",
        "README", "abcdefgg.zip", "[bracket].zip", "~tilde"}},
      {kSortFileName,
       {"", "[bracket].zip", "_under.zip", "`tick", "abcdefg", "abcdefgg.zip", "abcdefgh",
        "ABCDEFGH", "abcdefgH.ZIP", "abcdefghi", "nul", nul, "orphan.zip", "READ", "README",
        "README.TXT", "readme.txt", "ReadMe.Txt", "readme.txt1", "Z.ZIP", "z.zip", "zebra.zip",
        "~tilde", "\x80.zip", "\xc4PFEL.ZIP", "\xe4pfel.zip", "\xff"}},
      {kSortFileDate,
       {"[bracket].zip", "abcdefg", "abcdefghi", "ReadMe.Txt", "zebra.zip", "\xff", "_under.zip",
        "ABCDEFGH", "nul", "READ", "readme.txt", "z.zip", "\xc4PFEL.ZIP", "abcdefgh",
        "abcdefgH.ZIP", nul, "README", "Z.ZIP", "~tilde", "\xe4pfel.zip", "", "`tick",
        "abcdefgg.zip", "orphan.zip", "README.TXT", "readme.txt1", "\x80.zip"}},
      {kSortAreaFileName,
       {"", "abcdefgh", "orphan.zip", "\xc4PFEL.ZIP", "`tick", "abcdefg", "READ", "Z.ZIP",
        "_under.zip", "abcdefgH.ZIP", "ReadMe.Txt", "\xff", "readme.txt1", "z.zip", "\xe4pfel.zip",
        "ABCDEFGH", "abcdefghi", "nul", nul, "README.TXT", "readme.txt", "zebra.zip", "\x80.zip",
        "[bracket].zip", "abcdefgg.zip", "README", "~tilde"}},
      {kSortAreaFileDate,
       {"\xc4PFEL.ZIP", "abcdefgh", "", "orphan.zip", "abcdefg", "READ", "Z.ZIP", "`tick",
        "ReadMe.Txt", "\xff", "_under.zip", "abcdefgH.ZIP", "z.zip", "\xe4pfel.zip", "readme.txt1",
        "abcdefghi", "zebra.zip", "ABCDEFGH", "nul", "readme.txt", nul, "README.TXT", "\x80.zip",
        "[bracket].zip", "README", "~tilde", "abcdefgg.zip"}},
      {kSortDownload,
       {"", "_under.zip", "abcdefghi", "READ", "README.TXT", "~tilde", "\xe4pfel.zip",
        "[bracket].zip", "`tick", "abcdefg", "ABCDEFGH", "abcdefgH.ZIP", nul, "README",
        "readme.txt", "readme.txt1", "z.zip", "\x80.zip", "\xc4PFEL.ZIP", "\xff", "abcdefgg.zip",
        "abcdefgh", "nul", "orphan.zip", "ReadMe.Txt", "Z.ZIP", "zebra.zip"}},
  };
  for (const auto& order : orders) {
    EXPECT_EQ(Ordered(board, order.sortList), order.expected) << "SortList " << order.sortList;
  }
}

}  // namespace
}  // namespace tessaron
