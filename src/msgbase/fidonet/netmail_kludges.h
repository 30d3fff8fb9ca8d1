// What the message-area formats share about netmail text: kludge lines
// (control information introduced by 0x01), the addressing kludges INTL, FMPT
// and TOPT, addresses written as text, the zone of mail that travels within
// one zone, and the FTS date text of a header.
#ifndef TESSARON_MSGBASE_FIDONET_NETMAIL_KLUDGES_H_
#define TESSARON_MSGBASE_FIDONET_NETMAIL_KLUDGES_H_

#include <string>
#include <string_view>
#include <vector>

#include "msgbase/message_base.h"

namespace tessaron {

constexpr char kKludgeMark = 0x01;

// The addressing kludges found in a message, the first well-formed one of
// each kind winning: a line added further down (by the sender, behind the
// commands) cannot change whose address a message carries.
struct AddressKludges {
  bool intl = false;
  NetAddress intlDestination;  // zone, net and node of "INTL <dest> <orig>"
  NetAddress intlOrigin;
  bool fmpt = false;
  uint16_t originPoint = 0;
  bool topt = false;
  uint16_t destinationPoint = 0;
};

// Notes one kludge (without its 0x01 and line end) unless one of its kind was
// noted already; malformed ones are ignored.
void NoteKludge(std::string_view kludge, AddressKludges* found);

// True for the addressing kludges INTL, FMPT and TOPT, which a message's
// header carries as its addresses.
bool IsAddressKludge(std::string_view kludge);

// The text with every line that begins with 0x01 removed (such lines may stand
// anywhere: real tossed netmail carries Via lines after the text); the
// addressing kludges among them are noted only above the first line of text,
// where the software that writes a message puts them, and the others are
// added to `control` (each introduced by 0x01) when it is given.
std::string RemoveKludgeLines(std::string_view raw, AddressKludges* found,
                              std::string* control = nullptr);

// Notes the items of a control text (each introduced by 0x01): the addressing
// ones in `found`, the others added to `control`.
void SplitControlItems(std::string_view items, AddressKludges* found, std::string* control);

// The control items of `control` (each introduced by 0x01, up to the first
// NUL), the ones that could leak into the text (empty, or holding a line end)
// left out.
std::vector<std::string_view> ControlItems(std::string_view control);

// INTL always, FMPT and TOPT for points that are not 0.
std::vector<std::string> AddressKludgeTexts(const MessageHeader& header);

// The zone of mail within one zone (no INTL): the zone of the first own
// address whose net and node are `destination`'s; the default zone otherwise.
uint16_t ZoneWithinZone(const LibraryStartup& startup, const NetAddress& destination);

// Reads an address as message bases store it in text: "zone:net/node" or,
// within one zone, "net/node" (the zone then 0), each with an optional
// ".point" and an "@domain" that is ignored, blanks around it allowed. False
// for any other text and for a number above 65535.
bool ReadNetAddress(std::string_view text, NetAddress* address);

// "DD Mon YY  HH:MM:SS" of a date; empty without a date.
std::string FtsDateText(PackedDate date, PackedTime time);

}  // namespace tessaron

#endif  // TESSARON_MSGBASE_FIDONET_NETMAIL_KLUDGES_H_
