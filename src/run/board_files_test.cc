/*
 * Builds a seven-section configuration by hand and gathers its protected files. It then empties
 * the pool name the way the driver does and adds the per-area lists for two areas. Finally it
 * checks every expected path, folder and stem.
 */
#include "run/board_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tessaron {
namespace {

// Settings hold shared texts; each call makes a new one.
SharedText Text(const char* text) { return std::make_shared<std::string>(text); }

SectionRecord Section(SectionType type, const char* name) {
  SectionRecord section;
  section.type = type;
  section.name = Text(name);
  return section;
}

bool Holds(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

TEST(BoardFilesTest, EveryFileTheConfigurationNamesWhateverTheSwitches) {
  SectionTable sections(1);
  // Room for all eight records keeps the global reference below valid while the other sections are
  // pushed.
  sections.reserve(8);
  SectionRecord& global = sections.front();
  global.AreaDat = Text("BBS\\FAREA.DAT");
  global.DescPool = Text("BBS\\POOL.TXT");
  global.ListHeader = {"@BBS\\HEADER.TXT", "Files of the board"};
  sections.push_back(Section(SectionType::kAreaScan, "BBS\\AREAS.LST"));
  sections.push_back(Section(SectionType::kDescScan, "IN\\OTHER.LST"));
  sections.push_back(Section(SectionType::kList, "+OUT\\ALL.TXT"));
  sections.back().AreaFooter = {"@BBS\\FOOTER.INC"};
  sections.push_back(Section(SectionType::kList, "OUT\\^N.TXT"));
  sections.push_back(Section(SectionType::kMailScan, "NETMAIL"));
  sections.back().MailHelp = Text("BBS\\ROBOT.USE");
  sections.push_back(Section(SectionType::kMailScan, "$SQUISH\\NET"));
  sections.push_back(Section(SectionType::kMailScan, "!JAM\\NET"));
  RunOptions options;
  options.configFile = "BOARD.CFG";

  ProtectedFiles board = ConfiguredFiles(options, sections);
  // The driver empties the pool's name without -p; what was gathered stays.
  global.DescPool->clear();
  AreaTable areas;
  for (const char* name : {"GAMES", "TEXTS"}) {
    auto area = std::make_unique<AreaEntry>();
    area->record.name = name;
    area->record.catalogPath = std::string("FILES\\") + name + "\\FILES.BBS";
    areas.entries.push_back(std::move(area));
  }
  AddAreaFiles(sections, areas, &board);

  // Tessaron.Use is expected from the mail sections that set no MailHelp, and BBS\POOL.TXT is
  // still held though its text was cleared after gathering.
  for (const char* path :
       {"BOARD.CFG", "TESSARON.LOG", "BBS\\FAREA.DAT", "BBS\\POOL.TXT", "BBS\\POOL.BAK",
        "BBS\\HEADER.TXT", "BBS\\FOOTER.INC", "BBS\\AREAS.LST", "IN\\OTHER.LST", "OUT\\ALL.TXT",
        "OUT\\GAMES.TXT", "OUT\\TEXTS.TXT", "BBS\\ROBOT.USE", "Tessaron.Use"}) {
    EXPECT_TRUE(Holds(board.files, path)) << path;
  }
  // The '^' list name itself is never listed; only its per-area names are.
  EXPECT_FALSE(Holds(board.files, "OUT\\^N.TXT"));
  // NETMAIL comes back unchanged as a folder, while the $ and ! names become stems without their
  // first character.
  EXPECT_EQ(board.folders, std::vector<std::string>{"NETMAIL"});
  EXPECT_EQ(board.stems, (std::vector<std::string>{"SQUISH\\NET", "JAM\\NET"}));
}

}  // namespace
}  // namespace tessaron
