/*
 * Tests the pool searches, help and password commands against real files in a temporary directory.
 * Each pool test writes a pool file, points the section's DescPool at it and runs FindInPool or
 * SearchPool with a fresh cache. The assertions then check both the returned 1 or 0 and the exact
 * reply text. Pool and help files are written with CRLF line ends, and the expected replies end
 * each line with a lone CR.
 */
#include <gtest/gtest.h>

#include "mail/catalog_commands.h"
#include "platform/real_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::CrLf;
using testing_support::TempDir;

class PoolCommandsTest : public ::testing::Test {
 protected:
  // A cache that has read nothing yet, so each search reads the pool afresh.
  PoolCache& Fresh() {
    // The search reads whatever file the test last wrote, because a cache that kept an earlier
    // pool would hide the newer contents.
    cache = PoolCache();
    return cache;
  }
  PoolCache cache;
  PoolCommandsTest() {
    dir.Write("pool.txt",
              CrLf({"ARC.ZIP\tArchiver tool", "\t16.12.26 2:240/1", "ARCX.ZIP\tMore arc",
                    "README.TXT\tRead me first", "\t01.01.26 Other board"}));
    // The first pool entry has a note line below it, and so does the last; the middle entry
    // ARCX.ZIP has none, so a match on it copies one line.
    section.DescPool = std::make_shared<std::string>(dir.Path("pool.txt"));
  }
  TempDir dir;
  RealFileSystem files;
  SectionRecord section;
  ReplyText reply;
};

TEST_F(PoolCommandsTest, FindAndSearchCopyMatchingEntriesWithTheirNotes) {
  struct Case {
    char command;
    const char* line;
    int result;
    const char* reply;
  } cases[] = {
      {'F', "F arc", 1, "ARC.ZIP\tArchiver tool\r\t16.12.26 2:240/1\rARCX.ZIP\tMore arc\r"},
      {'F', "find ARC.ZIP ", 1, ""},  // the trailing blank is part of the search text
      {'F', "F readme.txt", 1, "README.TXT\tRead me first\r\t01.01.26 Other board\r"},
      {'F', "F Other", 1, ""},  // note lines are never entries
      {'F', "F", 0, ""},
      {'F', "F   ", 0, ""},
      {'S', "S tool", 1, "ARC.ZIP\tArchiver tool\r\t16.12.26 2:240/1\r"},
      {'S', "search ME FIRST", 1, "README.TXT\tRead me first\r\t01.01.26 Other board\r"},
      {'S', "S nothing", 1, ""},
      {'S', "S", 0, ""},
  };
  for (const Case& c : cases) {
    reply.Clear();
    const int result = c.command == 'F' ? FindInPool(section, c.line, reply, files, Fresh())
                                        : SearchPool(section, c.line, reply, files, Fresh());
    EXPECT_EQ(result, c.result) << c.line;
    EXPECT_EQ(reply.text(), c.reply) << c.line;
  }
}

TEST_F(PoolCommandsTest, WithoutAPoolTheSearchesFail) {
  // An empty pool name, a pool file that cannot be opened and no pool name at all each fail. None
  // of them writes to the reply.
  section.DescPool = std::make_shared<std::string>();
  EXPECT_EQ(FindInPool(section, "F arc", reply, files, Fresh()), 0);
  section.DescPool = std::make_shared<std::string>(dir.Path("missing.txt"));
  EXPECT_EQ(SearchPool(section, "S arc", reply, files, Fresh()), 0);
  section.DescPool = nullptr;
  EXPECT_EQ(SearchPool(section, "S arc", reply, files, Fresh()), 0);
  EXPECT_EQ(reply.text(), "");
}

