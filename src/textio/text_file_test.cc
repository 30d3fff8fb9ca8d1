#include "textio/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/real_file_system.h"
#include "support/faulty_file_system.h"
#include "support/forwarding_file_system.h"
#include "support/temp_dir.h"
#include "textio/text_lines.h"

namespace tessaron {
namespace {

using testing_support::FaultyFileSystem;
using testing_support::TempDir;

// Hands out fixed bytes in chunks of a chosen size, so that a CR or Ctrl-Z can
// fall on the end of a chunk.
class StringSource : public ByteSource {
 public:
  StringSource(std::string bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  long Read(char* buffer, size_t size) override {
    const size_t count = std::min({size, chunk_, bytes_.size() - pos_});
    bytes_.copy(buffer, count, pos_);
    pos_ += count;
    return static_cast<long>(count);
  }

 private:
  std::string bytes_;
  size_t chunk_;
  size_t pos_ = 0;
};

std::vector<std::string> Pieces(const std::string& bytes, size_t limit, size_t chunk) {
  TextReader reader(std::make_unique<StringSource>(bytes, chunk));
  std::vector<std::string> pieces;
  std::string piece;
  while (reader.ReadLine(limit, &piece)) pieces.push_back(piece);
  return pieces;
}

struct ReadCase {
  const char* name;
  std::string bytes;
  size_t limit;
  std::vector<std::string> pieces;
};

std::vector<ReadCase> ReadCases() {
  using std::string_literals::operator""s;
  return {
      {"CR LF", "one\r\ntwo\r\n", 100, {"one\n", "two\n"}},
      {"LF only", "one\ntwo\n", 100, {"one\n", "two\n"}},
      {"lone CR stays text", "one\rtwo\r\n", 100, {"one\rtwo\n"}},
      {"lone CR at the end", "one\r", 100, {"one\r"}},
      {"CR CR LF keeps one CR", "one\r\r\n", 100, {"one\r\n"}},
      {"Ctrl-Z as last byte", "one\r\n\x1A", 100, {"one\n"}},
      {"Ctrl-Z inside", "o\x1Ane\r\n", 100, {"o\x1Ane\n"}},
      {"Ctrl-Z before the last byte", "one\n\x1A\x1A", 100, {"one\n", "\x1A"}},
      {"Ctrl-Z before LF", "one\x1A\n", 100, {"one\x1A\n"}},
      {"NUL ends the text of a line", "ab\0cd\r\nef\n"s, 100, {"ab\n", "ef\n"}},
      {"NUL only: no piece at all", "\0\0"s, 100, {}},
      {"NUL-only piece between lines", "a\n\0\0\0b\n"s, 2, {"a\n", "\n"}},
      {"no final line end", "one\ntwo", 100, {"one\n", "two"}},
      {"empty file", "", 100, {}},
      {"empty lines", "\r\n\n", 100, {"\n", "\n"}},
      {"limit - 1 characters", "abc\r\nx\n", 4, {"abc\n", "x\n"}},
      {"limit characters", "abcd\r\nx\n", 4, {"abcd", "\n", "x\n"}},
      {"limit + 1 characters", "abcde\r\nx\n", 4, {"abcd", "e\n", "x\n"}},
      {"long line without end", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"NUL in a cut piece", "ab\0cdef\r\n"s, 4, {"ab", "def\n"}},
      {"NULs in two lines", "\0a\nb\0\0\nc\0"s, 100, {"\n", "b\n", "c"}},
  };
}

TEST(TextReaderTest, ReadsLinesLikeTextMode) {
  for (const ReadCase& c : ReadCases()) {
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      EXPECT_EQ(Pieces(c.bytes, c.limit, chunk), c.pieces);
    }
  }
}

// A whole file read in place gives the very lines that reading it gives with
// a limit no line reaches: the cases whose lines all fit their limit, and
// one line longer than any buffer.
TEST(TextLinesTest, LinesInPlaceMatchReadLine) {
  std::vector<ReadCase> cases = ReadCases();
  const std::string longLine(200000, 'x');
  cases.push_back({"long line", "a\r\n" + longLine + "\r\nb", 100, {"a\n", longLine + "\n", "b"}});
  for (const ReadCase& c : cases) {
    if (c.limit < 100) continue;  // cut pieces are a reader's matter
    SCOPED_TRACE(c.name);
    std::string_view bytes = c.bytes;
    if (!bytes.empty() && bytes.back() == '\x1A') bytes.remove_suffix(1);  // as WholeText does
    TextLines lines(bytes);
    std::vector<std::string> got;
    TextLine line;
    while (lines.Next(&line)) {
      got.push_back(std::string(line.text) + (line.ended ? "\n" : ""));
      EXPECT_EQ(bytes.substr(line.start, line.text.size()), line.text);  // a view in place
    }
    EXPECT_EQ(got, c.pieces);
  }
}

// Pieces handed out as views into the reader's buffer are the very pieces
// that ReadLine copies, also where a piece runs across a read and where a
// whole line is longer than the buffer.
TEST(TextReaderTest, ViewsMatchReadLine) {
  std::vector<ReadCase> cases = ReadCases();
  const std::string longLine(200000, 'x');
  cases.push_back({"line longer than the buffer", "a\r\n" + longLine + "\r\nb\r\n",
                   std::string::npos / 2, {"a\n", longLine + "\n", "b\n"}});
  for (const ReadCase& c : cases) {
    for (size_t chunk : {size_t{1}, size_t{3}, size_t{4096}, size_t{1} << 20}) {
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      TextReader reader(std::make_unique<StringSource>(c.bytes, chunk));
      std::vector<std::string> got;
      std::string_view piece;
      while (reader.ReadLineView(c.limit, &piece)) got.emplace_back(piece);
      EXPECT_EQ(got, c.pieces);
      EXPECT_FALSE(reader.failed());
    }
  }
}

// ReadAll takes over where ReadLine stopped, and reads far more than one
// buffer of the reader: several megabytes, so the text moves from small
// blocks into blocks of whole huge pages on the way, and must arrive whole.
TEST(TextReaderTest, ReadAllContinuesAfterReadLine) {
  std::string bytes = "first\r\n";
  std::string cooked;
  for (int i = 0; i < 400000; ++i) {
    const std::string line = "line " + std::to_string(i);
    bytes += line + "\r\n";
    cooked += line + "\n";
  }
  TextReader reader(std::make_unique<StringSource>(bytes, 50000));
  std::string piece;
  ASSERT_TRUE(reader.ReadLine(100, &piece));
  EXPECT_EQ(piece, "first\n");
  TextBuffer text;
  ASSERT_TRUE(reader.ReadAll(&text));
  ASSERT_GT(text.size(), 4u * 1024 * 1024);
  EXPECT_TRUE(text.view() == cooked);
  EXPECT_FALSE(reader.ReadLine(100, &piece));
}

// A file system whose files cannot be mapped, as a test double's or a pipe's.
class UnmappedFileSystem : public testing_support::ForwardingFileSystem {
 public:
  explicit UnmappedFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}
  std::unique_ptr<ByteSource> OpenForReading(std::string_view path, bool denyWriters) override {
    auto source = inner().OpenForReading(path, denyWriters);
    if (!source) return nullptr;
    std::string bytes(1 << 16, '\0');
    std::string all;
    for (long got; (got = source->Read(bytes.data(), bytes.size())) > 0;) all.append(bytes, 0, static_cast<size_t>(got));
    return std::make_unique<StringSource>(std::move(all), 50000);
  }
};

// A whole file, mapped or read, arrives whole: several megabytes, without the
// Ctrl-Z that ends it; a missing file does not open.
TEST(WholeTextTest, MappedOrReadTheBytesAreTheFile) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 400000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  dir.Write("BIG.TXT", bytes + "\x1A");
  dir.Write("EMPTY.TXT", "");
  RealFileSystem real;
  UnmappedFileSystem unmapped(real);
  for (FileSystem* files : {static_cast<FileSystem*>(&real), static_cast<FileSystem*>(&unmapped)}) {
    WholeText text;
    ASSERT_TRUE(text.Open(*files, dir.Path("big.txt")));
    EXPECT_TRUE(text.bytes() == bytes);
    ASSERT_TRUE(text.Open(*files, dir.Path("EMPTY.TXT")));
    EXPECT_TRUE(text.bytes().empty());
    EXPECT_FALSE(text.Open(*files, dir.Path("MISSING.TXT")));
    EXPECT_FALSE(text.is_open());
  }
}

