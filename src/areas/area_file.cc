#include "areas/area_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "areas/add_area.h"
#include "areas/catalog_path.h"
#include "config/keyword_table.h"
#include "runtime/console.h"
#include "runtime/diagnostics.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

constexpr size_t kLengthOffset = 4;
constexpr size_t kNameOffset = 8;
constexpr size_t kDownloadPathOffset = 398;
constexpr size_t kAuxText1Offset = 478;
constexpr size_t kAuxText2Offset = 558;
constexpr size_t kCatalogPathOffset = 638;
constexpr size_t kInfoOffset = 718;
constexpr size_t kPrivilegeOffset = 798;
constexpr size_t kTextRoom = 80;

// Why an area file that opened is not read, where the system gives no reason.
constexpr const char* kNotAnAreaFile = "not an area file (no records of 838 bytes or more)";
constexpr const char* kCutShort = "a read error ended the reading";

// The text of a room: up to its first NUL, or the whole room without one.
std::string TextIn(std::string_view bytes, size_t offset, size_t room) {
  const std::string_view field = bytes.substr(offset, room);
  return std::string(field.substr(0, field.find('\0')));
}

uint16_t Word(std::string_view bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                               static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

// Reads the whole file in a few large reads (not one read per record); false
// on a read error, with what was read before it kept in `bytes`.
bool ReadWholeFile(ByteSource& source, std::string* bytes) {
  constexpr size_t kLargestRead = 1024 * 1024;
  size_t chunk = 64 * 1024;
  while (true) {
    const size_t have = bytes->size();
    bytes->resize(have + chunk);
    const long got = source.Read(bytes->data() + have, chunk);
    bytes->resize(have + (got > 0 ? static_cast<size_t>(got) : 0));
    if (got <= 0) return got == 0;
    chunk = std::min(chunk * 2, kLargestRead);
  }
}

void TakeRecord(const SectionRecord& global, AreaTable& table, std::string_view bytes) {
  AreaRecord record = DecodeAreaRecord(bytes);
  if (record.downloadPath.empty() || record.downloadPath[0] == ' ') {
    Log(4, "Msgarea %s skipped", record.name.c_str());
    return;
  }
  Log(4, "Filearea %s in %s", record.name.c_str(), record.downloadPath.c_str());
  SetCatalogPath(global, record);
  record.configLine = LineOf(global, &SectionRecord::AreaDat);
  AddArea(std::move(record), table);  // a refused record is simply dropped
}

}  // namespace

AreaRecord DecodeAreaRecord(std::string_view bytes) {
  AreaRecord record;
  record.name = TextIn(bytes, kNameOffset, kDownloadPathOffset - kNameOffset);
  record.downloadPath = TextIn(bytes, kDownloadPathOffset, kTextRoom);
  record.auxText1 = TextIn(bytes, kAuxText1Offset, kTextRoom);
  record.auxText2 = TextIn(bytes, kAuxText2Offset, kTextRoom);
  record.catalogPath = TextIn(bytes, kCatalogPathOffset, kTextRoom);
  record.info = TextIn(bytes, kInfoOffset, kTextRoom);
  record.privilege = static_cast<int16_t>(Word(bytes, kPrivilegeOffset));
  return record;
}

size_t ReadAreaFile(const SectionRecord& global, AreaTable& table, FileSystem& files,
                    Diagnostics* problems) {
  // An empty AreaDat names no file, the same as none at all.
  if (!HasText(global.AreaDat)) return table.count();
  const char* name = global.AreaDat->c_str();
  Console("Collecting areas from %s", name);

  const LinePlace place = PlaceOf(global, LineOf(global, &SectionRecord::AreaDat));
  const auto report = [&](std::string_view why) {
    if (problems) problems->Report(place, "AreaDat " + *global.AreaDat + ": " + std::string(why));
  };
  std::unique_ptr<ByteSource> source = files.OpenForReading(*global.AreaDat, /*denyWriters=*/true);
  if (!source) {
    const std::string reason = files.CheckAccess(*global.AreaDat, Access::kReadFile).reason();
    Log(1, "Failed to open %s", name);
    LogWhere(1, place, "AreaDat", reason);
    report("the area file cannot be read" + (reason.empty() ? "" : ": " + reason));
    Console("\n");
    return table.count();
  }

  std::string bytes;
  const bool readWhole = ReadWholeFile(*source, &bytes);
  source.reset();
  const std::string_view file = bytes;
  // A recordLength below the record size would read overlapping records, and 0
  // would never advance: the file is refused like one that cannot be read.
  const size_t recordLength = file.size() >= kAreaRecordSize ? Word(file, kLengthOffset) : 0;
  if (recordLength < kAreaRecordSize) {
    Log(1, "Failed to read %s", name);
    LogWhere(1, place, "AreaDat", readWhole ? kNotAnAreaFile : kCutShort);
    report(readWhole ? kNotAnAreaFile : kCutShort);
    Console("\n");
    return table.count();
  }
  Log(1, "Collecting areas from %s", name);

  // Every record whose first 838 bytes are in the file is taken; a short piece
  // at the end of the file (a damaged tail) is left without a message.
  for (size_t at = 0; file.size() - at >= kAreaRecordSize; at += recordLength) {
    TakeRecord(global, table, file.substr(at, kAreaRecordSize));
    if (file.size() - at < recordLength) break;
  }
  // A read error, unlike the end of the file, is worth a line: the areas after
  // it are missing from the run.
  if (!readWhole) {
    Log(1, "Failed to read %s", name);
    LogWhere(1, place, "AreaDat", kCutShort);
    report(kCutShort);
  }
  Console("\n");
  return table.count();
}

}  // namespace tessaron
