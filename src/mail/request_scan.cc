#include "config/keyword_table.h"
#include "mail/request_scan.h"

#include "areas/disk_redir.h"
#include "base/compare.h"
#include "base/text_helpers.h"
#include "mail/reply.h"
#include "mail/robot_run.h"
#include "mail/robot_scan.h"
#include "msgbase/fidonet/netmail_kludges.h"
#include "msgbase/message_bases.h"
#include "runtime/console.h"
#include "runtime/diagnostics.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

constexpr const char* kDefaultRobotName = "Tessaron";
constexpr uint16_t kDefaultZone = 2;

bool IsRobotName(const SectionRecord& section, std::string_view name) {
  if (section.MailName.empty()) return EqualText(name, kDefaultRobotName);
  for (const std::string& entry : section.MailName) {
    if (EqualText(name, entry)) return true;
  }
  return false;
}

bool IsRobotAddress(const SectionRecord& section, const NetAddress& address) {
  for (const std::string& entry : section.MailNode) {
    int zone = 0, net = 0, node = 0, point = 0;
    ParseAddress(entry, &zone, &net, &node, &point);
    if (zone == address.zone && net == address.net && node == address.node &&
        point == address.point) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Deviation (safety): a message that answers one of this robot's replies is
// no request. Its MSGIDs name one of the robot's addresses (MailNode) and a
// serial of eight hexadecimal digits; a reply from another robot would start
// an exchange of replies that never ends.
bool IsReplyToRobot(const SectionRecord& section, std::string_view control) {
  for (const std::string_view item : ControlItems(control)) {
    if (!item.starts_with("REPLY: ")) continue;
    const std::string_view id = item.substr(7);
    const size_t blank = id.find(' ');
    if (blank == std::string_view::npos) continue;
    const std::string_view serial = id.substr(blank + 1);
    if (serial.size() != 8 ||
        serial.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) {
      continue;
    }
    std::string_view address = id.substr(0, blank);
    address = address.substr(0, address.find('@'));  // a domain says nothing more
    int zone = -1, net = -1, node = -1, point = 0;
    ParseAddress(address, &zone, &net, &node, &point);
    for (const std::string& entry : section.MailNode) {
      int ownZone = 0, ownNet = 0, ownNode = 0, ownPoint = 0;
      ParseAddress(entry, &ownZone, &ownNet, &ownNode, &ownPoint);
      if (zone == ownZone && net == ownNet && node == ownNode) return true;
    }
  }
  return false;
}

bool IsRequest(const SectionRecord& section, const MessageHeader& header) {
  return IsRobotName(section, header.to) && IsRobotAddress(section, header.destination) &&
         !(header.attributes & kAttributeReceived) && !IsRobotName(section, header.from);
}

// Deviation (safety): the robot's time in a run is bounded (MailTime); once it
// is up no further request is taken, and the next run goes on with the rest.
bool RobotTimeIsUp(const SectionRecord& section, Clock& clock, RobotRun& run) {
  if (run.timeUp()) return true;
  if (!run.TimeIsUp(clock.Now(), section.MailTime)) return false;
  Console("The robot's time is up (MailTime %d), requests left for the next run\n",
          section.MailTime);
  Log(1, "The robot's time is up (MailTime %d), requests left for the next run", section.MailTime);
  return true;
}

std::optional<bool> RequestCommands::Recorded(uint32_t index) const {
  return journal_ ? journal_->ResultOf(key_, index) : std::nullopt;
}

CommandLog RequestCommands::LogFor(uint32_t index) {
  return journal_ ? CommandLog(*journal_, key_, index, *touched_) : CommandLog();
}

MailArea MailAreaOf(const SectionRecord& section) {
  const MessageAreaName name = ParseMessageAreaName(TextOf(section.name));
  // Deviation: DiskRedir applies to message areas too; without it a base
  // configured with a drive letter could never be opened on this machine.
  return {name.type, ApplyDiskRedir(section.DiskRedir, name.path)};
}

LibraryStartup MailStartup(const SectionRecord& section) {
  LibraryStartup startup;
  startup.defaultZone = kDefaultZone;
  for (const std::string& entry : section.MailNode) {
    int zone = 0, net = 0, node = 0, point = 0;
    ParseAddress(entry, &zone, &net, &node, &point);
    // An entry without a zone says nothing about the zone of mail to it (the
    // configuration reader warns about it).
    if (zone != 0) {
      startup.ownAddresses.push_back(
          {static_cast<uint16_t>(zone), static_cast<uint16_t>(net), static_cast<uint16_t>(node),
           static_cast<uint16_t>(point)});
    }
  }
  return startup;
}

int ScanMailSection(const SectionRecord& section, const AreaTable& areas, const Platform& platform,
                    MessageBaseLibrary& library, RobotRun& run) {
  const std::string name(TextOf(section.name));
  // Deviation (safety): without MailNode the robot answers nothing; it answered
  // mail in transit for any address and signed the reply with that address.
  if (section.MailNode.empty()) {
    Console("No MailNode for message area %s, no request answered\n", name.c_str());
    Log(1, "No MailNode for message area %s, no request answered", name.c_str());
    return 0;
  }
  if (RobotTimeIsUp(section, platform.clock, run)) return 0;
  const MailArea mailArea = MailAreaOf(section);
  library.OpenLibrary(MailStartup(section));
  auto area = library.OpenArea(mailArea.path, kAreaOpenExisting, mailArea.type);
  if (!area) {
    Console("Can't open message area %s!\n", name.c_str());
    // Deviation: the log says what kept the area from opening, where the
    // format can tell (a damaged base, a lock another program keeps).
    const std::string why = library.OpenFailure();
    if (!why.empty()) Log(1, "Message area %s not opened: %s", name.c_str(), why.c_str());
    // After a failure with the area, the log names the MailScan line; where
    // the format could not tell, its probe (which only reads) says why.
    LogWhere(1, PlaceOf(section, section.line), "MailScan",
             why.empty() ? ProbeMessageArea(platform.files, mailArea.type, mailArea.path) : "");
    library.CloseLibrary();
    return 0;
  }
  RobotJournal journal;
  const std::string journalPath = MessageAreaCompanion(mailArea.type, mailArea.path, kJournalName);
  const RobotJournal::Opened opened = journal.Load(platform.files, journalPath);
  if (opened != RobotJournal::Opened::kLoaded) {
    // Deviation (safety): without its journal the robot cannot tell what an
    // interrupted run did; it answers nothing in the area rather than twice.
    const char* why = opened == RobotJournal::Opened::kForeign ? "not a journal of this version"
                                                               : "cannot be read";
    Console("Journal %s %s, message area %s skipped\n", journalPath.c_str(), why, name.c_str());
    Log(1, "Journal %s %s, message area %s skipped", journalPath.c_str(), why, name.c_str());
    area.reset();
    library.CloseLibrary();
    return 1;
  }
  RobotScan scan(section, areas, platform, *area, journal, run);
  scan.Recover();
  scan.Scan();
  scan.Finish();
  // Deviation: the robot writes this line to the run log, so that the sysop
  // learns why a base grows past its limit: it never deletes messages to keep
  // within it, since old netmail may hold requests not yet answered.
  const uint32_t limit = area->MessageLimit();
  if (scan.replies() > 0 && limit != 0 && area->HighestMessage() > limit) {
    Log(2, "Message area %s holds %u messages, more than its limit of %u", name.c_str(),
        area->HighestMessage(), limit);
  }
  area.reset();
  library.CloseLibrary();
  return 1;
}

}  // namespace tessaron
