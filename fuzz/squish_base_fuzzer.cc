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
      auto message = area->OpenMessage(tessaron::MessageOpenMode::kReadWrite, n);
      if (!message) continue;
      tessaron::MessageHeader header;
      std::string text;
      if (message->Read(&header, message->TextLength(), &text) < 0) continue;
      if (!(header.attributes & tessaron::kAttributeReceived)) {
        header.attributes |= tessaron::kAttributeReceived;
        message->Write(header, nullptr, 0, 0, 0, nullptr);
      }
    }
  };
  readAll();
  auto reply = area->OpenMessage(tessaron::MessageOpenMode::kCreate, 0);
  tessaron::MessageHeader header;
  header.to = "Fuzz";
  header.destination = {2, 240, 5, 1};
  const std::string text = "\r    H\rHelp\r\r---\r";
  const std::string control = "\x01PID: Tessaron 2.5";
  const bool appended = reply && reply->Write(header, text.c_str(), text.size() + 1,
                                              text.size() + 1, control.size() + 1,
                                              control.c_str()) == 0;
  readAll();
  area.reset();
  // What the robot changed is still a base; an appended reply can be read.
  auto again = tessaron::OpenSquishArea(scope.files, "NET", startup, {1, {}});
  if (!again) std::abort();
  if (appended) {
    auto last = again->OpenMessage(tessaron::MessageOpenMode::kRead, again->HighestMessage());
    std::string read;
    if (!last || last->Read(&header, last->TextLength(), &read) < 0 || read != text) std::abort();
  }
  return 0;
}
