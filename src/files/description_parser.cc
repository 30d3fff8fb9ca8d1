#include "files/description_parser.h"

#include <string>

#include "base/compare.h"
#include "base/text_helpers.h"
#include "files/file_entry.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

// Blanks here are every code from 1 to 32; bytes from 128 up are text.
size_t SkipControl(std::string_view text, size_t at) {
  while (at < text.size() && static_cast<unsigned char>(text[at]) >= 1 &&
         static_cast<unsigned char>(text[at]) <= 32) {
    ++at;
  }
  return at;
}

std::string Head(std::string_view text) { return std::string(text.substr(0, 30)); }

}  // namespace

std::optional<std::string> ParseDescription(const SectionRecord& section, std::string_view raw,
                                            uint16_t* flags, uint64_t* downloadCount) {
  const std::optional<std::string_view> text =
      ParseDescriptionView(section, raw, flags, downloadCount);
  if (!text) return std::nullopt;
  return std::string(*text);
}

std::optional<std::string_view> ParseDescriptionView(const SectionRecord& section,
                                                     std::string_view raw, uint16_t* flags,
                                                     uint64_t* downloadCount) {
  // A NUL ends a C text; nothing behind it belongs to the description.
  if (const size_t nul = raw.find('\0'); nul != std::string_view::npos) raw = raw.substr(0, nul);
  size_t at = SkipControl(raw, 0);
  const bool logging = LogWants(5);  // the log's texts are only made when it takes them
  if (logging) Log(5, "Raw description %-30.30s", Head(raw.substr(at)).c_str());

  if (at < raw.size() && raw[at] == '/') {
    for (++at; at < raw.size() && static_cast<unsigned char>(raw[at]) > 32; ++at) {
      const unsigned char c = static_cast<unsigned char>(raw[at]);
      switch (UpperCase(c)) {
        case 'B':
          *flags |= kNoSizeLimit;
          Log(5, "No size limit on this file");
          break;
        case 'T':
          *flags |= kNoTimeLimit;
          Log(5, "No time limit on this file");
          break;
        default:
          Log(5, "Char x%02X skipped", c);
      }
    }
    at = SkipControl(raw, at);
  }

  if (at < raw.size() && raw[at] == '[') {
    ++at;
    // Deviation (mended fault): the counter is 64-bit; 16 bits listed 70000 as 4464.
    *downloadCount = ReadCount(raw.substr(at));
    Log(5, "Download counter = %llu", static_cast<unsigned long long>(*downloadCount));
    const size_t close = raw.find(']', at);
    at = close == std::string_view::npos ? raw.size() : close + 1;
    at = SkipControl(raw, at);
  }

  std::string_view text = raw.substr(at);
  if (!text.empty()) {
    for (const std::string& bad : section.BadDesc) {
      if (BeginsWith(text, bad)) {
        Log(5, "This is a bad description, removed");
        text = {};
        break;
      }
    }
  }
  if (!text.empty()) {
    for (const std::string& skip : section.SkipDesc) {
      if (BeginsWith(text, skip)) {
        Log(5, "Skipping partial description %s", skip.c_str());
        text = text.substr(SkipControl(text, skip.size()));
        break;
      }
    }
  }
  if (text.empty()) {
    Log(5, "Final description is empty");
    return std::nullopt;
  }
  if (logging) Log(5, "Final description %-30.30s", Head(text).c_str());
  return text;
}

}  // namespace tessaron
