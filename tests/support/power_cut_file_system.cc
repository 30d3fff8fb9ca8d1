/*
 * Records every changing file-system call of a run as a PowerCutOp with a step number, through
 * wrappers around the sinks and update files handed out, and rebuilds a board from that log as a
 * power cut would leave it. Each recorded call takes its step before calling the real file system,
 * so a failed call still uses up a step but leaves no op. Files are keyed by inode, or by an id
 * from 2^48 up for files the run made, so ids stay the same across renames and links.
 * MaterializeCut replays the log over a BoardImage taken before the run.
 */
#include "support/power_cut_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "journal/record_codec.h"
#include "platform/real_file_system.h"

namespace tessaron::testing_support {

namespace {

// A path relative to the current folder, "/" separated, "" for the folder itself.
std::string Native(std::string_view text) {
  // `here` is computed on the first call only, so a later change of the current folder is not
  // followed.
  std::string path = MapPath(text);
  static const std::string here = std::filesystem::current_path().string() + "/";
  if (path.starts_with(here)) path.erase(0, here.size());
  while (path.starts_with("./")) path.erase(0, 2);
  while (!path.empty() && path.back() == '/') path.pop_back();
  // The current folder maps to "", which is the key that MaterializeCut uses for the board's top
  // folder.
  if (path == ".") path.clear();
  return path;
}

// Splits at the last slash: "a/b/c" gives "a/b", and a bare "c" gives "".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Offsets count the bytes written through this sink, starting at 0. For append sinks
// MaterializeCut ignores them and uses the file's size at that point instead.
class RecordingSink : public ByteSink {
 public:
  RecordingSink(std::unique_ptr<ByteSink> inner, PowerCutRecorder& owner, uint64_t id, bool append)
      : inner_(std::move(inner)), owner_(owner), id_(id), append_(append) {}
  // A sink dropped without an explicit Close still uses up its Close step; closed_ makes sure that
  // step is taken only once.
  ~RecordingSink() override { (void)Close(); }
  FileResult Write(const char* data, size_t size) override {
    const unsigned step = owner_.Step();
    const FileResult written = inner_->Write(data, size);
    if (written) {
      PowerCutOp op;
      op.kind = append_ ? PowerCutOp::kAppend : PowerCutOp::kWrite;
      op.step = step;
      op.id = id_;
      op.offset = position_;
      op.bytes.assign(data, size);
      owner_.Note(std::move(op));
      position_ += size;
    }
    return written;
  }
  FileResult Sync() override {
    const unsigned step = owner_.Step();
    const FileResult synced = inner_->Sync();
    // The aggregate order is kind, step, id, folder, name, toFolder, toName, offset, bytes.
    if (synced) owner_.Note({PowerCutOp::kSync, step, id_, {}, {}, {}, {}, 0, {}});
    return synced;
  }
  FileResult Close() override {
    if (closed_) return FileResult::Ok();
    closed_ = true;
    (void)owner_.Step();
    return inner_->Close();
  }

 private:
  std::unique_ptr<ByteSink> inner_;
  PowerCutRecorder& owner_;
  uint64_t id_;
  bool append_;
  uint64_t position_ = 0;
  bool closed_ = false;
};

class RecordingUpdate : public UpdateFile {
 public:
  RecordingUpdate(std::unique_ptr<UpdateFile> inner, PowerCutRecorder& owner, uint64_t id)
      : inner_(std::move(inner)), owner_(owner), id_(id) {}
  // Reads, size queries and locks change nothing, so they take no step.
  long ReadAt(uint64_t offset, char* buffer, size_t size) override {
    return inner_->ReadAt(offset, buffer, size);
  }
  bool WriteAt(uint64_t offset, const char* data, size_t size) override {
    const unsigned step = owner_.Step();
    const bool written = inner_->WriteAt(offset, data, size);
    if (written) {
      owner_.Note({PowerCutOp::kWrite, step, id_, {}, {}, {}, {}, offset, std::string(data, size)});
    }
    return written;
  }
  bool Size(uint64_t* size) override { return inner_->Size(size); }
  bool Sync() override {
    const unsigned step = owner_.Step();
    const bool synced = inner_->Sync();
    if (synced) owner_.Note({PowerCutOp::kSync, step, id_, {}, {}, {}, {}, 0, {}});
    return synced;
  }
  bool TryLockFirstByte() override { return inner_->TryLockFirstByte(); }
  void UnlockFirstByte() override { inner_->UnlockFirstByte(); }

