#include "files/description_pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/compare.h"
#include "support/log_lines.h"
#include "support/recording_file_system.h"
#include "support/temp_dir.h"
#include "textio/text_file.h"

namespace tessaron {
namespace {

using testing_support::Call;
using testing_support::LogLines;
using testing_support::CrLf;
using testing_support::RecordingFileSystem;
using testing_support::TempDir;

// The lookup done the plain way: the pool read from its start for every name.
std::optional<std::string> ReadPoolFromStart(FileSystem& files, const std::string& path,
                                             std::string_view name) {
  TextReader reader = OpenTextFile(files, path);
  std::string line;
  while (reader.ReadLine(std::string::npos / 2, &line)) {
    if (line[0] == ' ' || line[0] == '\t') continue;
    const int order = CompareTextPrefix(line, name, name.size());
    if (order < 0) continue;
    if (order > 0) return std::nullopt;
    if (line.back() == '\n') line.pop_back();
    // The blank or tab behind the name: a name may hold blanks.
    const size_t blank = line.find_first_of(" \t", name.size());
    if (blank == std::string::npos) return std::nullopt;
    return line.substr(blank);
  }
  return std::nullopt;
}

std::optional<std::string> Lookup(DescriptionPool& pool, std::string_view path,
                                  std::string_view name) {
  std::string description = "untouched";
  if (!LookupPool(pool, path, name, &description)) return std::nullopt;
  return description;
}

class DescriptionPoolTest : public testing::Test {
 protected:
  std::string WritePool(std::initializer_list<std::string_view> lines) {
    dir_.Write("POOL.DAT", CrLf(lines));
    return dir_.Path("POOL.DAT");
  }
  TempDir dir_;
  RecordingFileSystem files_;
  DescriptionPool pool_{files_};
};

TEST_F(DescriptionPoolTest, AnswersLikeReadingFromTheStart) {
  const std::string path = WritePool({
      "ARC.ZIP\tArchiver",
      "\t01.02.26 1:2/3",
      "\tREADME Note lines are never entries",
      "MY HOLIDAY.ZIP\tA long name",
      "README.TXT\tText",
      "README.TXT\tSecond text is never reached",
      "TOOL.ZIP",
      "TOOL.ZIP\tA later line with a text",
      "ZOO.ZIP Zoo archiver",
  });
  struct Case {
    const char* name;
    std::optional<std::string> description;
  } cases[] = {
      {"AAA.ZIP", std::nullopt},  // the first entry sorts after it
      {"arc.zip", "\tArchiver"},
      {"my holiday.zip", "\tA long name"},
      {"README.TXT", "\tText"},
      {"README", "\tText"},     // compared over the name's length only
      {"TOOL.ZIP", std::nullopt},  // a line with the name alone ends the search
      {"ZOO.ZIP", " Zoo archiver"},
      {"ZZZ", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lookup(pool_, path, c.name), c.description) << c.name;
    EXPECT_EQ(ReadPoolFromStart(files_, path, c.name), c.description) << c.name;
  }
}

TEST_F(DescriptionPoolTest, ReadsThePoolOnceForManyLookups) {
  const std::string path = WritePool({"A.ZIP\tOne", "B.ZIP\tTwo"});
  files_.Clear();
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(Lookup(pool_, path, "B.ZIP"), "\tTwo");
    EXPECT_EQ(Lookup(pool_, path, "C.ZIP"), std::nullopt);
  }
  EXPECT_EQ(files_.Count(Call::kRead), 1u);
  EXPECT_EQ(pool_.loads(), 1u);
  EXPECT_TRUE(pool_.entriesInOrder());
}

TEST_F(DescriptionPoolTest, NoPathMeansNoPoolAndAMissingPoolIsLoggedPerLookup) {
  LogLines log(5);
  EXPECT_EQ(Lookup(pool_, "", "A.ZIP"), std::nullopt);
  const std::string missing = dir_.Path("NOPOOL.DAT");
  EXPECT_EQ(Lookup(pool_, missing, "A.ZIP"), std::nullopt);
  EXPECT_EQ(Lookup(pool_, missing, "B.ZIP"), std::nullopt);
  EXPECT_THAT(log.Lines(), testing::ElementsAre("Failed to open pool " + missing,
                                                   "Failed to open pool " + missing));
}

TEST_F(DescriptionPoolTest, LogsTheFind) {
  const std::string path = WritePool({"A.ZIP\tOne"});
  LogLines log(5);
  Lookup(pool_, path, "a.zip");
  EXPECT_THAT(log.Lines(), testing::ElementsAre("Found description for a.zip in pool"));
}

TEST_F(DescriptionPoolTest, LongLinesAreReadWhole) {
  // The pool update writes lines longer than 2046 characters; their tails are
  // no entries of their own, whatever they look like.
  const std::string longText(2046 - 8, 'x');
  const std::string path = WritePool({"AAA.ZIP\t" + longText + "MIDDLE.ZIP\tfalse entry",
                                      "BBB.ZIP\t" + longText + "ZZZ.ZIP\tends the search",
                                      "MIDDLE.ZIP", "ONE.ZIP\tThe right one"});
  EXPECT_EQ(Lookup(pool_, path, "AAA.ZIP"), "\t" + longText + "MIDDLE.ZIP\tfalse entry");
  EXPECT_EQ(Lookup(pool_, path, "MIDDLE.ZIP"), std::nullopt);
  EXPECT_EQ(Lookup(pool_, path, "ONE.ZIP"), "\tThe right one");
}

// The pool is searched in its raw bytes: line ends without CR, a CR inside a
// line, NULs, a Ctrl-Z at the end and a last line without a line end must
// answer as a reading through the text reader does, for names in any case.
TEST_F(DescriptionPoolTest, RawBytesAnswerAsReadingDoes) {
  using std::string_literals::operator""s;
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::pair<std::string, std::optional<std::string>>> expected;
  } cases[] = {
      {"LF only, last line without a line end",
       "a.zip\tFirst\nB.ZIP\tSecond\n\t01.01.26 2:2/2\nZZ.ZIP\tLast",
       {{"A.ZIP", "\tFirst"}, {"b.Zip", "\tSecond"}, {"zz.zip", "\tLast"}, {"ZZZ", std::nullopt}}},
      {"CR inside, CR CR LF",
       "A.ZIP\tone\rtwo\r\nB.ZIP\tthree\r\r\n",
       {{"A.ZIP", "\tone\rtwo"}, {"B.ZIP", "\tthree\r"}}},
      {"NUL ends a line's text, Ctrl-Z ends the file",
       "A.ZIP\tbefore\0after\r\nB.ZIP\0\tcut\r\nC.ZIP\tlast\r\n\x1A"s,
       {{"A.ZIP", "\tbefore"}, {"B.ZIP", std::nullopt}, {"C.ZIP", "\tlast"}}},
      {"duplicates: the first decides",
       "DUP.ZIP\tFirst\r\n\t01.01.26 2:2/2\r\nDUP.ZIP\tSecond\r\nEND.ZIP\tEnd",
       {{"dup.zip", "\tFirst"}, {"END.ZIP", "\tEnd"}, {"EN", "\tEnd"}}},
      {"a name that is the whole line, line end included",
       "AB\r\nABC\tx\r\n",
       {{"AB", std::nullopt}, {"AB\n", std::nullopt}, {"ABC", "\tx"}}},
      {"a name with blanks over a whole line, lines of NULs only, out of order",
       "213.EXE\tLsic\xf3\r\n\0\0\n===i\nLH2r in th\n=====\n\0\0\n=====\0\0\0\t02"s,
       {{"LH2r in th", std::nullopt},  // no blank or tab behind the whole name
        {"LH2r", " in th"},
        {"213.EXE", "\tLsic\xf3"},
        {"=====", std::nullopt}}},  // "===i" sorts after it and ends the search
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write("RAW.DAT", c.bytes);
    const std::string path = dir_.Path("RAW.DAT");
    DescriptionPool pool(files_);
    for (const auto& [name, description] : c.expected) {
      EXPECT_EQ(Lookup(pool, path, name), description) << name;
      EXPECT_EQ(ReadPoolFromStart(files_, path, name), description) << name;
    }
  }
}

