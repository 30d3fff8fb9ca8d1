#include "config/keyword_table.h"
#include "mail/request_scan.h"

#include "areas/disk_redir.h"
#include "base/compare.h"
#include "base/text_helpers.h"
#include "mail/catalog_commands.h"
#include "mail/command_words.h"
#include "mail/reply.h"
#include "mail/reply_text.h"
#include "mail/robot_scan.h"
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
  if (section.MailNode.empty()) return true;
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

// Runs one command line (its first character is not white space), the
// request's line number `index`.
void RunCommandLine(const SectionRecord& section, const AreaTable& areas, const NetAddress& sender,
                    std::string_view line, uint32_t index, bool* passwordGiven, ReplyText& reply,
                    FileSystem& files, PoolCache& pool, RequestCommands& commands) {
  const char letter = static_cast<char>(UpperCase(static_cast<unsigned char>(line[0])));
  // Deviation (safety): the password that follows a P command word is never repeated
  // in the reply (nor on the console or in the log).
  const std::string_view quoted = letter == 'P' ? FirstWord(line) : line;
  reply.AppendLine("\r    " + std::string(quoted));

  int done = 0;
  switch (letter) {
    case 'D':
    case 'M':
      if (!*passwordGiven) {
        reply.Append("Error: Need password\r");
        return;
      }
      if (const std::optional<bool> recorded = commands.Recorded(index)) {
        done = *recorded ? 1 : 0;  // done by an earlier run, never twice
        break;
      }
      {
        CommandLog log = commands.LogFor(index);
        done = letter == 'D' ? DescribeFile(section, line, areas, reply, files, log)
                             : MoveAreaFile(section, line, areas, reply, files, log);
        if (log.deferred()) {
          commands.Defer();
          return;
        }
      }
      break;
    case 'F':
      done = FindInPool(section, line, reply, files, pool);
      break;
    case 'H':
      done = SendHelp(section, reply, files);
      break;
    case 'P':
      done = CheckPassword(section, line, sender, reply);
      if (done) *passwordGiven = true;
      break;
    case 'S':
      done = SearchPool(section, line, reply, files, pool);
      break;
    default:
      reply.Append("Error: Command unknown\r");
      return;
  }
  if (!done) reply.Append("Error: Command failed\r");
}

}  // namespace

bool IsRequest(const SectionRecord& section, const MessageHeader& header) {
  return IsRobotName(section, header.to) && IsRobotAddress(section, header.destination) &&
         !(header.attributes & kAttributeReceived) && !IsRobotName(section, header.from);
}

std::optional<bool> RequestCommands::Recorded(uint32_t index) const {
  return journal_ ? journal_->ResultOf(key_, index) : std::nullopt;
}

CommandLog RequestCommands::LogFor(uint32_t index) {
  return journal_ ? CommandLog(*journal_, key_, index, *touched_) : CommandLog();
}

std::optional<std::string> AnswerRequest(const SectionRecord& section, const AreaTable& areas,
                                         const NetAddress& sender, std::string_view text,
                                         FileSystem& files, PoolCache& pool,
                                         RequestCommands& commands) {
  ReplyText reply;
  bool passwordGiven = false;
  uint32_t index = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    // Lines end at every CR and LF; a run of them is one cut.
    pos = text.find_first_not_of("\r\n", pos);
    if (pos == std::string_view::npos) break;
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if (line == "---") break;  // the tear line ends the commands
    if (IsWhiteSpace(static_cast<unsigned char>(line[0]))) continue;
    RunCommandLine(section, areas, sender, line, index++, &passwordGiven, reply, files, pool,
                   commands);
    if (commands.deferred()) return std::nullopt;
  }
  return reply.text();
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
                    MessageBaseLibrary& library, ReplySerials& serials) {
  const std::string name(TextOf(section.name));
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
  RobotScan scan(section, areas, platform, *area, journal, serials);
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
