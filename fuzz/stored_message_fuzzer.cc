// A stored message file as arbitrary bytes: decoded, encoded again, decoded
// again (the control items come back as they were read), and marked received
// in place.
#include <cstdlib>

#include "fuzz_main_init.h"
#include "msgbase/stored/stored_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tessaron::MessageHeader header;
  std::string text, control;
  if (!tessaron::DecodeStoredMessage(bytes, tessaron::LibraryStartup{}, &header, &text, &control)) {
    return 0;
  }
  std::string raw(bytes.substr(0, tessaron::kStoredHeaderSize));
  tessaron::MessageHeader received = header;
  received.attributes |= 0x0004;
  tessaron::PatchStoredHeader(header, received, &raw);
  const std::string again = tessaron::EncodeStoredMessage(header, text, control);
  tessaron::MessageHeader header2;
  std::string text2, control2;
  tessaron::DecodeStoredMessage(again, tessaron::LibraryStartup{}, &header2, &text2, &control2);
  if (control2 != control) std::abort();
  return 0;
}