 private:
  std::unique_ptr<UpdateFile> inner_;
  PowerCutRecorder& owner_;
  uint64_t id_;
};

}  // namespace

// The path is looked up on disk, so the answer is 0 for a missing file. An inode the run created
// is mapped to the id it was given, while board files keep their inode, which matches the keys of
// BoardImage.
uint64_t PowerCutRecorder::IdOf(const std::string& native) {
  struct stat st;
  if (stat(native.empty() ? "." : native.c_str(), &st) != 0) return 0;
  const auto made = made_.find(st.st_ino);
  return made != made_.end() ? made->second : st.st_ino;
}

uint64_t PowerCutRecorder::NewId(const std::string& native) {
  struct stat st;
  // The stat happens after the file is made. If an inode is reused after a removal, this
  // overwrites its old mapping.
  if (stat(native.c_str(), &st) != 0) return 0;
  made_[st.st_ino] = nextId_;
  return nextId_++;
}

std::unique_ptr<ByteSink> PowerCutRecorder::OpenForWriting(std::string_view path, WriteMode mode) {
  const std::string native = Native(path);
  // Existence must be checked before opening, because opening creates the file. A new file is
  // noted as a create; an existing file is noted as a truncate only in truncate mode.
  const uint64_t existing = IdOf(native);
  const unsigned step = Step();
  auto sink = inner().OpenForWriting(path, mode);
  if (!sink) return nullptr;
  uint64_t id = existing;
  if (existing == 0) {
    id = NewId(native);
    Note({PowerCutOp::kCreate, step, id, FolderOf(native), NameOf(native), {}, {}, 0, {}});
  } else if (mode == WriteMode::kTruncate) {
    Note({PowerCutOp::kTruncate, step, id, {}, {}, {}, {}, 0, {}});
  }
  return std::make_unique<RecordingSink>(std::move(sink), *this, id, mode == WriteMode::kAppend);
}

FileResult PowerCutRecorder::Remove(std::string_view path) {
  const std::string native = Native(path);
  // The id is taken before the call, because the stat fails once the name is gone.
  const uint64_t id = IdOf(native);
  const unsigned step = Step();
  const FileResult removed = inner().Remove(path);
  if (removed) Note({PowerCutOp::kUnlink, step, id, FolderOf(native), NameOf(native), {}, {}, 0, {}});
  return removed;
}

FileResult PowerCutRecorder::Moved(std::string_view from, std::string_view to, bool replaces) {
  const std::string source = Native(from), target = Native(to);
  const uint64_t id = IdOf(source);
  const unsigned step = Step();
  const FileResult moved = replaces ? inner().Rename(from, to) : inner().RenameNew(from, to);
  if (moved) {
    Note({PowerCutOp::kRename, step, id, FolderOf(source), NameOf(source), FolderOf(target),
          NameOf(target), 0, {}});
  }
  return moved;
}

FileResult PowerCutRecorder::Rename(std::string_view from, std::string_view to) {
  return Moved(from, to, true);
}

FileResult PowerCutRecorder::RenameNew(std::string_view from, std::string_view to) {
  return Moved(from, to, false);
}

// A copy is recorded as a create, a full write and a sync, all at one step. The sync makes its
// data durable at any cut after that step, but its name still depends on a flush of its folder.
FileResult PowerCutRecorder::CopyFile(std::string_view from, std::string_view to) {
  const std::string target = Native(to);
  const unsigned step = Step();
  const FileResult copied = inner().CopyFile(from, to);
  if (copied) {
    const uint64_t id = NewId(target);
    Note({PowerCutOp::kCreate, step, id, FolderOf(target), NameOf(target), {}, {}, 0, {}});
    Note({PowerCutOp::kWrite, step, id, {}, {}, {}, {}, 0, ReadFile(target)});
    Note({PowerCutOp::kSync, step, id, {}, {}, {}, {}, 0, {}});
  }
  return copied;
}

FileResult PowerCutRecorder::LinkNew(std::string_view from, std::string_view to) {
  const std::string source = Native(from), target = Native(to);
  const uint64_t id = IdOf(source);
  const unsigned step = Step();
  const FileResult linked = inner().LinkNew(from, to);
  if (linked) Note({PowerCutOp::kLink, step, id, FolderOf(target), NameOf(target), {}, {}, 0, {}});
  return linked;
}

FileResult PowerCutRecorder::SyncDirectory(std::string_view directory) {
  const std::string folder = Native(directory);
  const unsigned step = Step();
  const FileResult synced = inner().SyncDirectory(directory);
  if (synced) Note({PowerCutOp::kSyncFolder, step, 0, folder, {}, {}, {}, 0, {}});
  return synced;
}

std::unique_ptr<UpdateFile> PowerCutRecorder::OpenForUpdate(std::string_view path) {
  // Opening takes no step. A missing file gets id 0.
  const uint64_t id = IdOf(Native(path));
  auto file = inner().OpenForUpdate(path);
  if (!file) return nullptr;
  return std::make_unique<RecordingUpdate>(std::move(file), *this, id);
}

void PowerCutLog::Save(const std::string& path) const {
  RecordWriter writer;
  // The layout is steps, op count, then each op's fields in a fixed order, which Load must read in
  // the same order.
  writer.Put32(steps).Put32(static_cast<uint32_t>(ops.size()));
  for (const PowerCutOp& op : ops) {
    writer.Put8(op.kind).Put32(op.step).Put64(op.id).PutText(op.folder).PutText(op.name);
    writer.PutText(op.toFolder).PutText(op.toName).Put64(op.offset).PutText(op.bytes);
  }
  std::ofstream(path, std::ios::binary) << writer.bytes();
}

PowerCutLog PowerCutLog::Load(const std::string& path) {
  const std::string bytes = ReadFile(path);
  RecordReader reader(bytes);
  PowerCutLog log;
  log.steps = reader.Get32();
  const uint32_t count = reader.Get32();
  // A short or damaged file stops the loop early once the reader is no longer ok, yielding fewer
  // ops.
  for (uint32_t i = 0; i < count && reader.ok(); ++i) {
    PowerCutOp op;
    op.kind = static_cast<PowerCutOp::Kind>(reader.Get8());
    op.step = reader.Get32();
    op.id = reader.Get64();
    op.folder = reader.GetText();
    op.name = reader.GetText();
    op.toFolder = reader.GetText();
    op.toName = reader.GetText();
    op.offset = reader.Get64();
    op.bytes = reader.GetText();
    log.ops.push_back(std::move(op));
  }
  return log;
}

// Hard-linked names share an inode, so they collect into one File with several names. mtime is
// kept in nanoseconds so MaterializeCut can restore it.
BoardImage BoardImage::Take(const std::string& board) {
  BoardImage image;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(board)) {
    const std::string relative = std::filesystem::relative(entry.path(), board).generic_string();
    if (entry.is_directory()) {
      image.folders.push_back(relative);
      continue;
    }
    if (!entry.is_regular_file()) continue;
    struct stat st;
    if (stat(entry.path().c_str(), &st) != 0) continue;
    File& file = image.files[st.st_ino];
    file.names.push_back(relative);
    file.bytes = ReadFile(entry.path().string());
    file.mtime = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  }
  return image;
}

