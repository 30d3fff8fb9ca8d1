#include "check/run_check.h"

#include <string>

#include "areas/check_areas.h"
#include "base/text_helpers.h"
#include "check/keyword_use.h"
#include "config/configuration_reader.h"
#include "config/keyword_table.h"
#include "lists/check_lists.h"
#include "mail/check_mail.h"
#include "pool/check_pool.h"
#include "runtime/console.h"

namespace tessaron {

namespace {

// The log file: the run appends to it, so its folder must take a new file
// and the file, when there, must be writable.
void CheckLogFile(const SectionRecord& global, FileSystem& files, Diagnostics& problems) {
  if (!HasText(global.LogFile)) return;
  const std::string& log = *global.LogFile;
  const LinePlace place = PlaceOf(global, LineOf(global, &SectionRecord::LogFile));
  FileResult access = files.CheckAccess(log, Access::kWriteFile);
  if (access.missing()) access = files.CheckAccess(DirectoryPart(log), Access::kWriteFolder);
  if (!access) {
    problems.Report(place, "LogFile " + log + ": the log cannot be written: " + access.reason());
  }
}

}  // namespace

CheckResult RunCheck(std::string_view configFile, const Platform& platform) {
  FileSystem& files = platform.files;
  ConfigFile config;
  if (!ReadConfigFile(configFile, files, &config)) return CheckResult::kNotRead;

  GatheredDiagnostics problems;
  SectionTable sections;
  if (BuildSections(config, &sections, kSectionCapacity, problems, ConfigUse::kCheck) == 0) {
    problems.WriteSorted();
    return CheckResult::kNotRead;
  }
  CheckKeywordUse(config, problems);
  {
    // The readers say what they do on the console; here only problems count.
    QuietConsole quiet;
    AreaTable areas;
    CheckAreas(sections, areas, files, problems);
    CheckLists(sections, areas, files, problems);
    CheckPool(sections, files, problems);
    CheckMail(sections, files, problems);
    CheckLogFile(sections.front(), files, problems);
  }
  problems.WriteSorted();
  const std::string name(configFile);
  if (problems.count() == 0) {
    Console("%s: no problems found\n", name.c_str());
    return CheckResult::kSound;
  }
  Console("%s: %zu problem%s found\n", name.c_str(), problems.count(),
          problems.count() == 1 ? "" : "s");
  return CheckResult::kProblems;
}

}  // namespace tessaron
