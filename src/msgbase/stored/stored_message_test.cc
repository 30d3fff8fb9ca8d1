/*
 * Tests the stored-message codec against bytes laid out by hand, and the stored area against real
 * temporary directories. RawHeader builds headers field by field at fixed offsets, so the decoder
 * is checked against a layout that does not come from EncodeStoredHeader. The format tests cover a
 * round trip, other software's kludge habits, which address kludges count, malformed and random
 * input, and header patching. The area tests open a directory through MessageBases and check
 * numbering and appends. They also check the order of writes, flushes and renames, as recorded by
 * a wrapping file system, and the effect of failures that another wrapper injects.
 */
#include "msgbase/message_bases.h"
#include "msgbase/stored/stored_message.h"

#include <gtest/gtest.h>

#include "platform/real_file_system.h"
#include "support/faulty_file_system.h"
#include "support/recording_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using namespace std::string_view_literals;
using testing_support::Call;
using testing_support::FaultyFileSystem;
using testing_support::RecordingFileSystem;
using testing_support::TempDir;

// A header written field by field, the way other FidoNet software lays it out.
std::string RawHeader(std::string_view from, std::string_view to, std::string_view subject,
                      uint16_t origNet, uint16_t origNode, uint16_t destNet, uint16_t destNode,
                      uint16_t attributes) {
  // A 190-byte header of NULs: name fields shorter than their room end in NUL, and every word left
  // unset is 0.
  std::string h(190, '\0');
  h.replace(0, from.size(), from);
  h.replace(36, to.size(), to);
  h.replace(72, subject.size(), subject);
  // The written date as 19 characters at offset 144; byte 163 stays NUL, the terminator the
  // round-trip test also expects from the encoder.
  h.replace(144, 19, "16 Dec 26  09:30:00");
  // Stores each word low byte first, the header's little-endian order.
  auto put = [&h](size_t at, uint16_t v) {
    h[at] = static_cast<char>(v & 0xFF);
    h[at + 1] = static_cast<char>(v >> 8);
  };
  // Nonzero values in these words let the byte comparisons below notice if a patch or rewrite
  // disturbed fields this layer does not change.
  put(164, 3);  // times read
  put(166, destNode);
  put(168, origNode);
  put(170, 7);  // cost
  put(172, origNet);
  put(174, destNet);
  put(184, 11);  // reply to
  put(186, attributes);
  put(188, 12);  // next reply
  return h;
}

TEST(StoredMessageFormat, RoundTripKeepsZonesPointsAndText) {
  MessageHeader header;
  header.attributes = kAttributeLocal;
  header.from = "Tessaron";
  header.to = "Jane Sysop";
  header.subject = "Files";
  // Origin 3:640/2.7 and destination 1:123/45.9: the different zones call for an INTL, and the
  // nonzero points for FMPT 7 and TOPT 9.
  header.origin = {3, 640, 2, 7};
  header.destination = {1, 123, 45, 9};
  header.writtenDate = MakePackedDate(16, 12, 2026);
  header.writtenTime = MakePackedTime(9, 30, 4);
  header.arrivedDate = header.writtenDate;
  header.arrivedTime = header.writtenTime;

  // Control items are given without line ends, each starting at 0x01; the encoder ends each one
  // with CR.
  const std::string bytes =
      EncodeStoredMessage(header, "Line 1\rLine 2\r", "\x01PID: Tessaron 2.5\x01MSGID: 3:640/2 1");
  // The written time 09:30:04 shows up in the date string at 144, followed by its NUL at 163.
  EXPECT_EQ(bytes.substr(144, 20), std::string("16 Dec 26  09:30:04\0", 20));
  // Expected order: the control items, then INTL with the destination before the origin, FMPT with
  // the origin point, TOPT with the destination point, the text and a single NUL.
  EXPECT_EQ(bytes.substr(190),
            "\x01PID: Tessaron 2.5\r\x01MSGID: 3:640/2 1\r"
            "\x01INTL 1:123/45 3:640/2\r\x01"
            "FMPT 7\r\x01TOPT 9\r"
            "Line 1\rLine 2\r\0"sv);

  MessageHeader read;
  std::string text, control;
  // Decoding turns INTL, FMPT and TOPT back into the addresses and leaves only the other kludges
  // in control.
  ASSERT_TRUE(DecodeStoredMessage(bytes, LibraryStartup{}, &read, &text, &control));
  EXPECT_EQ(text, "Line 1\rLine 2\r");
  // The control items come back as given; the addressing ones are the header's.
  EXPECT_EQ(control, "\x01PID: Tessaron 2.5\x01MSGID: 3:640/2 1");
  EXPECT_EQ(read.from, "Tessaron");
  EXPECT_EQ(read.to, "Jane Sysop");
  EXPECT_EQ(read.subject, "Files");
  EXPECT_EQ(read.origin, header.origin);
  EXPECT_EQ(read.destination, header.destination);
  EXPECT_EQ(read.attributes, kAttributeLocal);
  EXPECT_EQ(read.writtenDate, header.writtenDate);
  EXPECT_EQ(read.writtenTime, header.writtenTime);
  EXPECT_EQ(read.arrivedDate, header.arrivedDate);
}

