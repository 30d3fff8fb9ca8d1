#include "mail/robot_journal.h"

#include <gtest/gtest.h>

#include "journal/journal_file.h"
#include "platform/real_file_system.h"
#include "support/recording_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::Call;
using testing_support::RecordingFileSystem;
using testing_support::TempDir;

NetmailMessage Request(std::string text) {
  NetmailMessage request;
  request.header.from = "Joe User";
  request.header.to = "FileBot";
  request.header.subject = "Files";
  request.header.origin = {2, 240, 5, 0};
  request.header.destination = {2, 240, 100, 0};
  request.text = std::move(text);
  request.control = "\x01MSGID: 2:240/5 1";
  return request;
}

// A request is known by its number and everything it says; its received mark
// (which the robot sets) and its arrival date are not part of it.
TEST(RobotJournalTest, ARequestIsKnownByItsNumberAndWhatItSays) {
  const NetmailMessage request = Request("H\r");
  NetmailMessage marked = request;
  marked.header.attributes |= kAttributeReceived;
  marked.header.arrivedDate = 0x5B90;
  NetmailMessage other = request;
  other.text = "F\r";
  NetmailMessage fromOther = request;
  fromOther.header.origin.node = 6;
  EXPECT_EQ(KeyOf(3, request), KeyOf(3, request));
  EXPECT_EQ(KeyOf(3, marked), KeyOf(3, request));
  EXPECT_NE(KeyOf(3, request), KeyOf(4, request));
  EXPECT_NE(KeyOf(3, request).fingerprint, KeyOf(3, other).fingerprint);
  EXPECT_NE(KeyOf(3, request).fingerprint, KeyOf(3, fromOther).fingerprint);
  // Fields run together give other fingerprints: "ab" + "c" is not "a" + "bc".
  NetmailMessage a = request, b = request;
  a.header.from = "ab";
  a.header.to = "c";
  b.header.from = "a";
  b.header.to = "bc";
  EXPECT_NE(KeyOf(3, a).fingerprint, KeyOf(3, b).fingerprint);
}

class RobotJournalFiles : public ::testing::Test {
 protected:
  std::string Path() const { return dir.Path("net/.tessaron-journal"); }
  TempDir dir;
  RealFileSystem real;
};

// What one run records, the next reads back: its commands with their plans and
// ends, its replies; then, once everything is durable, the journal keeps only
// the answered requests still in the area and the commands of requests not
// answered yet.
TEST_F(RobotJournalFiles, WhatARunRecordsTheNextReadsAndACompactionKeepsWhatIsStillNeeded) {
  dir.MakeDir("net");
  const RequestKey answered{1, 11}, waiting{2, 22}, gone{3, 33};
  CommandIntent move;
  move.letter = 'M';
  move.line = "M A X.ZIP B";
  move.catalog = "b/files.bbs";
  move.catalogBefore = 5;
  move.catalogAfter = 6;
  move.source = "a/X.ZIP";
  move.target = "b/X.ZIP";
  move.lines = "X.ZIP Ten\r\n";
  move.result = true;
  NetmailMessage reply = Request("\r    M A X.ZIP B\r\r---\r");
  {
    RobotJournal journal;
    ASSERT_EQ(journal.Load(real, Path()), RobotJournal::Opened::kLoaded);
    ASSERT_TRUE(journal.BeginCommand(answered, 0, move));
    journal.EndCommand(answered, 0, {true, true});
    ASSERT_TRUE(journal.RecordReply(answered, reply));
    ASSERT_TRUE(journal.BeginCommand(waiting, 2, move));
    ASSERT_TRUE(journal.Flush());
  }
  RobotJournal journal;
  ASSERT_EQ(journal.Load(real, Path()), RobotJournal::Opened::kLoaded);
  ASSERT_EQ(journal.commands().size(), 2u);
  const CommandRecord& first = journal.commands()[0];
  EXPECT_EQ(first.key, answered);
  EXPECT_EQ(first.intent.line, move.line);
  EXPECT_EQ(first.intent.lines, move.lines);
  EXPECT_EQ(first.intent.catalogAfter, 6u);
  ASSERT_TRUE(first.end.has_value());
  EXPECT_TRUE(first.end->complete);
  EXPECT_EQ(journal.ResultOf(answered, 0), true);
  EXPECT_EQ(journal.ResultOf(waiting, 2), std::nullopt);  // begun, not ended
  EXPECT_EQ(journal.ResultOf(waiting, 3), std::nullopt);
  ASSERT_EQ(journal.replies().size(), 1u);
  EXPECT_EQ(journal.replies()[0].reply.text, reply.text);
  EXPECT_EQ(journal.replies()[0].reply.control, reply.control);
  EXPECT_FALSE(journal.Answered(answered));  // until its reply is found or written again

  journal.NoteAnswered(answered);
  journal.NoteAnswered(gone);
  for (const RequestKey& key : {answered, waiting}) journal.NoteSeen(key);
  journal.EndCommand(waiting, 2, {true, false});
  ASSERT_TRUE(journal.Compact());
  RobotJournal next;
  ASSERT_EQ(next.Load(real, Path()), RobotJournal::Opened::kLoaded);
  EXPECT_TRUE(next.Answered(answered));
  EXPECT_FALSE(next.Answered(gone));  // no longer in the area
  EXPECT_TRUE(next.replies().empty());
  ASSERT_EQ(next.commands().size(), 1u);
  EXPECT_EQ(next.commands()[0].key, waiting);
  EXPECT_EQ(next.ResultOf(waiting, 2), false);
}

// A run that recorded nothing and found nothing gone leaves the journal as it
// is, without a flush; a run that finds a journal of another kind says so.
TEST_F(RobotJournalFiles, AnUnchangedJournalIsNotWrittenAndAForeignOneIsRefused) {
  dir.MakeDir("net");
  ASSERT_TRUE(ReplaceJournal(real, Path(), {}));
  RecordingFileSystem files(real);
  RobotJournal journal;
  ASSERT_EQ(journal.Load(files, Path()), RobotJournal::Opened::kLoaded);
  ASSERT_TRUE(journal.Compact());
  EXPECT_EQ(files.Count(Call::kWrite), 0u);
  EXPECT_EQ(files.Flushes(), 0u);
  // No journal and nothing to remember: none is made.
  RobotJournal none;
  ASSERT_EQ(none.Load(files, dir.Path("net/.other")), RobotJournal::Opened::kLoaded);
  ASSERT_TRUE(none.Compact());
  EXPECT_FALSE(dir.Exists("net/.other"));
  dir.Write("net/.tessaron-journal", "a file of another program");
  EXPECT_EQ(journal.Load(files, Path()), RobotJournal::Opened::kForeign);
}

}  // namespace
}  // namespace tessaron
