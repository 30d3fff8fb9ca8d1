/*
 * Builds a temporary folder of sound and damaged Squish bases, JAM bases and message folders. Each
 * section name is parsed with ParseMessageAreaName, and ProbeMessageArea must return exactly the
 * expected problem text for the type and path it yields.
 */
#include "msgbase/message_bases.h"

#include <gtest/gtest.h>

#include "platform/real_file_system.h"
#include "support/jam_base_bytes.h"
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
  // HALF has a .SQD file but no .SQI file.
  dir.Write("HALF.SQD", base.sqd);
  // BAD holds 300 bytes of junk; SHORT holds only the first 100 bytes of a sound .SQD.
  dir.Write("BAD.SQD", std::string(300, 'x'));
  dir.Write("BAD.SQI", "");
  dir.Write("SHORT.SQD", base.sqd.substr(0, 100));
  dir.Write("SHORT.SQI", "");
  const auto jam = testing_support::BuildJamBase({});
  // Each stem gets a copy of one sound JAM base, spoilt in one way.
  for (const std::string stem : {"J", "NOJLR", "BADJ", "CUT"}) {
    // BADJ has its first three bytes replaced, so its header does not check.
    dir.Write(stem + ".JHR", stem == "BADJ" ? "JAN" + jam.jhr.substr(3) : jam.jhr);
    dir.Write(stem + ".JDT", jam.jdt);
    // CUT gets 3 extra index bytes, so the index is not whole 8-byte records.
    dir.Write(stem + ".JDX", stem == "CUT" ? jam.jdx + "xyz" : jam.jdx);
    if (stem != "NOJLR") dir.Write(stem + ".JLR", jam.jlr);
  }
  dir.MakeDir("NETMAIL");
  // AFILE is a plain file, where a folder is expected.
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
      {"!" + d + "j", ""},
      {"!" + d + "NOJLR",
       "the JAM file " + d + "NOJLR.jlr cannot be read: No such file or directory"},
      {"!" + d + "BADJ", d + "BADJ.jhr is not a JAM base: its header does not check"},
      {"!" + d + "CUT", d + "CUT.jdx is not a JAM index: it is not whole records of 8 bytes"},
      {"!" + d + "NONE", "the JAM file " + d + "NONE.jhr cannot be read: No such file or directory"},
      {"!", "no base named after the \"!\""},
      {d + "NETMAIL", ""},
      {d + "NOWHERE",
       "the message folder " + d + "NOWHERE cannot be read: No such file or directory"},
      {d + "AFILE", "the message folder " + d + "AFILE cannot be read: Not a directory"},
      {"", "no message folder named"},
  };
  for (const auto& c : cases) {
    const MessageAreaName name = ParseMessageAreaName(c.name);
    // The section name is streamed with a failing expectation so that the failing case can be told
    // apart.
    EXPECT_EQ(ProbeMessageArea(files, name.type, name.path), c.problem) << c.name;
  }
}

}  // namespace
}  // namespace tessaron
