/*
 * Splits a raw catalog description into flag group, download counter and text proper.
 * ReadDescriptionHead finds where each part lies; ParseDescriptionView turns flag letters into
 * bits, reads the counter, and passes the rest to TextProper for BadDesc and SkipDesc.
 * ParsePlainDescription skips the head and goes straight to TextProper. Each step logs at level 5.
 */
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
  // Stops at a NUL and at any byte from 128 up, so an 8-bit first letter begins the text; "\t x"
  // from 0 gives 2, and all blanks give text.size().
  while (at < text.size() && static_cast<unsigned char>(text[at]) >= 1 &&
         static_cast<unsigned char>(text[at]) <= 32) {
    ++at;
  }
  return at;
}

std::string Head(std::string_view text) { return std::string(text.substr(0, 30)); }

// BadDesc and SkipDesc applied to the text proper, and the final log line.
std::optional<std::string_view> TextProper(const SectionRecord& section, std::string_view text,
                                           bool logging) {
  if (!text.empty()) {
    // An empty BadDesc entry matches every text and so removes it; the tests show the prefix
    // compare ignores case ("no desc" removes "No Description").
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
        // Only the first matching SkipDesc entry is cut, then the blanks after it: "New:
        // Archiver" with "new:" keeps "Archiver". An empty entry matches first and cuts nothing.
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

}  // namespace

std::optional<std::string> ParseDescription(const SectionRecord& section, std::string_view raw,
                                            uint16_t* flags, uint64_t* downloadCount) {
  const std::optional<std::string_view> text =
      ParseDescriptionView(section, raw, flags, downloadCount);
  if (!text) return std::nullopt;
  return std::string(*text);
}

// The head is read in a fixed order, flags before counter: in "[3] /B Archiver" the counter ends
// the head and "/B Archiver" is text. The flag group runs to the first byte of 32 or less.
DescriptionHead ReadDescriptionHead(std::string_view raw) {
  DescriptionHead head;
  size_t at = SkipControl(raw, 0);
  if (at < raw.size() && raw[at] == '/') {
    head.hasFlags = true;
    head.flagsStart = ++at;
    while (at < raw.size() && static_cast<unsigned char>(raw[at]) > 32) ++at;
    head.flagsEnd = at;
    at = SkipControl(raw, at);
  }
  if (at < raw.size() && raw[at] == '[') {
    head.hasCounter = true;
    head.counterStart = ++at;
    const size_t close = raw.find(']', at);
    head.counterClosed = close != std::string_view::npos;
    // Without "]" the counter takes the rest of the line, leaving the text proper empty, as "[7
    // Archiver" shows.
    at = head.counterClosed ? SkipControl(raw, close + 1) : raw.size();
  }
  head.textStart = at;
  return head;
}

std::optional<std::string_view> ParseDescriptionView(const SectionRecord& section,
                                                     std::string_view raw, uint16_t* flags,
                                                     uint64_t* downloadCount) {
  // A NUL ends a C text; nothing behind it belongs to the description.
  if (const size_t nul = raw.find('\0'); nul != std::string_view::npos) raw = raw.substr(0, nul);
  const DescriptionHead head = ReadDescriptionHead(raw);
  const bool logging = LogWants(5);  // the log's texts are only made when it takes them
  if (logging) Log(5, "Raw description %-30.30s", Head(raw.substr(SkipControl(raw, 0))).c_str());

  for (size_t at = head.flagsStart; at < head.flagsEnd; ++at) {
    const unsigned char c = static_cast<unsigned char>(raw[at]);
    // Letters are folded to upper case, and bits are only OR'd in, so flags set before the call
    // stay set.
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
  // Written only when the text holds a counter, so a caller's earlier count survives a description
  // without one; "[x]" still overwrites it with 0.
  if (head.hasCounter) {
    // Deviation (mended fault): the counter is 64-bit; 16 bits listed 70000 as 4464.
    *downloadCount = ReadCount(raw.substr(head.counterStart));
    Log(5, "Download counter = %llu", static_cast<unsigned long long>(*downloadCount));
  }

  return TextProper(section, raw.substr(head.textStart), logging);
}

std::optional<std::string> ParsePlainDescription(const SectionRecord& section,
                                                 std::string_view text) {
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  // No head is read here, so a leading "[" or "/" stays part of the text.
  text = text.substr(SkipControl(text, 0));
  const bool logging = LogWants(5);
  if (logging) Log(5, "Raw description %-30.30s", Head(text).c_str());
  const std::optional<std::string_view> proper = TextProper(section, text, logging);
  if (!proper) return std::nullopt;
  return std::string(*proper);
}

}  // namespace tessaron