TEST(StoredMessageFormat, ReadsMessagesOfOtherSoftware) {
  // Kludges anywhere, ended by CR or CR LF; no INTL: the default zone.
  const std::string bytes = RawHeader("Joe User", "tessaron", "req", 240, 5, 240, 100, 0x0101) +
                            "\x01MSGID: 2:240/5 abc\r\nH\r\x01TOPT 4\rF ARC\r\nSEEN\x01X\r" +
                            std::string("\0garbage", 8);
  // The header runs from 240/5 to 240/100 with attributes 0x0101; the body ends at the first NUL,
  // so the garbage behind it must not reach the text.
  MessageHeader read;
  std::string text, control;
  ASSERT_TRUE(DecodeStoredMessage(bytes, LibraryStartup{}, &read, &text, &control));
  // The MSGID line goes with its CR LF and the TOPT line with its CR; the 0x01 inside SEEN stays,
  // because only a line that starts with it is a kludge.
  EXPECT_EQ(text, "H\rF ARC\r\nSEEN\x01X\r");
  // Control keeps the kludge without its line end.
  EXPECT_EQ(control, "\x01MSGID: 2:240/5 abc");
  EXPECT_EQ(read.from, "Joe User");
  EXPECT_EQ(read.to, "tessaron");
  // Without INTL both zones are 2, the zone a default LibraryStartup gives here, and the nets and
  // nodes come from the header.
  EXPECT_EQ(read.origin, (NetAddress{2, 240, 5, 0}));
  // The TOPT below the first line of text is removed from the text but does
  // not address the message.
  EXPECT_EQ(read.destination, (NetAddress{2, 240, 100, 0}));
  EXPECT_EQ(read.attributes, 0x0101u);
}

// Whose address a message carries is decided above its text, by the first
// kludge of each kind: a sender cannot choose whose password is checked by a
// kludge line behind the commands, nor by a second one above them.
TEST(StoredMessageFormat, AddressKludgesCountOnlyFirstAndAboveTheText) {
  // Each case names its text and the origin and destination expected over a header of 240/5 to
  // 240/100.
  struct Case {
    const char* what;
    std::string text;
    NetAddress origin, destination;
  };
  // In the first case, INTL 2:240/100 2:240/5 and FMPT 1 above "P guess" give 2:240/5.1, and the
  // pair behind the command is dropped. In the fourth, leading empty lines are not yet text, so
  // INTL zone 3 and TOPT 5 give the destination 3:240/100.5. In the last, the unreadable INTL is
  // skipped and the zone-4 one counts.
  const Case cases[] = {
      {"an INTL and an FMPT behind the commands",
       "\x01INTL 2:240/100 2:240/5\r\x01" "FMPT 1\rP guess\r\x01INTL 2:240/100 1:1/1\r\x01" "FMPT 9\r",
       {2, 240, 5, 1}, {2, 240, 100, 0}},
      {"a second INTL and FMPT above them",
       "\x01INTL 2:240/100 2:240/5\r\x01INTL 2:240/100 1:1/1\r\x01" "FMPT 1\r\x01" "FMPT 9\rP x\r",
       {2, 240, 5, 1}, {2, 240, 100, 0}},
      {"no INTL above the text", "P guess\r\x01INTL 3:3/3 1:1/1\r\x01TOPT 5\r",
       {2, 240, 5, 0}, {2, 240, 100, 0}},
      {"empty lines are no text yet", "\r\r\x01INTL 3:240/100 3:240/5\r\x01TOPT 5\rH\r",
       {3, 240, 5, 0}, {3, 240, 100, 5}},
      {"a malformed INTL is no first one",
       "\x01INTL 2:240/x 1:1/1\r\x01INTL 4:240/100 4:240/5\rH\r", {4, 240, 5, 0},
       {4, 240, 100, 0}},
  };
  for (const Case& c : cases) {
    const std::string bytes =
        RawHeader("Joe User", "Tessaron", "req", 240, 5, 240, 100, 0) + c.text + '\0';
    MessageHeader read;
    std::string text;
    ASSERT_TRUE(DecodeStoredMessage(bytes, LibraryStartup{}, &read, &text)) << c.what;
    EXPECT_EQ(read.origin, c.origin) << c.what;
    EXPECT_EQ(read.destination, c.destination) << c.what;
    // Wherever a kludge stood, above or behind the commands, no 0x01 line may reach the text.
    EXPECT_EQ(text.find('\x01'), std::string::npos) << c.what;
  }
}

