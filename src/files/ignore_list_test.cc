/*
 * Checks which uncataloged names IsIgnoredFile leaves out, with a table of IgnoreFile lists and
 * names, and checks that each ignored name is logged as spelled while a kept name is not.
 */
#include "files/ignore_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/log_lines.h"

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
  // Each case gets a fresh section, so no IgnoreFile list carries over into the next case.
  for (const auto& c : cases) {
    SectionRecord section;
    section.IgnoreFile = c.ignoreFile;
    EXPECT_EQ(IsIgnoredFile(section, c.name), c.ignored) << c.name;
  }
}

TEST(IsIgnoredFileTest, LogsEachIgnoredFile) {
  testing_support::LogLines log(5);
  SectionRecord section;
  section.IgnoreFile = {"TMP"};
  // Files.Bbs is caught by the FILES. rule alone, whatever its letter case, and the log line keeps
  // its own spelling.
  IsIgnoredFile(section, "Files.Bbs");
  IsIgnoredFile(section, "tmp1.zip");
  IsIgnoredFile(section, "KEEP.ZIP");
  EXPECT_THAT(log.Lines(),
              testing::ElementsAre("Ignoring file Files.Bbs", "Ignoring file tmp1.zip"));
}

}  // namespace
}  // namespace tessaron
