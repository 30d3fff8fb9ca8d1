/*
 * Reads and writes the journal file. LoadJournal reads the whole file, checks the signature and
 * walks the size-and-check records until one is cut or fails its check. ReplaceJournal writes a
 * complete new file under a temporary name and renames it over the old one. JournalWriter::Open
 * calls ReplaceJournal unless the load read a journal whole, so appends only ever follow whole
 * records. After its first failed write or sync, a writer refuses every later Append and Flush.
 */
#include "journal/journal_file.h"

#include "base/checksum.h"
#include "base/little_endian.h"
#include "base/text_helpers.h"
#include "platform/safe_files.h"

namespace tessaron {

namespace {

// LoadJournal compares these bytes exactly, so a file with any other signature, including another
// layout number, loads as kForeign.
constexpr std::string_view kSignature = "Tessaron jrnl 01";
constexpr size_t kRecordHead = 8;  // size and check
// A record larger than this is taken for damage, not read.
constexpr uint32_t kMaxRecord = 64u << 20;

// Writes the low byte first, so for example 0x0102 becomes the bytes 02 01 00 00.
void Put32(std::string* bytes, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Only the low 32 bits of the checksum are stored, so the check compares exactly those bits.
uint32_t CheckOf(std::string_view payload) { return static_cast<uint32_t>(Checksum(payload)); }

void AppendRecord(std::string* bytes, std::string_view payload) {
  Put32(bytes, static_cast<uint32_t>(payload.size()));
  Put32(bytes, CheckOf(payload));
  bytes->append(payload);
}

bool ReadAll(FileSystem& files, std::string_view path, std::string* bytes, FileResult* error) {
  auto source = files.OpenForReading(path);
  if (!source) {
    FileStatus status;
    // When the open fails, the status query tells the two cases apart: a path that exists but
    // cannot be opened (a folder, say) becomes EIO, while a failed query passes on its own result,
    // which callers test with missing().
    const FileResult queried = files.QueryFileStatus(path, &status);
    *error = queried ? FileResult::Failed(EIO) : queried;
    return false;
  }
  char buffer[65536];
  for (;;) {
    // A negative count is a read error; a count of 0 marks the end of the file.
    const long got = source->Read(buffer, sizeof buffer);
    if (got < 0) {
      *error = FileResult::Failed(EIO);
      return false;
    }
    if (got == 0) return true;
    bytes->append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

JournalContents LoadJournal(FileSystem& files, std::string_view path) {
  JournalContents contents;
  std::string bytes;
  FileResult error;
  if (!ReadAll(files, path, &bytes, &error)) {
    contents.state = error.missing() ? JournalContents::State::kMissing
                                     : JournalContents::State::kUnreadable;
    contents.error = error;
    return contents;
  }
  // Shorter files count as foreign too, including an empty one.
  if (bytes.size() < kSignature.size() ||
      std::string_view(bytes).substr(0, kSignature.size()) != kSignature) {
    contents.state = JournalContents::State::kForeign;
    return contents;
  }
  contents.state = JournalContents::State::kRead;
  size_t at = kSignature.size();
  // Runs only while a whole 8-byte head remains, so a tail of 1 to 7 bytes is left out and counted
  // in cutBytes.
  while (bytes.size() - at >= kRecordHead) {
    const uint32_t size = Get32(bytes, at);
    // The size is checked against the bytes left rather than by adding to `at`, which could
    // overflow. For example, a size of 10 with only 5 bytes after the head stops the loop.
    if (size > kMaxRecord || size > bytes.size() - at - kRecordHead) break;
    const std::string_view payload = std::string_view(bytes).substr(at + kRecordHead, size);
    // The stored check sits 4 bytes into the head, right after the size.
    if (CheckOf(payload) != Get32(bytes, at + 4)) break;
    contents.records.emplace_back(payload);
    at += kRecordHead + size;
  }
  // Everything after the last whole record; a 5-byte piece of a head gives 5, a file read whole
  // gives 0.
  contents.cutBytes = bytes.size() - at;
  return contents;
}

FileResult ReplaceJournal(FileSystem& files, std::string_view path,
                          const std::vector<std::string>& records) {
  // The new file holds the signature followed by every record, in the given order.
  std::string bytes(kSignature);
  for (const std::string& record : records) AppendRecord(&bytes, record);
  const std::string temporary = TemporaryName(path);
  auto sink = files.OpenForWriting(temporary, WriteMode::kTruncate);
  if (!sink) return FileResult::Failed(EIO);
  FileResult result = sink->Write(bytes.data(), bytes.size());
  // The data is synced before the rename, so the name never points at a file whose bytes have not
  // reached the disk.
  if (result) result = sink->Sync();
  const FileResult closed = sink->Close();
  // A close error is only reported when the write and sync succeeded, so the first failure is the
  // one returned.
  if (result && !closed) result = closed;
  if (result) result = files.Rename(temporary, path);
  if (!result) {
    (void)files.Remove(temporary);  // the old journal stays as it was
    return result;
  }
  // Syncing the folder makes the rename itself survive a power cut.
  return files.SyncDirectory(DirectoryPart(path));
}

std::unique_ptr<JournalWriter> JournalWriter::Open(FileSystem& files, std::string_view path,
                                                   const JournalContents& loaded,
                                                   FileResult* error) {
  // A missing, foreign or unreadable file, or one with a cut tail, is rewritten from the loaded
  // records; for the first three cases that list is empty.
  if (loaded.state != JournalContents::State::kRead || loaded.cutBytes != 0) {
    *error = ReplaceJournal(files, path, loaded.records);
    if (!*error) return nullptr;
  }
  // Appends go to the end of a file that by now holds only whole records.
  auto sink = files.OpenForWriting(path, WriteMode::kAppend);
  if (!sink) {
    *error = FileResult::Failed(EIO);
    return nullptr;
  }
  return std::unique_ptr<JournalWriter>(new JournalWriter(std::move(sink)));
}

FileResult JournalWriter::Append(std::string_view payload) {
  // After a failed write the file may end in a cut record, after which no
  // record would ever be read: nothing more is written to it.
  if (failed_) return FileResult::Failed(EIO);
  std::string record;
  AppendRecord(&record, payload);
  const FileResult written = sink_->Write(record.data(), record.size());
  // Once set, this makes every later Append and Flush fail without touching the file.
  if (!written) failed_ = true;
  unflushed_ = true;
  return written;
}

FileResult JournalWriter::Flush() {
  if (failed_) return FileResult::Failed(EIO);
  // With nothing written since the last Flush, no sync is made.
  if (!unflushed_) return FileResult::Ok();
  const FileResult synced = sink_->Sync();
  if (!synced) failed_ = true;
  // This is cleared even when the sync fails; failed_ already blocks any later call in that case.
  unflushed_ = false;
  return synced;
}

}  // namespace tessaron