TEST(StoredMessageFormat, MalformedInputIsReadSafelyOrRefused) {
  MessageHeader read;
  std::string text;
  // Shorter than a header.
  EXPECT_FALSE(DecodeStoredMessage(std::string(189, 'x'), LibraryStartup{}, &read, &text));
  // Unterminated texts are cut to their rooms; no NUL ends the text at the end.
  std::string bytes = std::string(190, 'A') + "no NUL";
  // With no NUL anywhere, each name field is cut to its room less one byte (35, 35, 71), and the
  // text runs to the end of the file.
  ASSERT_TRUE(DecodeStoredMessage(bytes, LibraryStartup{}, &read, &text));
  EXPECT_EQ(read.from, std::string(35, 'A'));
  EXPECT_EQ(read.to, std::string(35, 'A'));
  EXPECT_EQ(read.subject, std::string(71, 'A'));
  EXPECT_EQ(text, "no NUL");
  // A header alone is an empty text.
  ASSERT_TRUE(DecodeStoredMessage(std::string(190, '\0'), LibraryStartup{}, &read, &text));
  EXPECT_EQ(text, "");
  // Absurd or malformed kludges change nothing.
  bytes = RawHeader("a", "b", "c", 1, 2, 3, 4, 0) +
          "\x01INTL 99999:1/1 2:1/1\r\x01INTL 1:2/3\r\x01"
          "FMPT x\r\x01TOPT 123456\r\x01";
  // An INTL with a zone out of range, an INTL with one address, a non-numeric FMPT, an oversized
  // TOPT and a trailing 0x01 with no line end are all dropped. The addresses fall back to the
  // header's 1/2 and 3/4 in zone 2, and every one of these lines is still removed from the text.
  ASSERT_TRUE(DecodeStoredMessage(bytes, LibraryStartup{}, &read, &text));
  EXPECT_EQ(read.origin, (NetAddress{2, 1, 2, 0}));
  EXPECT_EQ(read.destination, (NetAddress{2, 3, 4, 0}));
  EXPECT_EQ(text, "");
  // A text of 64 KB or more is refused.
  EXPECT_TRUE(
      DecodeStoredMessage(std::string(190, '\0') + std::string(65535, 'x'), LibraryStartup{}, &read, &text));
  // The limit lies between these two sizes: 65535 bytes of text are accepted and 65536 are
  // refused.
  EXPECT_FALSE(
      DecodeStoredMessage(std::string(190, '\0') + std::string(65536, 'x'), LibraryStartup{}, &read, &text));
}

TEST(StoredMessageFormat, RandomKludgeSoupNeverBreaksTheReader) {
  // Texts made of kludge starts, line ends, digits and address signs.
  const std::string_view alphabet = "\x01\r\n :/.0123456789INTLFMPTOPT \xff";
  // A constant seed makes the 2000 rounds the same on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(190, '\0');
    // Lengths run from 0 to 299 bytes after the header; the alphabet has no NUL, so the whole tail
    // is text.
    const size_t length = (seed = seed * 1103515245 + 12345) % 300;
    for (size_t i = 0; i < length; ++i) {
      seed = seed * 1103515245 + 12345;
      // The higher bits pick the character, since the low bits of this generator repeat with short
      // periods.
      bytes += alphabet[(seed >> 16) % alphabet.size()];
    }
    MessageHeader header;
    std::string text;
    ASSERT_TRUE(DecodeStoredMessage(bytes, LibraryStartup{}, &header, &text));
    // Decoding only removes lines, so the text can never be longer than what followed the header.
    EXPECT_LE(text.size(), length);
  }
}

TEST(StoredMessageFormat, PatchChangesOnlyChangedFields) {
  // A from name of 36 F bytes fills its field with no NUL; decoding reads 35 of them, so rewriting
  // that field from the decoded header would change it.
  std::string raw = RawHeader(std::string(36, 'F'), "Tessaron", "s", 1, 2, 3, 4, 0x0001);
  MessageHeader before;
  std::string text;
  ASSERT_TRUE(DecodeStoredMessage(raw, LibraryStartup{}, &before, &text));
  MessageHeader after = before;
  after.attributes |= kAttributeReceived;
  std::string patched = raw;
  PatchStoredHeader(before, after, &patched);
  // Adding the received bit to attributes 0x0001 makes the low byte at 186 0x05; no other byte may
  // differ.
  raw[186] = 0x05;
  EXPECT_EQ(patched, raw);  // the unterminated from name and all else stay as written
}

