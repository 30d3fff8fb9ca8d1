// An archive as a file of a board: its FILE_ID.DIZ or DESC.SDI is read through
// libarchive from the memory file system, made one line of text and written
// into a catalog line, as LIST with ArchiveDesc does. The bounds are smaller
// than a run's, so that each input is quick; they are the same code.
#include "archive/archive_member.h"
#include "files/catalog_additions.h"
#include "files/catalog_line.h"
#include "files/descriptions/archive_text.h"
#include "fuzz_main_init.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaron::fuzzing::FuzzScope scope;
  scope.files.files["AREA/FILE.ZIP"] = std::string(reinterpret_cast<const char*>(data), size);
  tessaron::ArchiveLimits limits;
  limits.maxRead = 1 << 20;
  limits.maxUnpacked = 1 << 20;
  limits.maxEntries = 1000;
  const tessaron::ArchiveMember member =
      tessaron::ReadArchiveMember(scope.files, "AREA/FILE.ZIP", {"FILE_ID.DIZ", "DESC.SDI"}, limits);
  if (member.status != tessaron::MemberStatus::kFound) return 0;
  const std::string text = tessaron::ArchiveText(member.text);
  (void)tessaron::NewCatalogLine("FILE.ZIP", text);
  (void)tessaron::FilledCatalogLine("FILE.ZIP [3]", text);
  (void)tessaron::CatalogWithAdditions("FILE.ZIP\r\n\x1A", {{"FILE.ZIP", text}, {member.name, text}});
  return 0;
}
