#include "platform/safe_files.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "base/text_helpers.h"

namespace tessaron {

namespace {

constexpr std::string_view kTemporaryMark = ".tessaron-";
constexpr std::string_view kTemporaryEnd = ".tmp";

bool Exists(FileSystem& files, std::string_view path) {
  FileStatus status;
  return files.QueryFileStatus(path, &status);
}

// The process id in a temporary name of ours; 0 for any other name.
long TemporaryOwner(std::string_view name) {
  if (name.size() < kTemporaryEnd.size() || name[0] != '.' ||
      name.substr(name.size() - kTemporaryEnd.size()) != kTemporaryEnd) {
    return 0;
  }
  const std::string_view stem = name.substr(0, name.size() - kTemporaryEnd.size());
  const size_t mark = stem.rfind(kTemporaryMark);
  if (mark == std::string_view::npos) return 0;
  const std::string_view digits = stem.substr(mark + kTemporaryMark.size());
  if (digits.empty() || digits.size() > 9) return 0;
  long pid = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// This process's id, asked of the system once (a list run makes a temporary
// name for every list); a child made by fork asks anew.
long OwnProcessId() {
  static long cached = 0;
  static const bool reset = pthread_atfork(nullptr, nullptr, [] { cached = 0; }) == 0;
  if (cached == 0 || !reset) cached = static_cast<long>(getpid());
  return cached;
}

bool ProcessAlive(long pid) {
  if (pid == OwnProcessId()) return true;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

std::string TemporaryName(std::string_view path) {
  const std::string_view folder = DirectoryPart(path);
  std::string name(folder);
  name += '.';
  name.append(path.substr(folder.size()));
  name.append(kTemporaryMark);
  name += std::to_string(OwnProcessId());
  name.append(kTemporaryEnd);
  return name;
}

void RemoveLeftovers(FileSystem& files, std::string_view folder) {
  for (const std::string& name : files.ListHiddenFiles(folder)) {
    const long owner = TemporaryOwner(name);
    if (owner == 0 || ProcessAlive(owner)) continue;
    std::string path(folder);
    if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':') {
      path += '/';
    }
    path += name;
    (void)files.Remove(path);  // a leftover that stays is only removed by a later run
  }
}

ReplaceFault ReplaceWithBackup(FileSystem& files, std::string_view temporary,
                               std::string_view path, std::string_view backup, FinalFlush last) {
  const std::string_view folder = DirectoryPart(path);
  if (Exists(files, path)) {
    // The backup gets the old content under a temporary name first and then
    // replaces the older backup in one rename: at no instant is the backup
    // name empty or cut. A hard link copies nothing; where the file system
    // has none, a flushed copy does the same.
    const std::string staged = TemporaryName(backup);
    // A file under the staged name can only be a leftover of a killed run
    // that had this process id (RemoveLeftovers keeps those): it goes.
    const auto stage = [&] {
      return files.LinkNew(path, staged) || files.CopyFile(path, staged);
    };
    const bool linked = stage() || (files.Remove(staged) && stage());
    if (!linked || !files.Rename(staged, backup)) {
      if (linked) (void)files.Remove(staged);
      (void)files.Remove(temporary);
      return ReplaceFault::kBackup;
    }
    // When the backup already was a second name of the same file (a run was
    // killed right after making it), the rename changes nothing and leaves
    // the temporary name: it goes here.
    (void)files.Remove(staged);
    // The backup's name is durable before the file's name moves to the new
    // content: the old content is never left without a name.
    if (!files.SyncDirectory(folder)) {
      (void)files.Remove(temporary);
      return ReplaceFault::kBackup;
    }
  }
  if (!files.Rename(temporary, path)) {
    (void)files.Remove(temporary);
    return ReplaceFault::kRename;
  }
  if (last == FinalFlush::kNow) (void)files.SyncDirectory(folder);
  return ReplaceFault::kNone;
}

bool RestoreFromBackup(FileSystem& files, std::string_view path, std::string_view backup) {
  if (Exists(files, path) || !Exists(files, backup)) return false;
  if (!files.RenameNew(backup, path)) return false;
  (void)files.SyncDirectory(DirectoryPart(path));
  return true;
}

bool MoveFile(FileSystem& files, std::string_view from, std::string_view to) {
  const std::string_view targetFolder = DirectoryPart(to);
  if (files.SameFileSystem(from, targetFolder)) return files.RenameNew(from, to);
  RemoveLeftovers(files, targetFolder);  // cut copies of killed runs
  const std::string staged = TemporaryName(to);
  (void)files.Remove(staged);  // a leftover of a killed run with this process id
  if (!files.CopyFile(from, staged)) return false;  // CopyFile removes a cut copy
  if (!files.RenameNew(staged, to)) {
    (void)files.Remove(staged);
    return false;
  }
  // The copy must be durable under its name before the source goes. When the
  // folder cannot be flushed, the copy goes instead: nothing moved, nothing lost.
  if (!files.SyncDirectory(targetFolder)) {
    (void)files.Remove(to);
    return false;
  }
  return files.Remove(from);
}

}  // namespace tessaron