class StoredAreaTest : public ::testing::Test {
 protected:
  // Opens the test's net directory through the library as an existing stored area, over whichever
  // file system the test wraps around the real one.
  std::unique_ptr<MessageArea> Open(FileSystem& files) {
    MessageBases library(files);
    library.OpenLibrary(LibraryStartup{});
    return library.OpenArea(dir.Path("net"), kAreaOpenExisting, kAreaTypeStored);
  }
  TempDir dir;
  RealFileSystem real;
};

TEST_F(StoredAreaTest, OpensDirectoriesOnlyOfTypeOne) {
  MessageBases library(real);
  library.OpenLibrary(LibraryStartup{});
  // Type 1 is the stored type here: a missing path, another type or a plain file each give null.
  EXPECT_EQ(library.OpenArea(dir.Path("net"), 0, 1), nullptr);  // missing
  dir.MakeDir("net");
  EXPECT_EQ(library.OpenArea(dir.Path("net"), 0, 2), nullptr);
  auto area = library.OpenArea(dir.Path("net"), 0, 1);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->HighestMessage(), 0u);
  dir.Write("file", "x");
  EXPECT_EQ(library.OpenArea(dir.Path("file"), 0, 1), nullptr);
}

TEST_F(StoredAreaTest, NumbersComeFromMessageFilesInAnyCase) {
  const std::string message = RawHeader("A", "B", "C", 1, 2, 3, 4, 0) + "Hi" + '\0';
  dir.Write("net/1.msg", message);
  dir.Write("net/3.MSG", message);
  // 0.msg and 99999.msg fall outside 1 to kMaxMessageNumber, x.msg is no number and 5.txt has the
  // wrong extension, so only 1 and 3 count.
  dir.Write("net/0.msg", message);
  dir.Write("net/99999.msg", message);
  dir.Write("net/x.msg", message);
  dir.Write("net/5.txt", message);
  auto area = Open(real);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->HighestMessage(), 3u);
  NetmailMessage read;
  ASSERT_EQ(area->ReadMessage(3, &read), MessageStatus::kDone);
  EXPECT_EQ(read.text, "Hi");
  // A number with no file fails to open rather than to read.
  EXPECT_EQ(area->ReadMessage(2, &read), MessageStatus::kNotOpened);
  // NextMessage steps through the numbers that exist and gives 0 after the last.
  EXPECT_EQ(area->NextMessage(0), 1u);
  EXPECT_EQ(area->NextMessage(1), 3u);
  EXPECT_EQ(area->NextMessage(3), 0u);
}

TEST_F(StoredAreaTest, NewMessagesNeverReplaceAnExistingOne) {
  dir.Write("net/1.msg", RawHeader("A", "B", "C", 1, 2, 3, 4, 0));
  auto area = Open(real);
  ASSERT_NE(area, nullptr);
  // This file appears after the scan, so the area still takes 1 as its highest and starts at 2;
  // the test expects the reply at 3 and 2.MSG untouched.
  dir.Write("net/2.MSG", "another program's message");  // written after the scan
  NetmailMessage reply;
  reply.header.from = "Tessaron";
  reply.text = "Body";
  EXPECT_EQ(area->Append(reply), 3u);
  EXPECT_EQ(dir.Read("net/2.MSG"), "another program's message");
  EXPECT_EQ(dir.Read("net/3.msg"), EncodeStoredMessage(reply.header, "Body", ""));
  EXPECT_EQ(area->HighestMessage(), 3u);
  // No temporary file stays behind after a successful rename.
  EXPECT_TRUE(real.ListHiddenFiles(dir.Path("net")).empty());
}

// Message numbers end at 32767: a folder whose highest message has it takes
// no reply, and keeps no temporary file of it.
TEST_F(StoredAreaTest, NoMessageIsWrittenPastTheHighestNumber) {
  dir.Write("net/32767.msg", RawHeader("A", "B", "C", 1, 2, 3, 4, 0));
  auto area = Open(real);
  ASSERT_NE(area, nullptr);
  NetmailMessage reply;
  reply.header.from = "Tessaron";
  reply.text = "Body";
  // The first candidate, 32768, is already past the limit, so no rename is tried and the flushed
  // temporary is removed.
  EXPECT_EQ(area->Append(reply), 0u);
  EXPECT_FALSE(dir.Exists("net/32768.msg"));
  EXPECT_TRUE(real.ListHiddenFiles(dir.Path("net")).empty());
}

