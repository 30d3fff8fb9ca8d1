#include "msgbase/message_bases.h"

#include <gtest/gtest.h>

#include "platform/real_file_system.h"
#include "support/squish_base_bytes.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::TempDir;

// Each format's probe says what keeps an area from being opened, by reading
// alone; a sound area gets "".
TEST(ProbeMessageAreaTest, EachFormatSaysWhatIsWrong) {
  TempDir dir;
  const auto base = testing_support::BuildSquishBase({});
  dir.Write("GOOD.SQD", base.sqd);
  dir.Write("GOOD.SQI", base.sqi);
  dir.Write("HALF.SQD", base.sqd);
  dir.Write("BAD.SQD", std::string(300, 'x'));
  dir.Write("BAD.SQI", "");
  dir.Write("SHORT.SQD", base.sqd.substr(0, 100));
  dir.Write("SHORT.SQI", "");
  dir.MakeDir("NETMAIL");
  dir.Write("AFILE", "");
  RealFileSystem files;
  const std::string d = dir.path() + "/";
  const struct {
    std::string name;
    std::string problem;
  } cases[] = {
      {"$" + d + "good", ""},  // any letter case, as the bases are opened
      {"$" + d + "HALF",
       "the Squish file " + d + "HALF.sqi cannot be read: No such file or directory"},
      {"$" + d + "NONE",
       "the Squish file " + d + "NONE.sqd cannot be read: No such file or directory"},
      {"$" + d + "BAD", d + "BAD.sqd is not a Squish base: its header does not check"},
      {"$" + d + "SHORT", d + "SHORT.sqd is not a Squish base: its header does not check"},
      {"$", "no base named after the \"$\""},
      {d + "NETMAIL", ""},
      {d + "NOWHERE",
       "the message folder " + d + "NOWHERE cannot be read: No such file or directory"},
      {d + "AFILE", "the message folder " + d + "AFILE cannot be read: Not a directory"},
      {"", "no message folder named"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProbeMessageArea(files, c.name), c.problem) << c.name;
  }
}

}  // namespace
}  // namespace tessaron
