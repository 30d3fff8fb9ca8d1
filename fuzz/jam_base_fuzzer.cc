// A JAM base as arbitrary bytes: the header file, a separator line, the text
// file, a separator line, the index (the lastread file is empty). The base is
// opened, every message read and the requests marked, a reply appended and
// everything read again; nothing may crash, and a base that opened must
// still open after the robot's changes, with the reply readable.
#include <cstdlib>

#include "fuzz_main_init.h"
#include "msgbase/jam/jam_base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaron::fuzzing::FuzzScope scope;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  scope.files.files["NET.jhr"] = std::string(tessaron::fuzzing::NextPart(&input));
  scope.files.files["NET.jdt"] = std::string(tessaron::fuzzing::NextPart(&input));
  scope.files.files["NET.jdx"] = std::string(tessaron::fuzzing::NextPart(&input));
  scope.files.files["NET.jlr"] = "";
  tessaron::LibraryStartup startup;
  startup.ownAddresses = {{1, 240, 100, 0}};
  std::string failure;
  auto area = tessaron::OpenJamArea(scope.files, "NET", startup, {1, {}}, scope.clock, &failure);
  if (!area) {
    if (failure.empty()) std::abort();  // a base not opened always says why
    return 0;
  }
  auto readAll = [&area] {
    int visited = 0;
    for (uint32_t n = area->NextMessage(0); n != 0 && n <= area->HighestMessage() && visited < 64;
         n = area->NextMessage(n), ++visited) {
      tessaron::NetmailMessage message;
      const bool read = area->ReadMessage(n, &message) == tessaron::MessageStatus::kDone;
      area->TakeFailure();
      if (read && !(message.header.attributes & tessaron::kAttributeReceived)) {
        (void)area->MarkReceived(n);
      }
    }
  };
  readAll();
  tessaron::NetmailMessage reply;
  reply.header.to = "Fuzz";
  reply.header.destination = {2, 240, 5, 1};
  reply.text = "\r    H\rHelp\r\r---\r";
  reply.control = "\x01PID: Tessaron 2.5\x01MSGID: 2:240/100 6b225a1c";
  const uint32_t appended = area->Append(reply);
  (void)area->Sync();
  readAll();
  area.reset();
  // What the robot changed is still a base; an appended reply can be read.
  auto again = tessaron::OpenJamArea(scope.files, "NET", startup, {1, {}}, scope.clock);
  if (!again) std::abort();
  if (appended != 0) {
    tessaron::NetmailMessage last;
    if (again->ReadMessage(appended, &last) != tessaron::MessageStatus::kDone ||
        last.text != reply.text || last.control != reply.control) {
      std::abort();
    }
  }
  return 0;
}