namespace {

constexpr uint64_t kPage = 4096;

// folders maps folder to name to id, and contents maps id to bytes. Apply takes the offset
// separately because append offsets are worked out by the caller.
struct Tree {
  std::map<std::string, std::map<std::string, uint64_t>> folders;
  std::map<uint64_t, std::string> contents;

  void Apply(const PowerCutOp& op, uint64_t offset) {
    switch (op.kind) {
      case PowerCutOp::kCreate:
        // An id that already has contents keeps its bytes.
        contents.try_emplace(op.id);
        folders[op.folder][op.name] = op.id;
        break;
      case PowerCutOp::kTruncate:
        contents[op.id].clear();
        break;
      case PowerCutOp::kWrite:
      case PowerCutOp::kAppend: {
        std::string& bytes = contents[op.id];
        // A write past the end pads with zeros: 3 bytes at offset 4096 into a 10-byte file give
        // 4099 bytes, with zeros from 10 to 4095.
        if (bytes.size() < offset + op.bytes.size()) bytes.resize(offset + op.bytes.size(), '\0');
        bytes.replace(offset, op.bytes.size(), op.bytes);
        break;
      }
      case PowerCutOp::kLink:
        folders[op.folder][op.name] = op.id;
        break;
      case PowerCutOp::kUnlink:
      case PowerCutOp::kRename: {
        auto& names = folders[op.folder];
        const auto found = names.find(op.name);
        // A name is dropped only if it still points at this id, so a name that an earlier op left
        // pointing at another file survives. A rename then claims its target name whatever was
        // there.
        if (found != names.end() && found->second == op.id) names.erase(found);
        if (op.kind == PowerCutOp::kRename) folders[op.toFolder][op.toName] = op.id;
        break;
      }
      case PowerCutOp::kSync:
      case PowerCutOp::kSyncFolder:
        break;
    }
  }
};

}  // namespace

