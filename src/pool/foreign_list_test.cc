#include "pool/foreign_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tessaron {
namespace {

// A list file held in memory.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  long Read(char* buffer, size_t size) override {
    const size_t n = std::min(size, bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

std::vector<std::string> Items(std::string_view text) {
  std::vector<std::string> items;
  size_t pos = 0;
  while ((pos = text.find_first_not_of(' ', pos)) != std::string_view::npos) {
    const size_t end = std::min(text.find(' ', pos), text.size());
    items.emplace_back(text.substr(pos, end - pos));
    pos = end;
  }
  return items;
}

std::vector<std::string> Parse(std::string_view itemText, std::string listBytes,
                               const SectionRecord& section = {}) {
  TextReader list(std::make_unique<StringSource>(std::move(listBytes)));
  PoolEntryTable table;
  ParseForeignList(section, list, Items(itemText), &table);
  return table.entries;
}

TEST(ForeignListTest, ChecksFileNames) {
  struct Case {
    const char* token;
    bool valid;
  } cases[] = {
      {"FOO.ZIP", true},       {"ABCDEFGH.ZIP", true},
      {".ZIP", true},          {"A.B", true},
      {"{X}~_`$.!@#", true},   {"%&'()-.ZIP", true},
      {"README", false},       {"FILE.TEXT", false},
      {"ABCDEFGHI.ZI", false}, {"ABCDEFGH.ABCD", false},
      {"FOO+BAR.ZIP", false},  {"FOO,1.ZIP", false},
      {"M\x9AS.ZIP", false},   {"FOO.ZI\x7F", false},
      {"TAR.GZ.Z", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidFileName(c.token), c.valid) << c.token;
}

TEST(ForeignListTest, ChecksDatesAndSizes) {
  for (const char* date : {"1-2-95", "01/02/1995", "12.12.94*", "+1.1"}) {
    EXPECT_TRUE(IsValidDate(date)) << date;
  }
  for (const char* date : {"950102", "Jan-95", "1:2:95", "**"})
    EXPECT_FALSE(IsValidDate(date)) << date;
  for (const char* size : {"123456", "120K", "2m", "512b", "B"})
    EXPECT_TRUE(IsValidSize(size)) << size;
  for (const char* size : {"1.2M", "1,234", "12G", "-1"}) EXPECT_FALSE(IsValidSize(size)) << size;
}

TEST(ForeignListTest, SqueezesBlanks) {
  struct Case {
    std::string in, out;
    bool left;
  } cases[] = {
      {"  A \t\t tool", "A tool", true},
      {"A\x01\x1F"
       "B",
       "A B", true},
      {"tail  ", "tail ", true},
      {" \t\r ", "", false},
      {"", "", false},
      {"\x84umlaut", "\x84umlaut", true},  // only codes of 32 or less are blanks here
  };
  for (Case& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(SqueezeBlanks(&text), c.left) << c.in;
    EXPECT_EQ(text, c.out);
  }
}

struct ParseCase {
  const char* what;
  const char* items;
  std::string list;
  std::vector<std::string> entries;
};

TEST(ForeignListTest, ParsesListLines) {
  const std::string kFoo = "FOO.ZIP 12345 01-02-95 A tool\r\n";
  const std::string kMore = "          more text\r\n";
  const std::string kBar = "BAR.ZIP 99K 12.12.94 Game\r\n";
  const ParseCase cases[] = {
      {"^w continues on indented lines",
       "^n ^s ^d ^w",
       kFoo + kMore + kBar,
       {"FOO.ZIP\tA tool more text", "BAR.ZIP\tGame"}},
      {"^i takes one line only",
       "^n ^s ^d ^i",
       kFoo + kMore + kBar,
       {"FOO.ZIP\tA tool", "BAR.ZIP\tGame"}},
      {"an empty line ends the description",
       "^n ^s ^d ^w",
       kFoo + "\r\n" + kMore + kBar,
       {"FOO.ZIP\tA tool", "BAR.ZIP\tGame"}},
      {"columns aligned with runs of blanks and tabs",
       "^n ^s ^d ^w",
       "foo.zip      12345   01-02-95   A    tool\r\n"
       "\t\t\t    for\tsysops\r\n"
       "Bar.Zip\t99K\t12.12.94\tGame\r\n",
       {"FOO.ZIP\tA tool for sysops", "BAR.ZIP\tGame"}},
      {"bad name, date or size: no entry, no continuation",
       "^n ^s ^d ^w",
       "README 1 1-1-95 Read me\r\n   more\r\n"
       "A.ZIP 1,234 1-1-95 Size\r\n   more\r\n"
       "B.ZIP 12 Jan-95 Date\r\n   more\r\n"
       "C.ZIP 12 1-1-95 Good\r\n",
       {"C.ZIP\tGood"}},
      {"bytes above 127 become blanks",
       "^n ^s ^d ^w",
       "FOO.ZIP 1 1-1-95 Gr\x84\x94\xE1"
       "e\x7Ftool \xCD\xCD\r\n",
       {"FOO.ZIP\tGr e tool"}},
      {"a description of nothing but such bytes",
       "^n ^s ^d ^i",
       "FOO.ZIP 1 1-1-95 \xB0\xB1\r\n",
       {}},
      {"flags and counter are cleaned off", "^n ^i", "FOO.ZIP /b [12] Tool\r\n", {"FOO.ZIP\tTool"}},
      {"skipped columns", "^0 ^n ^0 ^i", "001 FOO.ZIP 1995 A tool\r\n", {"FOO.ZIP\tA tool"}},
      {"a template that begins with plain text", "Name: ^n ^i", kFoo, {}},
      {"plain text after a code takes nothing",
       "^n | ^i",
       "FOO.ZIP A tool\r\n",
       {"FOO.ZIP\tA tool"}},
      {"a line that ends after the name", "^n ^i", "FOO.ZIP\r\nBAR.ZIP Game", {"BAR.ZIP\tGame"}},
      {"the same name twice",
       "^n ^i",
       "FOO.ZIP One\r\nFOO.ZIP Two\r\n",
       {"FOO.ZIP\tOne", "FOO.ZIP\tTwo"}},
      {"indented entry lines",
       "^n ^s ^d ^w",
       "  FOO.ZIP 1 1-1-95 A tool\r\n                  more\r\n  BAR.ZIP 2 1-1-95 Game\r\n",
       {"FOO.ZIP\tA tool more", "BAR.ZIP\tGame"}},
      {"a line no longer than the indentation continues from column 0",
       "^n ^s ^d ^w",
       "    FOO.ZIP 1 1-1-95 A tool\r\n  x\r\n",
       {"FOO.ZIP\tA tool x"}},
      // A line of blanks only: with entry lines at column 0 it continues and
      // adds nothing; with indented entry lines it ends the description.
      {"blank line, indentation 0",
       "^n ^s ^d ^w",
       "FOO.ZIP 1 1-1-95 A tool\r\n     \r\n     more\r\n",
       {"FOO.ZIP\tA tool more"}},
      {"blank line, indentation 2, short",
       "^n ^s ^d ^w",
       "  FOO.ZIP 1 1-1-95 A tool\r\n    \r\n       more\r\n",
       {"FOO.ZIP\tA tool"}},
      {"blank line, indentation 2, long",
       "^n ^s ^d ^w",
       "  FOO.ZIP 1 1-1-95 A tool\r\n" + std::string(40, ' ') + "\r\n       more\r\n",
       {"FOO.ZIP\tA tool"}},
      {"blank line, indentation above its length",
       "^n ^s ^d ^w",
       "          FOO.ZIP 1 1-1-95 A tool\r\n  \r\n                 more\r\n",
       {"FOO.ZIP\tA tool"}},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(Parse(c.items, c.list), c.entries) << c.what;
}

TEST(ForeignListTest, CleansWithBadDescAndSkipDesc) {
  SectionRecord section;
  section.BadDesc = {"no desc"};
  section.SkipDesc = {"New:"};
  EXPECT_EQ(Parse("^n ^i", "A.ZIP No description\r\nB.ZIP New: Archiver\r\nC.ZIP New: New: X\r\n",
                  section),
            (std::vector<std::string>{"B.ZIP\tArchiver", "C.ZIP\tNew: X"}));
}

TEST(ForeignListTest, ContinuationStaysWithinTheDescriptionRoom) {
  std::string list = "FOO.ZIP 1 1-1-95 Start\r\n";
  const std::string chunk(100, 'x');
  for (int i = 0; i < 30; ++i) list += "   " + chunk + "\r\n";
  const std::vector<std::string> entries = Parse("^n ^s ^d ^w", list);
  ASSERT_EQ(entries.size(), 1u);
  const std::string description = entries[0].substr(entries[0].find('\t') + 1);
  // "Start" and 20 pieces of 101 characters fit below 2048; the 21st does not.
  EXPECT_EQ(description.size(), 5u + 20u * 101u);
}

TEST(ForeignListTest, TableHoldsAtMost16000Entries) {
  SectionRecord section;
  PoolEntryTable table;
  for (int i = 0; i < 16005; ++i) {
    AcceptPoolEntry(section, "f" + std::to_string(i) + ".zip", "Some file", &table);
  }
  ASSERT_EQ(table.entries.size(), kPoolEntryCapacity);
  EXPECT_EQ(table.entries.front(), "F0.ZIP\tSome file");
  EXPECT_EQ(table.entries.back(), "F15999.ZIP\tSome file");
}

}  // namespace
}  // namespace tessaron
