// The mail robot on a request with arbitrary text: the request is written as
// message 1 of a netmail folder beside two areas with catalogs and a pool, and
// the whole scan runs: reading, commands, the reply and the received mark.
#include "fuzz_main_init.h"
#include "mail/request_scan.h"
#include "msgbase/message_bases.h"
#include "msgbase/stored/stored_message.h"
#include "platform/command_processor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaron::fuzzing::FuzzScope scope;
  auto& files = scope.files.files;
  files["A/files.bbs"] = "FOO.ZIP A tool\r\nBAR.ZIP Another\r\n";
  files["A/FOO.ZIP"] = "foo";
  files["B/files.bbs"] = "";
  files["POOL.TXT"] = "FOO.ZIP\tA tool\r\n\t01.01.00 node\r\n";
  files["Tessaron.Use"] = "Send H for help\r\n";

  tessaron::MessageHeader header;
  header.from = "Sysop";
  header.to = "Tessaron";
  header.subject = "request";
  header.origin = {2, 240, 5, 1};
  header.destination = {2, 240, 1, 0};
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  files["NETMAIL/1.msg"] = tessaron::EncodeStoredMessage(header, text, "");

  tessaron::SectionRecord section;
  section.type = tessaron::SectionType::kMailScan;
  section.name = std::make_shared<std::string>("NETMAIL");
  section.DescPool = std::make_shared<std::string>("POOL.TXT");
  section.MailNode = {"2:240/1"};
  section.MailPasswd = {"2:240/5.1 Secret"};
  section.MailOrigin = std::make_shared<std::string>("Fuzz BBS");
  tessaron::AreaTable areas;
  for (const char* name : {"A", "B"}) {
    auto area = std::make_unique<tessaron::AreaEntry>();
    area->record.name = name;
    area->record.downloadPath = std::string(name) + "/";
    area->record.catalogPath = std::string(name) + "/files.bbs";
    areas.entries.push_back(std::move(area));
  }
  tessaron::SystemCommandProcessor commands;
  const tessaron::Platform platform{scope.files, scope.clock, commands};
  tessaron::MessageBases library(scope.files);
  tessaron::RobotRun run(scope.clock.Now());
  tessaron::ScanMailSection(section, areas, platform, library, run);
  return 0;
}
