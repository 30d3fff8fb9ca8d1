#include "run/driver.h"

#include <string>

#include "areas/collect_areas.h"
#include "check/run_check.h"
#include "config/configuration_reader.h"
#include "files/catalog_collector.h"
#include "lists/list_filter.h"
#include "lists/list_writer.h"
#include "mail/request_scan.h"
#include "msgbase/message_bases.h"
#include "platform/read_only_file_system.h"
#include "platform/real_file_system.h"
#include "pool/pool_update.h"
#include "run/board_files.h"
#include "run/command_line.h"
#include "run/program_info.h"
#include "run/run_lock.h"
#include "run/run_tables.h"
#include "runtime/console.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

void OpenRunLog(const RunOptions& options, const SectionRecord& global, const Platform& platform) {
  if (options.logLevel == 0) return;  // no log file is created or touched
  OpenLog(options.logLevel, LogFilePath(global), platform.files, platform.clock);
  Log(1, " ");
  Log(1, "Tessaron 2.6 reading %s", options.configFile.c_str());
}

// Every List section in file order: select, order and write its list. The one
// ListTable serves every list in turn.
void WriteLists(const SectionTable& sections, RunTables& tables, const Platform& platform) {
  for (size_t i = 1; i < sections.size(); ++i) {
    const SectionRecord& section = sections[i];
    if (!section.name) {
      Console("Name of list missing, skipped.\n");
      continue;
    }
    if (section.type != SectionType::kList) continue;
    Log(2, "Creating list %s", section.name->c_str());
    const size_t count = FilterList(section, tables.files, tables.list, platform.clock);
    WriteList(section, tables.list, count, platform);
  }
}

void WriteElapsedTime(std::time_t start, const Platform& platform) {
  const std::time_t end = platform.clock.Now();
  const unsigned long elapsed = end > start ? static_cast<unsigned long>(end - start) : 0;
  Log(1, "Tessaron ended after %lu min. %lu sec.", elapsed / 60, elapsed % 60);
}

}  // namespace

int RunTessaron(int argc, const char* const* argv, const Platform& platform) {
  // Deviation: --help and --version are answered before anything else (no
  // banner, no configuration, no log): asked for help in a board's folder, the
  // program must not start the nightly job.
  const InfoRequest request = FindInfoRequest(argc, argv);
  if (request != InfoRequest::kNone) {
    if (request == InfoRequest::kHelp) WriteUsage();
    if (request == InfoRequest::kVersion) WriteVersion();
    FlushConsole();
    return kExitOk;
  }
  const std::time_t start = platform.clock.Now();
  WriteBanner();

  const RunOptions options = ParseCommandLine(argc, argv);
  if (options.check) {
    // Before the log is opened and the lock taken: a check writes nothing,
    // and what it reads through cannot write either.
    ReadOnlyFileSystem readOnly(platform.files);
    const CheckResult checked =
        RunCheck(options.configFile, Platform{readOnly, platform.clock, platform.commands});
    FlushConsole();
    switch (checked) {
      case CheckResult::kSound: return kExitOk;
      case CheckResult::kProblems: return kExitProblemsFound;
      case CheckResult::kNotRead: return kExitNoConfiguration;
    }
  }
  SectionTable sections;
  if (ReadConfiguration(options.configFile, &sections, kSectionCapacity, platform.files) == 0) {
    FlushConsole();
    return kExitNoConfiguration;
  }
  SectionRecord& global = sections.front();
  OpenRunLog(options, global, platform);

  // One run at a time: nothing is changed before the lock is held (see
  // run_lock.h); the lock is released when the run returns.
  const std::unique_ptr<RunLock> lock = TakeRunLock(options, sections, platform.files);
  if (!lock) {
    WriteElapsedTime(start, platform);
    CloseLog();
    FlushConsole();
    return kExitLocked;
  }
  // A pool that a killed run of an older build left only under its backup
  // name is put back before anything reads it.
  if ((options.pool || options.usePool) && HasText(global.DescPool)) {
    RestorePool(*global.DescPool, platform.files);
  }

  // Pool phase (POOL): every DescScan section that has a name, in order.
  if (options.pool && HasText(global.DescPool)) {
    Log(1, "Updating pool %s", global.DescPool->c_str());
    for (size_t i = 1; i < sections.size(); ++i) {
      if (sections[i].type == SectionType::kDescScan && sections[i].name) {
        ScanForeignList(sections[i], platform.files);
      }
    }
  }

  // The files the robot never moves, gathered before a switch empties a name.
  ProtectedFiles boardFiles = ConfiguredFiles(options, sections);

  // Without the use-pool switch the pool name is emptied; the text is shared by
  // every section that inherited it, so none of them consults the pool.
  if (!options.usePool && global.DescPool) global.DescPool->clear();

  int result = kExitOk;

  // Area phase (LIST or SCAN). The tables live until the end of the run: the
  // file, list and mail phases work on them. They grow as the board needs.
  RunTables tables;
  if (options.list || options.scan) {
    if (CollectAreas(sections, tables.areas, platform.files) == 0) result = kExitNoAreas;
  }

  // File and list phase (LIST, while the result is 0).
  if (options.list && result == kExitOk) {
    const size_t fileCount = CollectFiles(global, tables.areas, tables.files, platform.files);
    Log(1, "%llu files found", static_cast<unsigned long long>(fileCount));
    if (fileCount == 0) result = kExitNoFiles;
    if (result == kExitOk) WriteLists(sections, tables, platform);
  }

  // Mail phase (SCAN, whatever the result): every MailScan section with a name.
  if (options.scan) {
    MessageBases library(platform.files, platform.clock);
    // What the robot keeps across all sections: one MSGID serial per reply,
    // the wrong passwords per address, and its start for its time limit.
    RobotRun robot(platform.clock.Now());
    AddAreaFiles(sections, tables.areas, &boardFiles);
    robot.boardFiles() = std::move(boardFiles);
    for (size_t i = 1; i < sections.size(); ++i) {
      const SectionRecord& section = sections[i];
      if (section.type == SectionType::kMailScan && section.name) {
        ScanMailSection(section, tables.areas, platform, library, robot);
      }
    }
  }

  WriteElapsedTime(start, platform);
  CloseLog();
  FlushConsole();
  return result;
}

int RunTessaron(int argc, const char* const* argv) {
  RealFileSystem files;
  SystemClock clock;
  SystemCommandProcessor commands;
  const Platform platform{files, clock, commands};
  return RunTessaron(argc, argv, platform);
}

}  // namespace tessaron