// Random pools over a small alphabet, so that prefixes, case variants, lines
// holding only a name, note lines and duplicates are frequent.
std::string RandomName(std::mt19937& random, size_t maxLength) {
  static const char kLetters[] = "abAB._";
  std::uniform_int_distribution<size_t> length(0, maxLength);
  std::uniform_int_distribution<size_t> letter(0, sizeof kLetters - 2);
  std::string name;
  for (size_t n = length(random); n > 0; --n) name += kLetters[letter(random)];
  return name;
}

std::vector<std::string> RandomPoolLines(std::mt19937& random, size_t count) {
  std::vector<std::string> lines;
  std::uniform_int_distribution<int> kind(0, 9);
  for (size_t i = 0; i < count; ++i) {
    const int k = kind(random);
    std::string name = RandomName(random, 5);
    if (name.empty()) name = "a";
    if (k == 0) {
      lines.push_back("\t" + name + " note");
    } else if (k == 1) {
      lines.push_back(name);
    } else if (k == 2) {
      lines.push_back(" " + name);
    } else {
      lines.push_back(name + (k % 2 ? "\t" : " ") + "desc " + std::to_string(i));
    }
  }
  return lines;
}

void WriteLines(const TempDir& dir, const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  dir.Write(name, text);
}

TEST_F(DescriptionPoolTest, RandomPoolsMatchTheSequentialReading) {
  std::mt19937 random(20261216);
  for (int round = 0; round < 6; ++round) {
    std::vector<std::string> lines = RandomPoolLines(random, 300);
    const bool sorted = round % 2 == 0;
    if (sorted) {
      std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return CompareText(a, b) < 0;
      });
    }
    const std::string name = "POOL" + std::to_string(round) + ".DAT";
    WriteLines(dir_, name, lines);
    const std::string path = dir_.Path(name);
    DescriptionPool pool(files_);
    int found = 0;
    for (int i = 0; i < 200; ++i) {
      const std::string wanted = RandomName(random, 6);
      const std::optional<std::string> expected = ReadPoolFromStart(files_, path, wanted);
      ASSERT_EQ(Lookup(pool, path, wanted), expected)
          << "round " << round << " name '" << wanted << "'";
      found += expected.has_value();
    }
    EXPECT_GT(found, 20) << "round " << round;  // the data must exercise the finds too
    if (!sorted) {
      EXPECT_FALSE(pool.entriesInOrder());
    }
  }
}