// Works in four passes: replay the ops up to the cut to resolve offsets, walk back to choose which
// ops are kept, walk back again to pull in writes that share a page, then apply the kept ops to
// the initial tree and write it out.
void MaterializeCut(const BoardImage& before, const PowerCutLog& log, unsigned step,
                    CutPolicy policy, uint32_t seed, const std::string& target) {
  Tree initial;
  for (const std::string& folder : before.folders) initial.folders[folder];
  // Every folder of the board exists even when empty, and "" stands for the board itself.
  initial.folders[""];
  for (const auto& [id, file] : before.files) {
    initial.contents[id] = file.bytes;
    for (const std::string& name : file.names) {
      initial.folders[FolderOf(name)][NameOf(name)] = id;
    }
  }
  // Where each write landed in the run as it went: an append's offset is the
  // file's size at that moment.
  std::vector<uint64_t> offsets(log.ops.size());
  Tree running = initial;
  size_t prefix = 0;
  // Ops are in step order, and a CopyFile puts three ops at one step, so the prefix takes all of
  // them or none.
  for (; prefix < log.ops.size() && log.ops[prefix].step <= step; ++prefix) {
    const PowerCutOp& op = log.ops[prefix];
    // An append lands at the file's running size: if a file holds 100 bytes, the next append of 20
    // lands at offset 100.
    offsets[prefix] = op.kind == PowerCutOp::kAppend ? running.contents[op.id].size() : op.offset;
    running.Apply(op, offsets[prefix]);
  }
  // What a flush made durable, found walking back from the cut.
  std::vector<bool> kept(prefix);
  std::set<uint64_t> synced;
  std::set<std::string> syncedFolders;
  std::mt19937 random(seed);
  // Walking backward means a sync is seen before the earlier writes it covers. Take a write at
  // step 3, a sync at step 5 and a write at step 6, with a cut at 6: the step-3 write is kept and
  // the step-6 write is not.
  for (size_t i = prefix; i-- > 0;) {
    const PowerCutOp& op = log.ops[i];
    bool durable = false;
    switch (op.kind) {
      case PowerCutOp::kSync: synced.insert(op.id); break;
      case PowerCutOp::kSyncFolder: syncedFolders.insert(op.folder); break;
      case PowerCutOp::kTruncate:
      case PowerCutOp::kWrite:
      case PowerCutOp::kAppend: durable = synced.count(op.id) != 0; break;
      case PowerCutOp::kRename: durable = syncedFolders.count(op.toFolder) != 0; break;
      default: durable = syncedFolders.count(op.folder) != 0; break;
    }
    // The random draw is made only for ops that are not durable, so one seed repeats the same
    // choices. Kept sync ops have no effect, since Apply ignores them.
    kept[i] = durable || (policy == CutPolicy::kMixed && random() % 2 == 0);
  }
  // The disk takes a file's data a page at a time, as the page stands when it
  // is written back: a write kept brings the earlier writes into its pages
  // along.
  std::map<uint64_t, std::set<uint64_t>> keptPages;  // by file
  // A write kept here may itself add pages, so the pull goes on down the chain. A dropped write A
  // at bytes 0 to 99 is kept if a later kept write B covers 4000 to 4199, because B marks pages 0
  // and 1.
  for (size_t i = prefix; i-- > 0;) {
    const PowerCutOp& op = log.ops[i];
    if (op.kind != PowerCutOp::kWrite && op.kind != PowerCutOp::kAppend) continue;
    if (op.bytes.empty()) continue;
    const uint64_t first = offsets[i] / kPage, last = (offsets[i] + op.bytes.size() - 1) / kPage;
    std::set<uint64_t>& pages = keptPages[op.id];
    for (uint64_t page = first; !kept[i] && page <= last; ++page) kept[i] = pages.count(page) != 0;
    if (kept[i]) {
      for (uint64_t page = first; page <= last; ++page) pages.insert(page);
    }
  }
  // Kept ops are applied in their original order at the offsets from the full run, so a dropped
  // earlier append leaves a hole of zeros.
  Tree after = initial;
  for (size_t i = 0; i < prefix; ++i) {
    if (kept[i]) after.Apply(log.ops[i], offsets[i]);
  }
  std::map<uint64_t, std::string> written;  // the first name of each file, for links
  for (const auto& [folder, names] : after.folders) {
    const std::filesystem::path directory = std::filesystem::path(target) / folder;
    std::filesystem::create_directories(directory);
    for (const auto& [name, id] : names) {
      const std::string path = (directory / name).string();
      const auto first = written.find(id);
      // Later names of the same file become hard links to its first path, matching the links of
      // the run.
      if (first != written.end()) {
        std::filesystem::create_hard_link(first->second, path);
        continue;
      }
      std::ofstream(path, std::ios::binary) << after.contents[id];
      written[id] = path;
      const auto old = before.files.find(id);
      // A file whose bytes are unchanged gets its old mtime back; UTIME_OMIT leaves its access
      // time as it is.
      if (old != before.files.end() && old->second.bytes == after.contents[id]) {
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {static_cast<time_t>(old->second.mtime / 1000000000),
                                           static_cast<long>(old->second.mtime % 1000000000)}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
      }
    }
  }
}

}  // namespace tessaron::testing_support