TEST(TextReaderTest, ReadsAFileThroughTheFileSystem) {
  TempDir dir;
  dir.Write("files.bbs", std::string(3000, 'x') + "\r\nnext\r\n");
  RealFileSystem files;
  TextReader reader = OpenTextFile(files, dir.Path("FILES.BBS"));
  ASSERT_TRUE(reader.is_open());
  std::string piece;
  ASSERT_TRUE(reader.ReadLine(2046, &piece));
  EXPECT_EQ(piece, std::string(2046, 'x'));
  ASSERT_TRUE(reader.ReadLine(2046, &piece));
  EXPECT_EQ(piece, std::string(954, 'x') + "\n");
  ASSERT_TRUE(reader.ReadLine(2046, &piece));
  EXPECT_EQ(piece, "next\n");
  EXPECT_FALSE(reader.ReadLine(2046, &piece));
  EXPECT_FALSE(reader.failed());
  EXPECT_FALSE(OpenTextFile(files, dir.Path("missing.bbs")).is_open());
}

TEST(TextWriterTest, EndsLinesInCrLf) {
  TempDir dir;
  RealFileSystem files;
  TextWriter writer = CreateTextFile(files, dir.Path("LIST.TXT"));
  ASSERT_TRUE(writer.is_open());
  writer.Write("first\nsecond ");
  writer.Printf("%s %u\n\n", "third", 3u);
  writer.Write("open end");
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(dir.Read("LIST.TXT"), "first\r\nsecond third 3\r\n\r\nopen end");

  // Appending keeps what is there.
  TextWriter more = CreateTextFile(files, dir.Path("list.txt"), WriteMode::kAppend);
  more.Write("\n");
  EXPECT_TRUE(more.Close());
  EXPECT_EQ(dir.Read("LIST.TXT"), "first\r\nsecond third 3\r\n\r\nopen end\r\n");
}