// A new message is flushed before it takes its name; Sync flushes the folder
// that holds the names, once, and nothing else; a mark is not flushed.
TEST_F(StoredAreaTest, ANewMessageIsFlushedBeforeItsNameAndSyncFlushesTheName) {
  dir.Write("net/1.msg", RawHeader("Joe", "Tessaron", "req", 1, 2, 3, 4, 0) + "H\r");
  RecordingFileSystem files(real);
  auto area = Open(files);
  ASSERT_NE(area, nullptr);
  NetmailMessage reply;
  reply.text = "Body";
  reply.control = "\x01MSGID: 2:3/4 1";
  ASSERT_EQ(area->Append(reply), 2u);
  std::vector<Call> calls;
  // The status and scan calls made while opening are left out, so only Append's own calls remain.
  for (const auto& record : files.calls()) {
    if (record.call != Call::kStatus && record.call != Call::kScan) calls.push_back(record.call);
  }
  // The data are written and flushed before the rename gives the message its name.
  EXPECT_EQ(calls, (std::vector<Call>{Call::kWrite, Call::kFlush, Call::kRename}));
  files.Clear();
  ASSERT_EQ(area->MarkReceived(1), MessageStatus::kDone);
  // Marking a message received rewrites its header without any flush.
  EXPECT_EQ(files.Flushes(), 0u);
  ASSERT_TRUE(area->Sync());
  // The second Sync finds nothing appended since the first and flushes nothing.
  ASSERT_TRUE(area->Sync());
  EXPECT_EQ(files.Count(Call::kFlushFolder, "net"), 1u);
  // The single directory flush is the only flush after Clear.
  EXPECT_EQ(files.Flushes(), 1u);
  NetmailMessage read;
  // The reply reads back with its control item kept apart from its text.
  ASSERT_EQ(area->ReadMessage(2, &read), MessageStatus::kDone);
  EXPECT_EQ(read.text, "Body");
  EXPECT_EQ(read.control, "\x01MSGID: 2:3/4 1");
}

TEST_F(StoredAreaTest, FailedWriteLeavesNoTrace) {
  dir.MakeDir("net");
  FaultyFileSystem faulty(real);
  // Writes to the temporary reply file fail after 100 bytes, so the data never reach a message
  // name.
  faulty.FailWritesAfter(".new.msg.tessaron-", 100);
  auto area = Open(faulty);
  ASSERT_NE(area, nullptr);
  NetmailMessage reply;
  reply.text = "Body";
  // Append reports 0, no number is taken and the temporary is removed.
  EXPECT_EQ(area->Append(reply), 0u);
  EXPECT_EQ(area->HighestMessage(), 0u);
  EXPECT_TRUE(real.ListHiddenFiles(dir.Path("net")).empty());
  EXPECT_FALSE(dir.Exists("net/1.msg"));
}

TEST_F(StoredAreaTest, HeaderRewriteIsInPlaceAndKeepsTheText) {
  // The bytes after the NUL belong to no field; they must survive, because only the 190 header
  // bytes are written back.
  const std::string original = RawHeader("Joe", "Tessaron", "req", 1, 2, 3, 4, 0x0001) +
                               "\x01INTL 2:3/4 2:1/2\rH\r" + std::string("\0tail", 5);
  dir.Write("net/1.msg", original);
  auto area = Open(real);
  ASSERT_EQ(area->MarkReceived(1), MessageStatus::kDone);
  std::string expected = original;
  // The received bit added to 0x0001 gives 0x05 in the low byte of the attribute word.
  expected[186] = 0x05;
  EXPECT_EQ(dir.Read("net/1.msg"), expected);
  // Message 2 does not exist, so nothing is read or written.
  EXPECT_EQ(area->MarkReceived(2), MessageStatus::kNotOpened);
}

TEST_F(StoredAreaTest, ShortFilesOpenButNeverRead) {
  // Five bytes are less than a header: the file is listed by its name but cannot be decoded.
  dir.Write("net/1.msg", "short");
  auto area = Open(real);
  NetmailMessage read;
  EXPECT_EQ(area->ReadMessage(1, &read), MessageStatus::kNotRead);
  EXPECT_EQ(area->MarkReceived(1), MessageStatus::kNotRead);
  // A failed decode leaves the file as it was.
  EXPECT_EQ(dir.Read("net/1.msg"), "short");
}

}  // namespace
}  // namespace tessaron
