#include "areas/area_file.h"

#include <cstdint>
#include <memory>
#include <string>

#include "areas/add_area.h"
#include "areas/catalog_path.h"
#include "runtime/console.h"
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

// The text of a room: up to its first NUL, or the whole room without one.
std::string TextIn(std::string_view bytes, size_t offset, size_t room) {
  const std::string_view field = bytes.substr(offset, room);
  return std::string(field.substr(0, field.find('\0')));
}

uint16_t Word(std::string_view bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                               static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

enum class ReadResult { kFull, kShort, kError };

// Reads exactly `size` bytes unless the file ends or fails first.
ReadResult ReadExactly(ByteSource& source, char* buffer, size_t size) {
  size_t have = 0;
  while (have < size) {
    const long got = source.Read(buffer + have, size - have);
    if (got < 0) return ReadResult::kError;
    if (got == 0) return ReadResult::kShort;
    have += static_cast<size_t>(got);
  }
  return ReadResult::kFull;
}

// Skips the unused tail of a record; false at the end of the file or on an error.
bool Skip(ByteSource& source, size_t size, ReadResult* result) {
  char scratch[4096];
  while (size > 0) {
    const size_t part = size < sizeof scratch ? size : sizeof scratch;
    *result = ReadExactly(source, scratch, part);
    if (*result != ReadResult::kFull) return false;
    size -= part;
  }
  return true;
}

void TakeRecord(const SectionRecord& global, AreaTable& table, std::string_view bytes) {
  AreaRecord record = DecodeAreaRecord(bytes);
  if (record.downloadPath.empty() || record.downloadPath[0] == ' ') {
    Log(4, "Msgarea %s skipped", record.name.c_str());
    return;
  }
  Log(4, "Filearea %s in %s", record.name.c_str(), record.downloadPath.c_str());
  SetCatalogPath(global, record);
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

size_t ReadAreaFile(const SectionRecord& global, AreaTable& table, FileSystem& files) {
  // An empty AreaDat names no file, the same as none at all.
  if (!HasText(global.AreaDat)) return table.count();
  const char* name = global.AreaDat->c_str();
  Console("Collecting areas from %s", name);

  std::unique_ptr<ByteSource> source = files.OpenForReading(*global.AreaDat, /*denyWriters=*/true);
  if (!source) {
    Log(1, "Failed to open %s", name);
    Console("\n");
    return table.count();
  }

  std::string record(kAreaRecordSize, '\0');
  ReadResult result = ReadExactly(*source, record.data(), record.size());
  // A recordLength below the record size would read overlapping records, and 0
  // would never advance: the file is refused like one that cannot be read.
  const size_t recordLength = result == ReadResult::kFull ? Word(record, kLengthOffset) : 0;
  if (recordLength < kAreaRecordSize) {
    Log(1, "Failed to read %s", name);
    Console("\n");
    return table.count();
  }
  Log(1, "Collecting areas from %s", name);

  // The records are read one after the other; a short piece at the end of the
  // file (a damaged tail) ends the loop without a message.
  while (true) {
    TakeRecord(global, table, record);
    if (!Skip(*source, recordLength - kAreaRecordSize, &result)) break;
    result = ReadExactly(*source, record.data(), record.size());
    if (result != ReadResult::kFull) break;
  }
  // A read error, unlike the end of the file, is worth a line: the areas after
  // it are missing from the run.
  if (result == ReadResult::kError) Log(1, "Failed to read %s", name);
  Console("\n");
  return table.count();
}

}  // namespace tessaron
