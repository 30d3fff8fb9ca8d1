// A JAM message as the robot sees it, and the robot's reply as JAM stores it.
//
// Two translations the robot relies on:
// - Attributes: JAM numbers its bits apart from stored messages and Squish.
//   Its READ (0x0008) is the robot's received bit (0x0004) and its PRIVATE
//   (0x0004) the robot's private bit (0x0001); each bit with a counterpart is
//   translated both ways, the others are not shown to the robot.
// - Dates: JAM stamps are seconds since 1970 counted on the local wall clock,
//   the robot's packed stamps are local wall-clock times too: they convert by
//   calendar arithmetic alone, with no time-zone step.
#ifndef TESSARON_MSGBASE_JAM_JAM_MESSAGE_H_
#define TESSARON_MSGBASE_JAM_JAM_MESSAGE_H_

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/jam/jam_format.h"
#include "msgbase/message_base.h"

namespace tessaron {

// Translates attribute bits; bits without a counterpart are dropped.
uint32_t RobotAttributesOf(uint32_t jamAttribute);
uint32_t JamAttributesOf(uint32_t robotAttributes);

// Local wall-clock seconds of packed words (0 for no date), and back (0 words
// for a stamp of 0 or one outside the years packed words hold).
uint32_t JamSecondsOf(PackedDate date, PackedTime time);
void PackJamSeconds(uint32_t seconds, PackedDate* date, PackedTime* time);
// Local wall-clock seconds of a broken-down local time; 0 outside 1970-2106.
uint32_t JamSecondsOfLocal(const std::tm& local);

// A whole message as the robot sees it, from its fixed header, its subfields
// and its stored text (read up to the first NUL): names and subject cut to
// their rooms, addresses from the address subfields with zones and points
// they lack filled from INTL, FMPT and TOPT (in FTS-kludge subfields or text
// lines) and a zone still missing taken as within one zone, kludge lines
// removed from the text. `control` (when given) receives the control items:
// those of the MSGID, REPLY, PID, FTS-kludge, FLAGS and TZUTC subfields in
// their order, then the kludge lines of the text, the addressing ones left
// out. False when the text is longer than kMaxTextLength.
bool DecodeJamMessage(const JamMessageHeader& fixed, const std::vector<JamSubfield>& subfields,
                      std::string_view storedText, const LibraryStartup& startup,
                      MessageHeader* header, std::string* text, std::string* control = nullptr);

// The subfields of a new message: sender, receiver, subject, origin and
// destination address, then one per control item (MSGID, REPLY and PID in
// their own, INTL, FMPT and TOPT left out since the addresses carry them, any
// other as an FTS kludge). `fixed` gets the subfield length and the MSGID and
// REPLY checksums, `receiverCrc` the checksum of the receiver name as stored.
std::string EncodeJamSubfields(const MessageHeader& header, std::string_view control,
                               JamMessageHeader* fixed, uint32_t* receiverCrc);

// "zone:net/node", with ".point" when the point is not 0.
std::string JamAddressText(const NetAddress& address);

}  // namespace tessaron

#endif  // TESSARON_MSGBASE_JAM_JAM_MESSAGE_H_
