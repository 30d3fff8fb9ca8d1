#include "files/ignore_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/real_file_system.h"
#include "support/file_collection_log.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

TEST(IsIgnoredFileTest, CatalogsAndIgnoreFilePrefixes) {
  const struct {
    TextList ignoreFile;
    const char* name;
    bool ignored;
  } cases[] = {
      {{}, "FILES.BBS", true},
      {{}, "files.bak", true},  // whatever IgnoreFile holds
      {{}, "FILES", false},
      {{}, "FILESX.ZIP", false},
      {{"*.TMP"}, "JUNK.TMP", false},  // a prefix, not a mask
      {{"*.TMP"}, "*.TMP.ZIP", true},
      {{"desc", "temp"}, "TEMP0001.ZIP", true},
      {{"desc", "temp"}, "TEM.ZIP", false},
      {{""}, "ANY.ZIP", true},  // an empty entry ignores every uncataloged file
  };
  for (const auto& c : cases) {
    SectionRecord section;
    section.IgnoreFile = c.ignoreFile;
    EXPECT_EQ(IsIgnoredFile(section, c.name), c.ignored) << c.name;
  }
}

TEST(IsIgnoredFileTest, LogsEachIgnoredFile) {
  testing_support::TempDir dir;
  RealFileSystem files;
  testing_support::CapturedLog log(dir, files);
  SectionRecord section;
  section.IgnoreFile = {"TMP"};
  IsIgnoredFile(section, "Files.Bbs");
  IsIgnoredFile(section, "tmp1.zip");
  IsIgnoredFile(section, "KEEP.ZIP");
  EXPECT_THAT(log.Messages(),
              testing::ElementsAre("Ignoring file Files.Bbs", "Ignoring file tmp1.zip"));
}

}  // namespace
}  // namespace tessaron
