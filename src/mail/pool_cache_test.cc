#include "mail/pool_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "mail/catalog_commands.h"
#include "mail/command_words.h"
#include "platform/real_file_system.h"
#include "support/temp_dir.h"
#include "textio/text_file.h"

namespace tessaron {
namespace {

using testing_support::TempDir;

// The searches as they were before the pool was kept in memory: the pool file
// read from its start for every search. The in-memory searches must give
// exactly these results.
bool ReferenceReadLine(TextReader& reader, std::string* line) {
  line->clear();
  std::string piece;
  bool any = false;
  while (reader.ReadLine(2046, &piece)) {
    any = true;
    const bool ended = piece.back() == '\n';
    if (ended) piece.pop_back();
    if (line->size() < kReplyRoom) line->append(piece, 0, kReplyRoom - line->size());
    if (ended) break;
  }
  return any;
}

bool ReferenceContains(std::string_view text, std::string_view search) {
  std::string upper(text);
  std::string wanted(search);
  for (char& c : upper) c = static_cast<char>(UpperCase(static_cast<unsigned char>(c)));
  for (char& c : wanted) c = static_cast<char>(UpperCase(static_cast<unsigned char>(c)));
  return upper.find(wanted) != std::string::npos;
}

int ReferenceSearch(char command, const SectionRecord& section, std::string_view line,
                    ReplyText& reply, FileSystem& files) {
  const std::string_view search = line.substr(ArgumentStart(line));
  if (search.empty() || !HasText(section.DescPool)) return 0;
  TextReader pool = OpenTextFile(files, *section.DescPool);
  if (!pool.is_open()) return 0;
  unsigned count = 0;
  bool lastMatched = false;
  std::string entry;
  while (count < 100 && ReferenceReadLine(pool, &entry)) {
    const bool note = !entry.empty() && (entry[0] == ' ' || entry[0] == '\t');
    if (!note) {
      lastMatched = command == 'F' ? BeginsWith(entry, search) : ReferenceContains(entry, search);
      if (lastMatched) ++count;
    }
    if (lastMatched) reply.AppendLine(entry);
  }
  return 1;
}

// Random text from a small alphabet, so that searches hit often.
std::string RandomText(std::mt19937& random, size_t length) {
  static const char kLetters[] = "aAbBcC._- \t\x84\xe4zZ09";
  std::string text;
  for (size_t i = 0; i < length; ++i) text += kLetters[random() % (sizeof kLetters - 1)];
  return text;
}

std::string FlipCase(std::string text, std::mt19937& random) {
  for (char& c : text) {
    if (random() % 2)
      c = static_cast<char>(UpperCase(static_cast<unsigned char>(c)));
    else
      c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
  }
  return text;
}

// A pool of entry lines with shared name prefixes, note lines, empty lines,
// lines around and far beyond the read piece of 2046 characters (and beyond
// the room of a reply), with CR LF or LF line ends, a NUL now and then, and
// sometimes a last line without a line end or a closing Ctrl-Z. With `sorted`
// the entry lines are in order, each with the note lines below it, as the
// pool update writes them; `count` lines at most.
std::string RandomPool(std::mt19937& random, bool sorted, int count,
                       std::vector<std::string>* lines) {
  static const char* kPrefixes[] = {"ARC", "arcx", "Read", "ZIP_", "a", "\xe4\x84"};
  // Each entry line with the note lines below it (the lines as written, a
  // NUL and what follows included).
  std::vector<std::vector<std::string>> groups(1);
  count = 1 + static_cast<int>(random() % static_cast<unsigned>(count));
  for (int i = 0; i < count; ++i) {
    std::string line;
    switch (random() % 12) {
      case 0:
      case 10:
      case 11:
        line = (random() % 2 ? "\t" : " ") + RandomText(random, random() % 30);
        break;
      case 1:
        line = "";
        break;
      case 2: {
        static const size_t kLong[] = {2045, 2046, 2047, 4092, 4093, 5000, 33000};
        line = kPrefixes[random() % 6] + RandomText(random, kLong[random() % 7]);
        break;
      }
      case 3:
        line = kPrefixes[random() % 6] + std::string(1, '\0') + "hidden";
        break;
      default:
        line = FlipCase(kPrefixes[random() % 6], random) + RandomText(random, random() % 12) + " " +
               RandomText(random, random() % 60);
    }
    const bool note = !line.empty() && (line[0] == ' ' || line[0] == '\t');
    if (!note) groups.emplace_back();
    groups.back().push_back(line);
  }
  if (sorted) {
    // The notes before the first entry line stay first.
    std::stable_sort(groups.begin() + 1, groups.end(), [](const auto& a, const auto& b) {
      return CompareText(a[0].substr(0, a[0].find('\0')), b[0].substr(0, b[0].find('\0'))) < 0;
    });
  }
  std::string pool;
  for (const auto& group : groups) {
    for (const std::string& line : group) {
      lines->push_back(line.substr(0, line.find('\0')));
      pool += line + (random() % 4 ? "\r\n" : "\n");
    }
  }
  if (pool.empty()) return pool;
  if (random() % 5 == 0)
    pool.resize(pool.size() - 1);  // no last line end
  else if (random() % 5 == 0)
    pool += '\x1a';  // a closing Ctrl-Z
  return pool;
}

// Search texts: prefixes and pieces of the pool's own lines in other letter
// case, with trailing blanks, across the piece boundary of long lines, and
// texts found nowhere.
std::string RandomSearch(std::mt19937& random, const std::vector<std::string>& lines) {
  const std::string& line = lines[random() % lines.size()];
  if (random() % 10 == 0) return FlipCase(line.substr(0, 1), random);  // often 100 matches
  std::string search;
  switch (random() % 5) {
    case 0:
      search = line.substr(0, 1 + random() % 6);
      break;
    case 1:
      search = line.size() > 2040 ? line.substr(2040, 12) : line.substr(0, 3) + " ";
      break;
    case 2:
      search = RandomText(random, 1 + random() % 4);
      break;
    case 3:
      search = "nowhere";
      break;
    default: {
      const size_t from = line.empty() ? 0 : random() % line.size();
      search = line.substr(from, 1 + random() % 8);
    }
  }
  search = FlipCase(search, random);
  // The command line's arguments begin after the white space behind the word.
  const size_t start = search.find_first_not_of(" \t\n\v\f\r");
  return start == std::string::npos ? std::string() : search.substr(start);
}

TEST(PoolCache, InMemorySearchesGiveExactlyTheResultsOfReadingThePool) {
  TempDir dir;
  RealFileSystem files;
  SectionRecord section;
  section.DescPool = std::make_shared<std::string>(dir.Path("pool.txt"));
  std::mt19937 random(20261216);
  for (int round = 0; round < 40; ++round) {
    // Half of the pools in order (F then searches by halves), some of them
    // large enough for many blocks of the S index.
    std::vector<std::string> lines;
    const bool sorted = round % 2 == 0;
    dir.Write("pool.txt", RandomPool(random, sorted, round % 4 == 0 ? 5000 : 600, &lines));
    if (lines.empty()) continue;
    PoolCache cache;  // one per round, like one per scan of a section
    for (int i = 0; i < 60; ++i) {
      const char command = random() % 2 ? 'F' : 'S';
      const std::string line = std::string(1, command) + " " + RandomSearch(random, lines);
      ReplyText expected, actual;
      const int expectedResult = ReferenceSearch(command, section, line, expected, files);
      const int result = command == 'F' ? FindInPool(section, line, actual, files, cache)
                                        : SearchPool(section, line, actual, files, cache);
      ASSERT_EQ(result, expectedResult) << "round " << round << ": " << line;
      ASSERT_EQ(actual.text(), expected.text()) << "round " << round << ": " << line;
      ASSERT_EQ(actual.full(), expected.full()) << "round " << round << ": " << line;
    }
    if (sorted) {
      EXPECT_TRUE(cache.entriesInOrder()) << "round " << round;
    }
  }
}

TEST(PoolCache, ManyMatchesStopAtOneHundredWithoutTheLastNotes) {
  TempDir dir;
  RealFileSystem files;
  SectionRecord section;
  section.DescPool = std::make_shared<std::string>(dir.Path("pool.txt"));
  std::string pool = "\tnote before any entry\r\n";
  for (int i = 0; i < 150; ++i)
    pool += "A" + std::to_string(i) + " x\r\n\tnote " + std::to_string(i) + "\r\n";
  dir.Write("pool.txt", pool);
  PoolCache cache;
  for (const char* line : {"F a", "S A", "S note", "F 1", "S x\r\n\t", "S 9"}) {
    ReplyText expected, actual;
    const char command = line[0];
    EXPECT_EQ(command == 'F' ? FindInPool(section, line, actual, files, cache)
                             : SearchPool(section, line, actual, files, cache),
              ReferenceSearch(command, section, line, expected, files));
    EXPECT_EQ(actual.text(), expected.text()) << line;
  }
}

TEST(PoolCache, ReadsThePoolOnceAndKeepsAFailureToo) {
  TempDir dir;
  RealFileSystem files;
  SectionRecord section;
  section.DescPool = std::make_shared<std::string>(dir.Path("pool.txt"));
  dir.Write("pool.txt", "ARC.ZIP Archiver\r\n");
  PoolCache cache;
  ReplyText reply;
  ASSERT_EQ(FindInPool(section, "F arc", reply, files, cache), 1);
  dir.Write("pool.txt", "ARJ.ZIP Other\r\n");  // not read again
  ASSERT_EQ(SearchPool(section, "S archiver", reply, files, cache), 1);
  EXPECT_EQ(reply.text(), "ARC.ZIP Archiver\rARC.ZIP Archiver\r");

  // A missing pool fails every search; an empty one answers with nothing.
  section.DescPool = std::make_shared<std::string>(dir.Path("missing.txt"));
  EXPECT_EQ(FindInPool(section, "F arc", reply, files, cache), 0);
  EXPECT_EQ(SearchPool(section, "S arc", reply, files, cache), 0);
  dir.Write("empty.txt", "");
  section.DescPool = std::make_shared<std::string>(dir.Path("empty.txt"));
  reply.Clear();
  EXPECT_EQ(SearchPool(section, "S arc", reply, files, cache), 1);
  EXPECT_EQ(reply.text(), "");
}

}  // namespace
}  // namespace tessaron
