/*
 * Checks SetCatalogPath, which gives the download path a final separator, derives a missing
 * catalog path from it and applies the section's DiskRedir entries to the catalog path. A table of
 * cases compares both paths, and a second test checks that a long catalog path is logged whole.
 */
#include "areas/catalog_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_lines.h"

namespace tessaron {
namespace {

using testing_support::LogLines;

// An empty catalogPath makes SetCatalogPath use the download path followed by "files.bbs".
struct CatalogCase {
  const char* what;
  std::string downloadPath;
  std::string catalogPath;  // as the area source gave it
  TextList diskRedir;
  std::string wantDownloadPath;
  std::string wantCatalogPath;
};

TEST(SetCatalogPathTest, NormalisesTheDownloadPathAndRedirectsTheCatalog) {
  // In "first matching entry wins", the entry "D:\" matches before the longer "D:\FILES\", so
  // "D:\FILES\files.bbs" becomes "X:\FILES\files.bbs". The blanks between a prefix and its
  // replacement are not part of the replacement, which still keeps the blank in "my files". An
  // entry with only a prefix removes that prefix, leaving "UP\files.bbs".
  const std::vector<CatalogCase> cases = {
      {"DOS path gets a backslash", "D:\\FILES", "", {}, "D:\\FILES\\", "D:\\FILES\\files.bbs"},
      {"Unix path gets a slash", "/srv/files", "", {}, "/srv/files/", "/srv/files/files.bbs"},
      {"mixed path gets a slash",
       "D:\\bbs/files",
       "",
       {},
       "D:\\bbs/files/",
       "D:\\bbs/files/files.bbs"},
      {"final slash is kept", "D:\\FILES/", "", {}, "D:\\FILES/", "D:\\FILES/files.bbs"},
      {"first matching entry wins",
       "D:\\FILES",
       "",
       {"D:\\ X:\\", "D:\\FILES\\ E:\\"},
       "D:\\FILES\\",
       "X:\\FILES\\files.bbs"},
      {"prefix ignores case",
       "D:\\FILES\\",
       "",
       {"d:\\files\\ /srv/bbs/"},
       "D:\\FILES\\",
       "/srv/bbs/files.bbs"},
      {"replacement may hold blanks",
       "D:\\UP",
       "",
       {"Q:\\ /nothing/", "D:\\   /srv/my files/"},
       "D:\\UP\\",
       "/srv/my files/UP\\files.bbs"},
      {"given catalog is redirected, not replaced",
       "D:\\FILES",
       "D:\\CATS\\FILES.LST",
       {"D:\\ /srv/"},
       "D:\\FILES\\",
       "/srv/CATS\\FILES.LST"},
      {"entry without replacement strips its prefix",
       "D:\\BBS\\UP",
       "",
       {"D:\\BBS\\"},
       "D:\\BBS\\UP\\",
       "UP\\files.bbs"},
  };
  for (const CatalogCase& c : cases) {
    SCOPED_TRACE(c.what);
    SectionRecord section;
    section.DiskRedir = c.diskRedir;
    AreaRecord record;
    record.downloadPath = c.downloadPath;
    record.catalogPath = c.catalogPath;
    SetCatalogPath(section, record);
    // The expected download paths differ from the input only by the added separator; DiskRedir
    // never touches them.
    EXPECT_EQ(record.downloadPath, c.wantDownloadPath);
    EXPECT_EQ(record.catalogPath, c.wantCatalogPath);
  }
}

TEST(SetCatalogPathTest, LogsTheCatalogWhole) {
  LogLines log(4);
  SectionRecord section;
  AreaRecord record;
  record.downloadPath = "/srv/" + std::string(100, 'd');  // beyond the old 80-byte room
  SetCatalogPath(section, record);
  const std::string want = "/srv/" + std::string(100, 'd') + "/files.bbs";
  EXPECT_EQ(record.catalogPath, want);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"File catalog is " + want});
}

}  // namespace
}  // namespace tessaron