TEST(TextWriterTest, WriteLineEndsTheLineInCrLf) {
  TempDir dir;
  RealFileSystem files;
  TextWriter writer = CreateTextFile(files, dir.Path("POOL.TXT"));
  writer.WriteLine("FOO.ZIP\tA tool");
  writer.Write("half ");
  writer.WriteLine("a lone\rCR");
  writer.WriteLine("");
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(dir.Read("POOL.TXT"), "FOO.ZIP\tA tool\r\nhalf a lone\rCR\r\n\r\n");
}

TEST(TextWriterTest, ReportsWriteAndCloseErrors) {
  TempDir dir;
  RealFileSystem real;
  FaultyFileSystem files(real);
  files.FailWritesAfter("FULL", 10);
  files.FailClose("SHUT");
  files.FailOpen("LOCKED");

  TextWriter full = CreateTextFile(files, dir.Path("FULL.TXT"));
  ASSERT_TRUE(full.is_open());
  full.Write("a line longer than ten bytes\n");
  EXPECT_FALSE(full.Flush());
  full.Write("more\n");
  EXPECT_FALSE(full.Close());  // an early failure is not forgotten

  TextWriter shut = CreateTextFile(files, dir.Path("SHUT.TXT"));
  shut.Write("text\n");
  EXPECT_TRUE(shut.Flush());
  EXPECT_FALSE(shut.Close());
  EXPECT_FALSE(shut.Close());

  // A writer that never opened its file has written nothing.
  TextWriter locked = CreateTextFile(files, dir.Path("LOCKED.TXT"));
  EXPECT_FALSE(locked.is_open());
  locked.Write("lost\n");
  EXPECT_FALSE(locked.Close());
}

TEST(TextWriterTest, ReplacingAWriterClosesTheOldFileWithItsText) {
  TempDir dir;
  RealFileSystem files;
  TextWriter writer = CreateTextFile(files, dir.Path("ONE.TXT"));
  writer.Write("buffered\n");
  writer = CreateTextFile(files, dir.Path("TWO.TXT"));
  writer.Write("two\n");
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(dir.Read("ONE.TXT"), "buffered\r\n");
  EXPECT_EQ(dir.Read("TWO.TXT"), "two\r\n");
}

}  // namespace
}  // namespace tessaron