// A pool of the size a large board builds (a smaller one under the
// sanitizers, which slow everything down many times over), and a full file
// table of lookups: the pool is read once, whole, for all of them. The time
// a lookup takes is measured in bench/ (BM_LookupPool, BM_LookupPool_FirstRead).
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned kPoolEntries = 20000;
#else
constexpr unsigned kPoolEntries = 100000;
#endif

TEST_F(DescriptionPoolTest, ManyLookupsInALargePoolReadItOnce) {
  std::mt19937 random(7);
  std::vector<std::string> names;  // in order by construction: digits sort as numbers
  std::vector<std::string> lines;
  for (unsigned i = 0; i < kPoolEntries; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07u.ZIP", i * 37 + static_cast<unsigned>(random() % 37));
    names.push_back(name);
    lines.push_back(names.back() + "\tA description of this file");
    lines.push_back("\t16.12.26 2:240/1");
  }
  WriteLines(dir_, "SORTED.DAT", lines);
  std::shuffle(lines.begin(), lines.end(), random);
  WriteLines(dir_, "SHUFFLED.DAT", lines);

  for (const char* file : {"SORTED.DAT", "SHUFFLED.DAT"}) {
    const std::string path = dir_.Path(file);
    DescriptionPool pool(files_);
    files_.Clear();
    size_t found = 0;
    for (int i = 0; i < 16000; ++i) {
      std::string description;
      found += LookupPool(pool, path, names[(i * 7919u) % names.size()], &description);
    }
    EXPECT_EQ(pool.loads(), 1u);
    EXPECT_EQ(files_.Count(Call::kRead), 1u) << file;
    EXPECT_EQ(files_.BytesRead(), dir_.Read(file).size()) << file;
    // Every name is in the pool; out of order, the first entry line that does
    // not sort before a name is mostly another name's, as in a reading from the start.
    if (std::string_view(file) == "SORTED.DAT") {
      EXPECT_EQ(found, 16000u);
    } else {
      EXPECT_GT(found, 0u);
    }
  }
}

}  // namespace
}  // namespace tessaron
