/*
 * Gathers the paths a run must leave in place. ConfiguredFiles reads them from the section table
 * once, before the driver empties any setting. AddAreaFiles later appends the list files named per
 * area, once the areas are collected. Both fill one ProtectedFiles in section order and keep
 * duplicates. The first section is taken as the global one, so the table must not be empty.
 */
#include "run/board_files.h"

#include "base/text_helpers.h"
#include "files/file_entry.h"
#include "lists/list_writer.h"
#include "mail/catalog_commands.h"
#include "mail/request_scan.h"
#include "msgbase/message_bases.h"

namespace tessaron {

namespace {

// Unset or empty texts add nothing, so optional settings need no check at each call.
void AddText(const SharedText& text, std::vector<std::string>* paths) {
  if (HasText(text)) paths->push_back(*text);
}

// A list's name without the "+" that makes it appended to.
std::string_view ListName(std::string_view name) {
  return name.starts_with('+') ? name.substr(1) : name;
}

}  // namespace

std::string LogFilePath(const SectionRecord& global) {
  return HasText(global.LogFile) ? *global.LogFile : "TESSARON.LOG";
}

ProtectedFiles ConfiguredFiles(const RunOptions& options, const SectionTable& sections) {
  ProtectedFiles board;
  std::vector<std::string>& files = board.files;
  files.push_back(options.configFile);
  files.push_back(LogFilePath(sections.front()));
  AddText(sections.front().AreaDat, &files);
  for (const SectionRecord& section : sections) {
    // Every section with a pool name adds it and its BAK backup, e.g. BBS\POOL.TXT and
    // BBS\POOL.BAK.
    if (HasText(section.DescPool)) {
      files.push_back(*section.DescPool);
      files.push_back(ReplaceExtension(*section.DescPool, "BAK"));
    }
    for (const TextList* lines :
         {&section.ListHeader, &section.ListFooter, &section.AreaHeader, &section.AreaFooter}) {
      for (const std::string& line : *lines) {
        if (line.starts_with('@')) files.push_back(line.substr(1));  // an include file
      }
    }
    if (!HasText(section.name)) continue;
    const std::string& name = *section.name;
    switch (section.type) {
      case SectionType::kAreaScan:
      case SectionType::kDescScan:
        files.push_back(name);
        break;
      case SectionType::kList:
        // A list named per area is added with the areas.
        if (name.find('^') == std::string::npos) files.emplace_back(ListName(name));
        break;
      case SectionType::kMailScan: {
        files.push_back(HelpFilePath(section));
        const MailArea area = MailAreaOf(section);
        if (area.path.empty()) break;
        // A path that MessageAreaFolder returns unchanged is a folder area; any other is kept as a
        // stem, e.g. the test expects $SQUISH\NET to give the stem SQUISH\NET.
        if (MessageAreaFolder(area.type, area.path) == area.path) {
          board.folders.push_back(area.path);
        } else {
          board.stems.push_back(area.path);
        }
        break;
      }
      case SectionType::kGlobal:
        break;
    }
  }
  return board;
}

void AddAreaFiles(const SectionTable& sections, const AreaTable& areas, ProtectedFiles* board) {
  for (const SectionRecord& section : sections) {
    // Only named List sections whose name holds '^' are expanded here; every other list was added
    // by ConfiguredFiles.
    if (section.type != SectionType::kList || !HasText(section.name) ||
        section.name->find('^') == std::string::npos) {
      continue;
    }
    for (const auto& area : areas.entries) {
      // A FileEntry with only its area set is enough for BuildListFileName to name that area's
      // list, e.g. OUT\^N.TXT for area GAMES gives OUT\GAMES.TXT.
      FileEntry file;
      file.area = area.get();
      board->files.push_back(BuildListFileName(file, ListName(*section.name)));
    }
  }
}

}  // namespace tessaron
