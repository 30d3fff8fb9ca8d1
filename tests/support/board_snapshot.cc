#include "support/board_snapshot.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/jam_base_bytes.h"
#include "support/squish_base_bytes.h"

namespace tessaron::testing_support {

namespace {

constexpr size_t kStoredHeader = 190;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The eight hexadecimal digits after "MSGID: <address> " become "########".
std::string MaskSerials(std::string text) {
  size_t at = 0;
  while ((at = text.find("MSGID: ", at)) != std::string::npos) {
    const size_t blank = text.find(' ', at + 7);
    if (blank == std::string::npos) break;
    for (size_t i = blank + 1; i < text.size() && i < blank + 9; ++i) text[i] = '#';
    at = blank;
  }
  return text;
}

std::string Printable(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\x01') {
      shown += "^A";
    } else if (c == '\0') {
      shown += "\\0";
    } else {
      shown += c;
    }
  }
  return shown;
}

// A stored message: its header with the date fields cleared, and its text.
std::string StoredMessage(const std::string& bytes) {
  if (bytes.size() < kStoredHeader) return "damaged: shorter than a header";
  std::string header = bytes.substr(0, kStoredHeader);
  const bool reply = header.find(" * Origin:") != std::string::npos ||
                     bytes.find("\x01PID: Tessaron") != std::string::npos;
  if (reply) {
    for (size_t i = 144; i < 164; ++i) header[i] = '\0';  // date text
    for (size_t i = 176; i < 184; ++i) header[i] = '\0';  // written and arrived
  }
  std::string shown;
  for (const unsigned char c : header) {
    static const char kHex[] = "0123456789abcdef";
    shown += kHex[c >> 4];
    shown += kHex[c & 15];
  }
  const size_t nul = bytes.find('\0', kStoredHeader);
  if (nul == std::string::npos) return "damaged: no NUL after the text";
  return shown + "\n" + Printable(MaskSerials(bytes.substr(kStoredHeader, nul - kStoredHeader)));
}

std::string SquishBase(const std::string& sqd, const std::string& sqi) {
  // A mark interrupted between the index and the header is not damage: the
  // next run marks the message again, and the comparison with a complete run
  // (which shows the index's hash) sees whether it did.
  const SquishReadBack back = ReadSquishBase(sqd, sqi, true);
  if (!back.problem.empty()) return "damaged: " + back.problem;
  std::ostringstream shown;
  shown << "count " << back.count << " next uid " << back.nextUid << "\n";
  for (const SquishReadMessage& m : back.messages) {
    const bool reply = m.control.find("PID: Tessaron") != std::string::npos;
    shown << m.uid << " " << std::hex << m.attributes << " " << m.indexHash << std::dec << " "
          << m.from << " > " << m.to << " [" << m.subject << "] " << m.origin.zone << ":"
          << m.origin.net << "/" << m.origin.node << "." << m.origin.point << " > "
          << m.destination.zone << ":" << m.destination.net << "/" << m.destination.node << "."
          << m.destination.point << " "
          << (reply ? std::string("(date)") : m.ftsDate + " " + std::to_string(m.date)) << "\n"
          << Printable(MaskSerials(m.control)) << "\n"
          << Printable(MaskSerials(m.text)) << "\n";
  }
  return shown.str();
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The file beside `path` with its stem and the extension `extension` in any
// letter case; empty when there is none.
std::string Sibling(const std::filesystem::path& path, const std::string& extension) {
  const std::string wanted = Lower(path.stem().string() + extension);
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
    if (Lower(entry.path().filename().string()) == wanted) return ReadFile(entry.path());
  }
  return {};
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// A JAM base: its messages through the index, with what differs between runs
// by nature masked: the MSGID serial, the dates of a reply and of a mark, and
// the checksum of a reply's MSGID. The base header's counters are left out:
// other programs keep them loosely, and a run killed between the index and
// the base header leaves the count one short, as the format allows.
std::string JamBase(const std::filesystem::path& path) {
  const JamReadBack back =
      ReadJamBase(ReadFile(path), Sibling(path, ".jdt"), Sibling(path, ".jdx"));
  if (!back.problem.empty()) return "damaged: " + back.problem;
  std::ostringstream shown;
  shown << "base " << back.baseNumber << " " << Hex(back.passwordCrc) << " "
        << Hex(back.dateCreated) << "\n";
  for (const JamReadMessage& m : back.messages) {
    std::string subfields;
    bool reply = false;
    for (const auto& [id, data] : m.subfields) {
      subfields += (id == kJamTestMsgId ? "MSGID: " : std::to_string(id) + "=") + data + "|";
      if (id == kJamTestPid && data.find("Tessaron") != std::string::npos) reply = true;
    }
    shown << m.number << " " << Hex(m.attribute) << " " << Hex(m.toCrc) << " "
          << (reply ? "(msgid crc)" : Hex(m.msgIdCrc)) << " " << Hex(m.replyCrc) << " "
          << (reply ? "(date)" : Hex(m.dateWritten)) << " "
          << (m.dateReceived != 0 ? "(received)" : "0") << " " << Hex(m.dateProcessed) << "\n"
          << Printable(MaskSerials(subfields)) << "\n"
          << Printable(MaskSerials(m.text)) << "\n";
  }
  return shown.str();
}

bool Hidden(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return !name.empty() && name[0] == '.';
}

}  // namespace

