#include "journal/journal_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/real_file_system.h"
#include "support/faulty_file_system.h"
#include "support/recording_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing::ElementsAre;
using testing_support::Call;
using testing_support::FaultyFileSystem;
using testing_support::RecordingFileSystem;
using testing_support::TempDir;
using State = JournalContents::State;

// A record as the file holds it: size and check written out by hand (the
// check is the low half of the 64-bit FNV-1a of the payload).
std::string Record(std::string_view payload, uint32_t check) {
  std::string bytes;
  for (uint32_t value : {static_cast<uint32_t>(payload.size()), check}) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  return bytes + std::string(payload);
}
constexpr uint32_t kCheckOfA = 0x8601ec8c;   // FNV-1a 64 of "a", low half
constexpr uint32_t kCheckOfBc = 0xb54dd372;  // of "bc"

class JournalFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir.Path("net/.journal"); }
  TempDir dir;
  RealFileSystem real;
};

TEST_F(JournalFileTest, ReadsWhatWasWrittenInTheDocumentedLayout) {
  dir.MakeDir("net");
  ASSERT_TRUE(ReplaceJournal(real, Path(), {"a"}));
  EXPECT_EQ(dir.Read("net/.journal"), "Tessaron jrnl 01" + Record("a", kCheckOfA));
  FileResult error;
  auto writer = JournalWriter::Open(real, Path(), LoadJournal(real, Path()), &error);
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(writer->Append("bc"));
  ASSERT_TRUE(writer->Append(""));
  EXPECT_EQ(dir.Read("net/.journal"),
            "Tessaron jrnl 01" + Record("a", kCheckOfA) + Record("bc", kCheckOfBc) +
                Record("", 0x84222325));
  const JournalContents loaded = LoadJournal(real, Path());
  EXPECT_EQ(loaded.state, State::kRead);
  EXPECT_THAT(loaded.records, ElementsAre("a", "bc", ""));
  EXPECT_EQ(loaded.cutBytes, 0u);
}

TEST_F(JournalFileTest, TellsAMissingAForeignAndAnUnreadableFileApart) {
  EXPECT_EQ(LoadJournal(real, Path()).state, State::kMissing);
  dir.Write("net/.journal", "Tessaron jrnl 02");  // another layout
  EXPECT_EQ(LoadJournal(real, Path()).state, State::kForeign);
  dir.Write("net/.journal", "short");
  EXPECT_EQ(LoadJournal(real, Path()).state, State::kForeign);
  dir.Write("net/.journal", "");
  EXPECT_EQ(LoadJournal(real, Path()).state, State::kForeign);
  dir.MakeDir("net/folder");
  EXPECT_EQ(LoadJournal(real, dir.Path("net/folder")).state, State::kUnreadable);
}

// A tail torn by a power cut or a full disk: a cut head, a cut payload, a
// payload whose bytes did not all reach the disk. The load keeps the whole
// records before it and says how much it left out; the writer puts a whole
// journal in place before it appends, so what it appends is read again.
TEST_F(JournalFileTest, ATornTailIsCutAndNeverAppendedTo) {
  const std::string whole = "Tessaron jrnl 01" + Record("a", kCheckOfA);
  const std::string torn[] = {
      Record("bc", kCheckOfBc).substr(0, 5),
      Record("bc", kCheckOfBc).substr(0, 9),
      Record(std::string("b\0", 2), kCheckOfBc),
      std::string(12, '\0'),
      Record("bc", kCheckOfBc ^ 1),
  };
  for (const std::string& tail : torn) {
    dir.Write("net/.journal", whole + tail);
    const JournalContents loaded = LoadJournal(real, Path());
    EXPECT_EQ(loaded.state, State::kRead);
    EXPECT_THAT(loaded.records, ElementsAre("a"));
    EXPECT_EQ(loaded.cutBytes, tail.size());
    FileResult error;
    auto writer = JournalWriter::Open(real, Path(), loaded, &error);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->Append("d"));
    EXPECT_THAT(LoadJournal(real, Path()).records, ElementsAre("a", "d"));
  }
}

// Records are written as they are appended and flushed only when asked, once
// for all of them; a new journal and a replaced one are flushed with their
// folder before they count.
TEST_F(JournalFileTest, FlushesOnlyWhenAskedAndOnlyWhatIsNew) {
  dir.MakeDir("net");
  RecordingFileSystem files(real);
  FileResult error;
  auto writer = JournalWriter::Open(files, Path(), LoadJournal(files, Path()), &error);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(files.Count(Call::kFlush), 1u);  // the new journal, under its temporary name
  EXPECT_EQ(files.Count(Call::kFlushFolder, "net"), 1u);
  files.Clear();
  ASSERT_TRUE(writer->Flush());
  EXPECT_EQ(files.Flushes(), 0u);
  ASSERT_TRUE(writer->Append("a"));
  ASSERT_TRUE(writer->Append("bc"));
  EXPECT_THAT(LoadJournal(real, Path()).records, ElementsAre("a", "bc"));  // a kill keeps them
  EXPECT_EQ(files.Flushes(), 0u);
  ASSERT_TRUE(writer->Flush());
  ASSERT_TRUE(writer->Flush());
  EXPECT_EQ(files.Count(Call::kFlush, ".journal"), 1u);
  EXPECT_EQ(files.Flushes(), 1u);
}

TEST_F(JournalFileTest, AFullDiskStopsTheWriterAndTheNextLoadCutsWhatItLeft) {
  dir.MakeDir("net");
  ASSERT_TRUE(ReplaceJournal(real, Path(), {"a"}));
  FaultyFileSystem faulty(real);
  faulty.FailWritesAfter(".journal", 5);  // 5 bytes of the next record fit
  FileResult error;
  auto writer = JournalWriter::Open(faulty, Path(), LoadJournal(real, Path()), &error);
  ASSERT_NE(writer, nullptr);
  EXPECT_FALSE(writer->Append("0123456789"));
  EXPECT_FALSE(writer->Append("b"));  // never after a cut record
  EXPECT_FALSE(writer->Flush());
  const JournalContents loaded = LoadJournal(real, Path());
  EXPECT_THAT(loaded.records, ElementsAre("a"));
  EXPECT_EQ(loaded.cutBytes, 5u);
  // A journal that cannot be replaced is no journal to write to; the old one stays.
  faulty.FailRename(".journal");
  EXPECT_EQ(JournalWriter::Open(faulty, Path(), loaded, &error), nullptr);
  EXPECT_FALSE(error);
  EXPECT_THAT(LoadJournal(real, Path()).records, ElementsAre("a"));
}

}  // namespace
}  // namespace tessaron
