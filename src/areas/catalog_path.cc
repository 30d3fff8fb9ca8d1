#include "areas/catalog_path.h"

#include "areas/disk_redir.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

constexpr const char* kDefaultCatalog = "files.bbs";

char SeparatorOf(const std::string& path) {
  const bool backslash = path.find('\\') != std::string::npos;
  const bool slash = path.find('/') != std::string::npos;
  return backslash && !slash ? '\\' : '/';
}

}  // namespace

void SetCatalogPath(const SectionRecord& section, AreaRecord& record) {
  std::string& path = record.downloadPath;
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += SeparatorOf(path);
  if (record.catalogPath.empty()) record.catalogPath = path + kDefaultCatalog;
  record.catalogPath = ApplyDiskRedir(section.DiskRedir, record.catalogPath);
  // Deviation (mended fault): the directory scan takes the same section's entries. Scanning
  // with the global entries only, an area of an AreaScan section whose own
  // DiskRedir maps its path could never list a file.
  record.scanPath = ApplyDiskRedir(section.DiskRedir, path);
  Log(4, "File catalog is %s", record.catalogPath.c_str());
}

}  // namespace tessaron
