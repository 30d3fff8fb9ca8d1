#include "msgbase/jam/jam_message.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.h"
#include "support/jam_base_bytes.h"

namespace tessaron {
namespace {

TEST(JamMessageTest, AttributesTranslateBothWays) {
  // A tossed private netmail (netmail, sent, private) is not received.
  EXPECT_EQ(RobotAttributesOf(0x02000014), 0x0009u);
  // READ is the robot's received bit, and back.
  EXPECT_EQ(RobotAttributesOf(0x00000008), 0x0004u);
  EXPECT_EQ(JamAttributesOf(0x0004), 0x00000008u);
  EXPECT_EQ(JamAttributesOf(0x0100), 0x00000001u);  // local
  EXPECT_EQ(JamAttributesOf(0x0001), 0x00000004u);  // private
  // Bits without a counterpart are not shown; every counterpart goes both ways.
  EXPECT_EQ(RobotAttributesOf(0x80F80000), 0u);
  const uint32_t all = 0x00000001 | 0x00000002 | 0x00000004 | 0x00000008 | 0x00000010 | 0x00000020 |
                       0x00000080 | 0x00000100 | 0x00001000 | 0x00002000 | 0x00010000 | 0x00040000;
  EXPECT_EQ(JamAttributesOf(RobotAttributesOf(all)), all);
  EXPECT_EQ(RobotAttributesOf(all), 0x1BFFu);
}

TEST(JamMessageTest, DatesAreWallClockSecondsWithoutAZoneStep) {
  // 16 Dec 2026 09:30:04 on the wall clock is 0x6B225A1C, whatever the zone.
  const char* saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  for (const char* zone : {"UTC0", "UTC-3", "EST5EDT"}) {
    setenv("TZ", zone, 1);
    tzset();
    SCOPED_TRACE(zone);
    EXPECT_EQ(JamSecondsOf(MakePackedDate(16, 12, 2026), MakePackedTime(9, 30, 4)), 0x6B225A1Cu);
    PackedDate date = 0;
    PackedTime time = 0;
    PackJamSeconds(0x6B22EC08, &date, &time);  // 16 Dec 2026 19:52:40
    EXPECT_EQ(date, MakePackedDate(16, 12, 2026));
    EXPECT_EQ(time, MakePackedTime(19, 52, 40));
  }
  // Now, stored as local seconds: 20:12:16 UTC three hours east is 23:12:16.
  setenv("TZ", "UTC-3", 1);
  tzset();
  EXPECT_EQ(JamSecondsOfLocal(LocalTime(0x6B231AD0 - 3 * 3600)), 0x6B231AD0u);
  if (saved) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  // No date, and dates the packed words cannot hold.
  EXPECT_EQ(JamSecondsOf(0, 0), 0u);
  PackedDate date = 1;
  PackedTime time = 1;
  PackJamSeconds(0, &date, &time);
  EXPECT_EQ(date, 0);
  PackJamSeconds(100, &date, &time);  // 1970
  EXPECT_EQ(date, 0);
  EXPECT_EQ(time, 0);
}

// One message's subfields as crashmail and other writers store them.
std::vector<JamSubfield> Fields(const testing_support::JamTestSubfields& list) {
  std::vector<JamSubfield> fields;
  for (const auto& [id, data] : list) fields.push_back({id, 0, data});
  return fields;
}

TEST(JamMessageTest, AMessageReadsAsTheRobotSeesIt) {
  LibraryStartup startup;
  startup.ownAddresses = {{1, 240, 100, 0}};
  JamMessageHeader fixed;
  fixed.attribute = 0x02000014;
  fixed.dateWritten = 0x6B22EC08;
  const testing_support::JamTestSubfields longNames = {
      {2, std::string(50, 'f')},  {3, std::string("Tessaron\0junk", 13)},
      {6, std::string(100, 's')}, {0, "2:240/5.0@fidonet"},
      {1, "2:240/100"},           {1, "3:1/1"},  // a carbon copy: the first destination counts
  };
  MessageHeader header;
  std::string text;
  ASSERT_TRUE(DecodeJamMessage(fixed, Fields(longNames),
                               std::string("H\r\x01Via x\rF a\r\0tail", 17), startup, &header,
                               &text));
  EXPECT_EQ(header.from, std::string(35, 'f'));
  EXPECT_EQ(header.to, "Tessaron");
  EXPECT_EQ(header.subject, std::string(71, 's'));
  EXPECT_EQ(header.origin, (NetAddress{2, 240, 5, 0}));
  EXPECT_EQ(header.destination, (NetAddress{2, 240, 100, 0}));
  EXPECT_EQ(header.attributes, 0x0009u);
  EXPECT_EQ(header.writtenDate, MakePackedDate(16, 12, 2026));
  EXPECT_EQ(text, "H\rF a\r");

  // Zone-less addresses take the zone of the own address they are sent to;
  // points and missing addresses come from kludges in subfields or the text.
  const testing_support::JamTestSubfields zoneless = {
      {0, "240/5"}, {1, "240/100"}, {2000, "FMPT 3"}, {2000, " TOPT 1 "}};
  ASSERT_TRUE(DecodeJamMessage(fixed, Fields(zoneless), "H\r", startup, &header, &text));
  EXPECT_EQ(header.origin, (NetAddress{1, 240, 5, 3}));
  EXPECT_EQ(header.destination, (NetAddress{1, 240, 100, 1}));
  const testing_support::JamTestSubfields none = {{1, "junk"}};
  ASSERT_TRUE(
      DecodeJamMessage(fixed, Fields(none), "\x01INTL 3:5/6 4:7/8\rH\r", startup, &header, &text));
  EXPECT_EQ(header.destination, (NetAddress{3, 5, 6, 0}));
  EXPECT_EQ(header.origin, (NetAddress{4, 7, 8, 0}));
  EXPECT_EQ(text, "H\r");
  // Control items: those of the subfields in their order, then the text's;
  // the addressing ones are the header's addresses.
  const testing_support::JamTestSubfields kludges = {
      {4, "2:240/5 1"},   {2000, "INTL 2:240/100 2:240/5"}, {7, "GED+LNX 1.1.5"},
      {5, "2:240/100 2"}, {2000, "CHRS: CP866 2"},          {2004, "0300"},
      {2003, "DIR"}};
  std::string control;
  // A TOPT above the text gives the point; one below the first line of text
  // changes nothing.
  ASSERT_TRUE(DecodeJamMessage(fixed, Fields(kludges), "\x01TOPT 2\rH\r\x01Via 2:240/5\r\x01TOPT 4\r",
                               startup, &header, &text, &control));
  EXPECT_EQ(control,
            "\x01MSGID: 2:240/5 1\x01PID: GED+LNX 1.1.5\x01REPLY: 2:240/100 2\x01"
            "CHRS: CP866 2"
            "\x01TZUTC: 0300\x01"
            "FLAGS DIR\x01Via 2:240/5");
  EXPECT_EQ(header.destination, (NetAddress{2, 240, 100, 2}));
  EXPECT_EQ(text, "H\r");
  // Unknown subfields, and known ids with a high word, are passed over.
  const testing_support::JamTestSubfields unknown = {{999, "x"}, {3, "Tessaron"}};
  std::vector<JamSubfield> withHigh = Fields(unknown);
  withHigh.push_back({kJamReceiverName, 1, "Other"});
  ASSERT_TRUE(DecodeJamMessage(fixed, withHigh, "", startup, &header, &text));
  EXPECT_EQ(header.to, "Tessaron");
  // A text the robot cannot take.
  EXPECT_FALSE(
      DecodeJamMessage(fixed, {}, std::string(kMaxTextLength + 1, 'x'), startup, &header, &text));
  EXPECT_TRUE(DecodeJamMessage(fixed, {}, std::string(kMaxTextLength, 'x') + '\0' + "more", startup,
                               &header, &text));
}

TEST(JamMessageTest, AReplysSubfieldsCarryWhatTheKludgesOfOtherFormatsCarry) {
  MessageHeader header;
  header.from = "FileBot";
  header.to = std::string(40, 't');
  header.subject = "Files";
  header.origin = {2, 240, 100, 0};
  header.destination = {2, 240, 5, 3};
  JamMessageHeader fixed;
  uint32_t receiverCrc = 0;
  const std::string bytes = EncodeJamSubfields(
      header,
      "\x01PID: Tessaron 2.5\x01MSGID: 2:240/100 6b225a1c\x01INTL 2:240/5 2:240/100"
      "\x01TOPT 3\x01REPLY: 2:240/5 12345678\x01"
      "CHRS: CP437 2",
      &fixed, &receiverCrc);
  std::vector<JamSubfield> fields;
  ASSERT_TRUE(SplitJamSubfields(bytes, &fields));
  std::vector<std::pair<uint16_t, std::string>> got;
  for (const JamSubfield& f : fields) got.emplace_back(f.id, std::string(f.data));
  const std::vector<std::pair<uint16_t, std::string>> expected = {
      {2, "FileBot"},
      {3, std::string(35, 't')},
      {6, "Files"},
      {0, "2:240/100"},
      {1, "2:240/5.3"},
      {7, "Tessaron 2.5"},
      {4, "2:240/100 6b225a1c"},
      {5, "2:240/5 12345678"},
      {2000, "CHRS: CP437 2"},
  };
  EXPECT_EQ(got, expected);
  EXPECT_EQ(fixed.subfieldLength, bytes.size());
  EXPECT_EQ(fixed.msgIdCrc, testing_support::JamCrcOf("2:240/100 6b225a1c"));
  EXPECT_EQ(fixed.replyCrc, testing_support::JamCrcOf("2:240/5 12345678"));
  EXPECT_EQ(receiverCrc, testing_support::JamCrcOf(std::string(35, 't')));
  // Without MSGID and REPLY both checksums say "none".
  EncodeJamSubfields(header, "", &fixed, &receiverCrc);
  EXPECT_EQ(fixed.msgIdCrc, 0xFFFFFFFFu);
  EXPECT_EQ(fixed.replyCrc, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace tessaron
