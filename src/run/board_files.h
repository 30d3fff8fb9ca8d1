// The files the board runs on, which the robot's M command never moves (see
// mail/move_rules.h): the configuration file, the area file and area lists,
// the lists and their include files, the pool and its backup, the foreign
// lists, the log, the help files and the message areas (every area's catalog
// and its backup the robot takes from the area table itself). Gathered from
// the configuration before any switch of the run empties a setting (the pool
// name without -p), so that what is protected does not depend on the
// switches; the lists named per area once the areas are collected.
#ifndef TESSARON_RUN_BOARD_FILES_H_
#define TESSARON_RUN_BOARD_FILES_H_

#include <string>

#include "areas/area_table.h"
#include "config/section_record.h"
#include "mail/move_rules.h"
#include "run/command_line.h"

namespace tessaron {

// The run log's path: LogFile, or TESSARON.LOG in the current folder.
std::string LogFilePath(const SectionRecord& global);

// The files the configuration names.
ProtectedFiles ConfiguredFiles(const RunOptions& options, const SectionTable& sections);

// Adds the lists named per area.
void AddAreaFiles(const SectionTable& sections, const AreaTable& areas, ProtectedFiles* board);

}  // namespace tessaron

#endif  // TESSARON_RUN_BOARD_FILES_H_
