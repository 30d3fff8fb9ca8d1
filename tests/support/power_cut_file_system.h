// What a power cut keeps, for the power-cut table.
//
// A run goes through a PowerCutRecorder: it passes every call to the real
// file system and records every change, step by step, as the stopping file
// system counts steps (one step per changing call). From the record and the
// board as it was before the run, MaterializeCut writes into a fresh folder
// what a real file system must keep after a power cut right after step k:
//  - a file's data written before an fsync/fdatasync of that file;
//  - a directory change (a file made, renamed, linked or removed) made before
//    an fsync of its folder; a rename counts once the folder it moves the file
//    into is flushed, and moves the file as one change (the old name goes with
//    the new one coming);
//  - a copy made by CopyFile, which flushes its data;
// and of everything else, nothing (the worst case) or a random part
// (the mixed cases; a seed chooses which), whole changes at a time, in the
// order they were made. The disk takes data a page (4 KB) at a time as the
// page stands then, so a write that is kept keeps the earlier writes into its
// pages; a write kept past a dropped one in another page lands at the offset
// it was written to, so a file may end up with a hole of zeros, as on a disk.
//
// Files are told apart by their inode in the recorded run, so that links and
// renames follow the file; the folders of the board are never created or
// removed by a run.
#ifndef TESSARON_TESTS_SUPPORT_POWER_CUT_FILE_SYSTEM_H_
#define TESSARON_TESTS_SUPPORT_POWER_CUT_FILE_SYSTEM_H_

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/forwarding_file_system.h"

namespace tessaron::testing_support {

struct PowerCutOp {
  enum Kind : uint8_t {
    kCreate,      // folder/name made, for a new file `id`
    kTruncate,    // `id` emptied
    kWrite,       // `bytes` written into `id` at `offset`
    kAppend,      // `bytes` written at the end of `id` (as it was then)
    kSync,        // `id`'s data flushed
    kLink,        // folder/name given to `id`
    kUnlink,      // folder/name of `id` removed
    kRename,      // folder/name of `id` moved to toFolder/toName
    kSyncFolder,  // the names of `folder` flushed
  };
  Kind kind = kCreate;
  unsigned step = 0;
  uint64_t id = 0;
  std::string folder, name, toFolder, toName;
  uint64_t offset = 0;
  std::string bytes;
};

struct PowerCutLog {
  std::vector<PowerCutOp> ops;
  unsigned steps = 0;  // changing calls of the whole run
  void Save(const std::string& path) const;
  static PowerCutLog Load(const std::string& path);
};

// Records what a run changes; works in the process's current folder, where
// the board is, and takes every path relative to it.
class PowerCutRecorder : public ForwardingFileSystem {
 public:
  explicit PowerCutRecorder(FileSystem& inner) : ForwardingFileSystem(inner) {}
  const PowerCutLog& log() const { return log_; }

  std::unique_ptr<ByteSink> OpenForWriting(std::string_view path, WriteMode mode) override;
  FileResult Remove(std::string_view path) override;
  FileResult Rename(std::string_view from, std::string_view to) override;
  FileResult RenameNew(std::string_view from, std::string_view to) override;
  FileResult CopyFile(std::string_view from, std::string_view to) override;
  FileResult LinkNew(std::string_view from, std::string_view to) override;
  FileResult SyncDirectory(std::string_view directory) override;
  std::unique_ptr<UpdateFile> OpenForUpdate(std::string_view path) override;

  // One changing call; returns its step number.
  unsigned Step() { return ++log_.steps; }
  void Note(PowerCutOp op) { log_.ops.push_back(std::move(op)); }

 private:
  // The file at a native path: its id (its inode, or the id given when the
  // run made it); 0 when there is none.
  uint64_t IdOf(const std::string& native);
  uint64_t NewId(const std::string& native);
  FileResult Moved(std::string_view from, std::string_view to, bool replaces);

  PowerCutLog log_;
  std::map<ino_t, uint64_t> made_;  // inodes of files the run made
  uint64_t nextId_ = uint64_t{1} << 48;
};

// The board before a run, by file: what MaterializeCut starts from.
struct BoardImage {
  struct File {
    std::vector<std::string> names;  // relative paths
    std::string bytes;
    int64_t mtime = 0;  // nanoseconds
  };
  std::map<uint64_t, File> files;  // by inode
  std::vector<std::string> folders;
  static BoardImage Take(const std::string& board);
};

enum class CutPolicy { kWorst, kMixed };

// Writes into the empty folder `target` what the board holds after a power
// cut right after step `step` of the logged run.
void MaterializeCut(const BoardImage& before, const PowerCutLog& log, unsigned step,
                    CutPolicy policy, uint32_t seed, const std::string& target);

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_POWER_CUT_FILE_SYSTEM_H_