Snapshot TakeSnapshot(const std::string& board) {
  Snapshot files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(board)) {
    if (!entry.is_regular_file() || Hidden(entry.path())) continue;
    const std::string relative = std::filesystem::relative(entry.path(), board).generic_string();
    if (relative == "TESSARON.LOG") continue;
    const std::string extension = Lower(entry.path().extension().string());
    if (extension == ".msg") {
      files[relative] = StoredMessage(ReadFile(entry.path()));
    } else if (extension == ".sqd") {
      files[relative] = SquishBase(ReadFile(entry.path()), Sibling(entry.path(), ".sqi"));
    } else if (extension == ".jhr") {
      files[relative] = JamBase(entry.path());
    } else if (extension != ".sqi" && extension != ".jdt" && extension != ".jdx" &&
               extension != ".jlr") {
      files[relative] = ReadFile(entry.path());
    }
  }
  return files;
}

std::vector<std::string> TemporaryLeftovers(const std::string& board) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(board)) {
    const std::string name = entry.path().filename().string();
    if (Hidden(entry.path()) && name.find(".tessaron-") != std::string::npos &&
        name.ends_with(".tmp")) {
      found.push_back(std::filesystem::relative(entry.path(), board).generic_string());
    }
  }
  return found;
}

bool IsStoredMessage(const std::string& name) { return Lower(name).ends_with(".msg"); }

bool IsMessages(const std::string& name) {
  const std::string lower = Lower(name);
  return lower.ends_with(".msg") || lower.ends_with(".sqd") || lower.ends_with(".jhr");
}

bool MessagesAreWhole(const Snapshot& snapshot, std::string* problem) {
  for (const auto& [name, shown] : snapshot) {
    if (!IsMessages(name)) continue;
    const std::string lower = Lower(name);
    if (shown.starts_with("damaged")) {
      *problem = name + ": " + shown;
      return false;
    }
    // Every reply of the robot carries its PID; a whole one ends with its tail.
    size_t at = 0;
    const std::string pid = lower.ends_with(".jhr") ? "7=Tessaron" : "^APID: Tessaron";
    while ((at = shown.find(pid, at)) != std::string::npos) {
      const size_t tail = shown.find("\\r---\\r", at);
      if (tail == std::string::npos) {
        *problem = name + ": a reply without its tail";
        return false;
      }
      at = tail;
    }
  }
  return true;
}

}  // namespace tessaron::testing_support
