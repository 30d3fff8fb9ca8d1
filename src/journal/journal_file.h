// A journal: an append-only file of records that one run leaves for the next,
// so that the next run can finish or skip what a killed run began.
//
// The file is a signature of 16 bytes, "Tessaron jrnl 01" (the last two
// characters are the version of the layout), followed by records. A record is its payload's size (4 bytes, little-endian),
// the low 32 bits of the payload's Checksum (4 bytes) and the payload. What a
// payload means is its writer's business (mail/robot_journal.h).
//
// Rules:
//  - records are written whole at the end as they are appended (so a run that
//    is killed leaves them for the next); Flush flushes the file's data before
//    it returns, so that a flushed record also survives a power cut;
//  - a load reads the records up to the first one that is cut or fails its
//    check (a tail torn by a power cut or a full disk) and says how many bytes
//    it left out; such a file is never appended to: the writer puts a whole
//    journal in its place first;
//  - a journal is replaced whole under a temporary name, flushed, renamed into
//    place and its folder flushed: the old or the new journal, never a cut one.
// The model is ninja's deps log: a signature, size-prefixed records, and a
// load that cuts a torn tail and says it did.
#ifndef TESSARON_JOURNAL_JOURNAL_FILE_H_
#define TESSARON_JOURNAL_JOURNAL_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace tessaron {

// What a load found.
struct JournalContents {
  enum class State {
    kMissing,  // no such file: a journal with no records
    kRead,     // a journal of ours; `records` holds its whole records
    kForeign,  // a file that is no journal of ours (or of another version)
    kUnreadable,
  };
  State state = State::kMissing;
  std::vector<std::string> records;
  uint64_t cutBytes = 0;  // bytes after the last whole record
  FileResult error;       // why it could not be read (kUnreadable)
};

JournalContents LoadJournal(FileSystem& files, std::string_view path);

// Replaces the journal at `path` with one holding `records` (see the rules).
FileResult ReplaceJournal(FileSystem& files, std::string_view path,
                          const std::vector<std::string>& records);

// Appends records to a journal.
class JournalWriter {
 public:
  // Opens the journal at `path` for appending, as `loaded` found it: a journal
  // read whole is appended to; a missing one, or one with a torn tail, is
  // first replaced with its whole records. Null when that fails (`error` says
  // why).
  static std::unique_ptr<JournalWriter> Open(FileSystem& files, std::string_view path,
                                             const JournalContents& loaded, FileResult* error);

  // Writes a record at the end of the journal.
  FileResult Append(std::string_view payload);
  // Flushes the records written since the last Flush; nothing when there are none.
  FileResult Flush();

 private:
  explicit JournalWriter(std::unique_ptr<ByteSink> sink) : sink_(std::move(sink)) {}

  std::unique_ptr<ByteSink> sink_;
  bool unflushed_ = false;  // records were written since the last Flush
  bool failed_ = false;     // a write failed: the file may end in a cut record now
};

}  // namespace tessaron

#endif  // TESSARON_JOURNAL_JOURNAL_FILE_H_