TEST_F(PoolCommandsTest, AtMostOneHundredEntriesAndTheLastWithoutNotes) {
  std::string pool;
  // There are 101 entries, each with one note line. A match on all of them stops at
  // kMaxPoolMatches.
  for (int i = 0; i < 101; ++i) pool += "A" + std::to_string(1000 + i) + "\tx\r\n\tnote\r\n";
  dir.Write("pool.txt", pool);
  ASSERT_EQ(FindInPool(section, "F a", reply, files, Fresh()), 1);
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += "A" + std::to_string(1000 + i) + "\tx\r\tnote\r";
  // Entries 1000 to 1099 are expected; the 100th comes without its note and entry 1100 does not
  // come at all.
  expected.resize(expected.size() - std::string("\tnote\r").size());
  EXPECT_EQ(reply.text(), expected);
}

TEST_F(PoolCommandsTest, AReplyNeverPassesItsRoom) {
  std::string pool;
  for (int i = 0; i < 99; ++i)
    pool += "A" + std::to_string(1000 + i) + std::string(500, 'x') + "\r\n";
  dir.Write("pool.txt", pool);
  ASSERT_EQ(SearchPool(section, "S a", reply, files, Fresh()), 1);
  EXPECT_TRUE(reply.full());
  EXPECT_LT(reply.text().size(), kReplyRoom);
  EXPECT_EQ(reply.text().size() % 506, 0u);  // whole lines only
}

TEST_F(PoolCommandsTest, HelpLinesArriveWholeWithCarriageReturns) {
  const std::string line77(77, 'a'), line78(78, 'b'), line100(100, 'c');
  // The 78-character line arrives as one full piece followed by a lone line end, which is dropped.
  // The 100-character line arrives as 78 and 22 characters. The final "last" has no line end but
  // still gets a CR.
  dir.Write("help.txt", line77 + "\r\n" + line78 + "\r\n\r\n" + line100 + "\nlast");
  section.MailHelp = std::make_shared<std::string>(dir.Path("help.txt"));
  ASSERT_EQ(SendHelp(section, reply, files), 1);
  EXPECT_EQ(reply.text(), line77 + "\r" + line78 + "\r\r" + std::string(78, 'c') + "\r" +
                              std::string(22, 'c') + "\rlast\r");
  section.MailHelp = std::make_shared<std::string>(dir.Path("missing.txt"));
  EXPECT_EQ(SendHelp(section, reply, files), 0);
}

TEST(CheckPassword, AdmitsOnlyTheSendersOwnPassword) {
  SectionRecord section;
  // The entry for 2:240/6 has no password. The entry for 2:240/7.1 has a password holding a dot
  // and a colon, and a second entry for 2:240/5 follows the first.
  section.MailPasswd = {"2:240/5 Secret", "2:240/6", "2:240/7.1 pw.9:y", "2:240/5 Second"};
  struct Case {
    NetAddress sender;
    const char* line;
    int result;
  } cases[] = {
      {{2, 240, 5, 0}, "P secret", 1},
      {{2, 240, 5, 0}, "password SECRETandmore", 1},
      {{2, 240, 5, 0}, "P Second", 0},  // only the first entry of an address counts
      {{2, 240, 5, 0}, "P Secre", 0},
      {{2, 240, 5, 0}, "P", 0},
      {{2, 240, 5, 0}, "P  ", 0},
      {{2, 240, 6, 0}, "P x", 0},  // an entry without a password admits nobody
      {{2, 240, 8, 0}, "P Secret", 0},
      {{2, 240, 5, 1}, "P Secret", 0},
      {{2, 240, 7, 1}, "P pw.9:y", 1},  // the password does not change the address
      {{2, 240, 7, 9}, "P pw.9:y", 0},
  };
  ReplyText reply;
  for (const Case& c : cases) {
    EXPECT_EQ(CheckPassword(section, c.line, c.sender, reply), c.result) << c.line;
  }
  EXPECT_EQ(reply.text(), "");
  section.MailPasswd.clear();
  // With no password entries at all, no sender is admitted.
  EXPECT_EQ(CheckPassword(section, "P secret", {2, 240, 5, 0}, reply), 0);
}

}  // namespace
}  // namespace tessaron
