// Reading a JAM base: its headers, its index, and one message.
#include <algorithm>
#include <thread>

#include "msgbase/jam/jam_files.h"

namespace tessaron {

namespace {

// Prefixes a reason with its message number: number 7 and "header revision 2" give "message 7:
// header revision 2".
std::string MessageProblem(uint32_t number, const std::string& what) {
  return "message " + std::to_string(number) + ": " + what;
}

}  // namespace

// Tries the byte-0 lock of the header file max(wait.attempts, 1) times, so zero or negative
// attempts still try once. It pauses only before a retry: the defaults of 50 tries and 100 ms mean
// at most 49 pauses.
bool JamFiles::Lock() {
  for (int attempt = 0; attempt < std::max(wait.attempts, 1); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(wait.pause);
    if (headers->TryLockFirstByte()) return true;
  }
  return Fail(Name(".jhr") + ": locked by another program");
}

// Keeps the first reason while failure is non-empty, so a later failure cannot hide the cause. It
// always returns false, so callers can write "return Fail(...)".
bool JamFiles::Fail(const std::string& why) {
  if (failure.empty()) failure = why;
  return false;
}

// A negative read is an error and a short read means the file is smaller than the base header.
// Only then is the signature checked. raw gets the exact bytes only on success, so that a writer
// can patch and write them back.
bool JamFiles::ReadBaseHeader(JamBaseHeader* header, std::string* raw) {
  std::string bytes(kJamBaseHeaderSize, '\0');
  const long got = headers->ReadAt(0, bytes.data(), bytes.size());
  if (got < 0) return Fail(Name(".jhr") + ": cannot be read");
  if (got != static_cast<long>(bytes.size())) {
    return Fail(Name(".jhr") + ": shorter than its 1024-byte base header");
  }
  if (!DecodeJamBaseHeader(bytes, header)) return Fail(Name(".jhr") + ": no JAM signature");
  if (raw) *raw = std::move(bytes);
  return true;
}

// Counts whole records, clamped to 32 bits. With 8-byte records a 27-byte index gives 3 records
// and whole false. whole may be null.
bool JamFiles::IndexRecords(uint32_t* records, bool* whole) {
  uint64_t size = 0;
  if (!index->Size(&size)) return Fail(Name(".jdx") + ": cannot be read");
  *records = static_cast<uint32_t>(std::min<uint64_t>(size / kJamIndexRecordSize, 0xFFFFFFFF));
  if (whole) *whole = size % kJamIndexRecordSize == 0;
  return true;
}

bool JamFiles::ReadIndexRecord(uint32_t position, JamIndexRecord* record) {
  char bytes[kJamIndexRecordSize];
  // The product is taken in 64 bits, so a large position cannot wrap. Any short read fails,
  // including one past the end.
  const uint64_t at = uint64_t{position} * kJamIndexRecordSize;
  if (index->ReadAt(at, bytes, sizeof bytes) != static_cast<long>(sizeof bytes)) {
    return Fail(Name(".jdx") + ": cannot be read");
  }
  *record = DecodeJamIndexRecord(std::string_view(bytes, sizeof bytes));
  return true;
}

// Returns null on success, else a reason without the message number, which each caller prefixes
// itself. It never calls Fail. The offset must lie past the base header, and the whole fixed
// header must end inside the file; the 64-bit sum cannot wrap.
const char* JamFiles::ReadFixedHeader(uint32_t offset, JamMessageHeader* header, std::string* raw) {
  uint64_t size = 0;
  if (!headers->Size(&size)) return "the header file cannot be read";
  if (offset < kJamBaseHeaderSize || uint64_t{offset} + kJamMessageHeaderSize > size) {
    return "its index record points outside the header file";
  }
  std::string bytes(kJamMessageHeaderSize, '\0');
  if (headers->ReadAt(offset, bytes.data(), bytes.size()) != static_cast<long>(bytes.size())) {
    return "its header cannot be read";
  }
  if (!DecodeJamMessageHeader(bytes, header))
    return "no message header where its index record points";
  if (raw) *raw = std::move(bytes);
  return nullptr;
}

bool JamFiles::EndIsWhole(uint32_t records) {
  JamBaseHeader base;
  if (!ReadBaseHeader(&base)) return false;
  uint64_t headerSize = 0, textSize = 0;
  if (!headers->Size(&headerSize) || !texts->Size(&textSize)) {
    return Fail(stem + ": the size of its files cannot be told");
  }
  // Runs position from records-1 down to 0, and never underflows when records is 0.
  for (uint32_t position = records; position-- > 0;) {
    JamIndexRecord record;
    if (!ReadIndexRecord(position, &record)) return false;
    if (record.hole()) continue;
    const std::string number = std::to_string(JamNumberAt(base, position));
    JamMessageHeader fixed;
    // A fixed header that cannot be read at all is also reported as cut short; ReadFixedHeader's
    // own reason is dropped here.
    if (ReadFixedHeader(record.headerOffset, &fixed) != nullptr ||
        uint64_t{record.headerOffset} + kJamMessageHeaderSize + fixed.subfieldLength > headerSize) {
      return Fail(Name(".jhr") + ": cut short (the header of message " + number +
                  " does not lie inside it)");
    }
    if (uint64_t{fixed.textOffset} + fixed.textLength > textSize) {
      return Fail(Name(".jdt") + ": cut short (the text of message " + number +
                  " ends past its end)");
    }
    return true;  // the last message; earlier ones are checked when read
  }
  return true;
}

// The sum is taken in 64 bits and gives 0 past the 32-bit range: a first number of 0xFFFFFFFF at
// position 1 gives 0, which Append reports as no number left.
uint32_t JamNumberAt(const JamBaseHeader& base, uint64_t position) {
  const uint64_t number = JamFirstNumber(base) + position;
  return number > 0xFFFFFFFF ? 0 : static_cast<uint32_t>(number);
}

bool JamPositionOf(const JamBaseHeader& base, uint32_t records, uint32_t number,
                   uint32_t* position) {
  const uint32_t first = JamFirstNumber(base);
  // number - first is taken only once number >= first, so it cannot underflow. With a first number
  // of 100 and 5 records, 104 gives position 4, while 105 and 99 give false.
  if (number < first || number - first >= records) return false;
  *position = number - first;
  return true;
}

bool JamHeaderIsNumber(const JamBaseHeader& base, const JamMessageHeader& header, uint32_t position,
                       uint32_t number) {
  // When baseMessageNumber is 0, a header that holds its index position instead of the asked
  // number is accepted too.
  return header.messageNumber == number ||
         (base.baseMessageNumber == 0 && header.messageNumber == position);
}

// A message that is simply absent returns false without Fail: out of range, a hole, or marked
// deleted. A damaged one records a reason. The checks run in order, each size being trusted only
// after the one before it holds.
bool LoadJamMessage(JamFiles& files, uint32_t number, const LibraryStartup& startup,
                    JamLoaded* loaded) {
  JamBaseHeader base;
  uint32_t records = 0, position = 0;
  if (!files.ReadBaseHeader(&base) || !files.IndexRecords(&records)) return false;
  if (!JamPositionOf(base, records, number, &position)) return false;  // not in the base
  JamIndexRecord record;
  if (!files.ReadIndexRecord(position, &record)) return false;
  if (record.hole()) return false;  // deleted for good
  JamMessageHeader fixed;
  if (const char* problem = files.ReadFixedHeader(record.headerOffset, &fixed)) {
    return files.Fail(MessageProblem(number, problem));
  }
  if (fixed.attribute & kJamDeleted) return false;
  if (fixed.revision != kJamRevision) {
    return files.Fail(MessageProblem(number, "header revision " + std::to_string(fixed.revision)));
  }
  if (!JamHeaderIsNumber(base, fixed, position, number)) {
    return files.Fail(
        MessageProblem(number, "its header says message " + std::to_string(fixed.messageNumber)));
  }
  // Text in these stored forms is refused rather than decoded.
  if (fixed.attribute & (kJamEncrypt | kJamCompress | kJamEscaped)) {
    return files.Fail(MessageProblem(number, "text stored encrypted, compressed or escaped"));
  }
  uint64_t headerSize = 0, textSize = 0;
  if (!files.headers->Size(&headerSize) || !files.texts->Size(&textSize)) {
    return files.Fail(files.stem + ": the size of its files cannot be told");
  }
  const uint64_t subfieldsAt = uint64_t{record.headerOffset} + kJamMessageHeaderSize;
  // The cap comes before the buffer is sized, so a damaged length cannot ask for a huge
  // allocation.
  if (fixed.subfieldLength > kJamMaxSubfieldLength ||
      subfieldsAt + fixed.subfieldLength > headerSize) {
    return files.Fail(MessageProblem(number, "subfields past the end of " + files.Name(".jhr")));
  }
  std::string subfieldBytes(fixed.subfieldLength, '\0');
  if (files.headers->ReadAt(subfieldsAt, subfieldBytes.data(), subfieldBytes.size()) !=
      static_cast<long>(subfieldBytes.size())) {
    return files.Fail(files.Name(".jhr") + ": cannot be read");
  }
  std::vector<JamSubfield> subfields;
  // The subfields must consume exactly subfieldLength bytes.
  if (!SplitJamSubfields(subfieldBytes, &subfields)) {
    return files.Fail(MessageProblem(number, "subfields that do not fill their length"));
  }
  if (uint64_t{fixed.textOffset} + fixed.textLength > textSize) {
    return files.Fail(MessageProblem(number, "text past the end of " + files.Name(".jdt")));
  }
  // No more than the robot can take (and one byte to tell a longer text).
  std::string stored(std::min<size_t>(fixed.textLength, kMaxTextLength + 1), '\0');
  // A textLength of 70000 reads 65536 bytes; a text of 65535 or fewer is read whole.
  if (files.texts->ReadAt(fixed.textOffset, stored.data(), stored.size()) !=
      static_cast<long>(stored.size())) {
    return files.Fail(files.Name(".jdt") + ": cannot be read");
  }
  // Built in a local and moved out last, so *loaded is untouched on every false return. The
  // outcome of decoding is left in read.decoded for the caller, and this function still returns
  // true.
  JamLoaded read;
  read.decoded =
      DecodeJamMessage(fixed, subfields, stored, startup, &read.header, &read.text, &read.control);
  *loaded = std::move(read);
  return true;
}

}  // namespace tessaron
