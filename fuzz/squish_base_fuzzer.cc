// A Squish base as arbitrary bytes: the data file, a separator line, the
// index. The base is opened, every message read, the first request marked,
// a reply appended and everything read again; nothing may crash, and a base
// that opened must still open after the robot's changes.
#include <cstdlib>

#include "fuzz_main_init.h"
#include "msgbase/squish/squish_base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaron::fuzzing::FuzzScope scope;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  scope.files.files["NET.sqd"] = std::string(tessaron::fuzzing::NextPart(&input));
  scope.files.files["NET.sqi"] = std::string(tessaron::fuzzing::NextPart(&input));
  tessaron::LibraryStartup startup;
  startup.ownAddresses = {{1, 240, 100, 0}};
  auto area = tessaron::OpenSquishArea(scope.files, "NET", startup, {1, {}});
  if (!area) return 0;
  auto readAll = [&area] {
    const uint32_t highest = std::min<uint32_t>(area->HighestMessage(), 64);
    for (uint32_t n = 1; n <= highest; ++n) {
      tessaron::NetmailMessage message;
      if (area->ReadMessage(n, &message) != tessaron::MessageStatus::kDone) continue;
      if (!(message.header.attributes & tessaron::kAttributeReceived)) (void)area->MarkReceived(n);
    }
  };
  readAll();
  tessaron::NetmailMessage reply;
  reply.header.to = "Fuzz";
  reply.header.destination = {2, 240, 5, 1};
  reply.text = "\r    H\rHelp\r\r---\r";
  reply.control = "\x01PID: Tessaron 2.5";
  const uint32_t appended = area->Append(reply);
  (void)area->Sync();
  readAll();
  area.reset();
  // What the robot changed is still a base; an appended reply can be read.
  auto again = tessaron::OpenSquishArea(scope.files, "NET", startup, {1, {}});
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
