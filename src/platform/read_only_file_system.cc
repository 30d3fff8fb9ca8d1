/*
 * Forwards every read and query to the wrapped file system and answers every change with one
 * shared EROFS failure or a null object. It holds only a reference, so the inner file system must
 * outlive it.
 */
#include "platform/read_only_file_system.h"

namespace tessaron {

namespace {
// Built once and copied out by each refusing call.
const FileResult kReadOnly = FileResult::Failed(EROFS);
}  // namespace

std::unique_ptr<ByteSource> ReadOnlyFileSystem::OpenForReading(std::string_view path, bool) {
  // The deny-writers request is dropped, so this reader never blocks a run that locks the same
  // file exclusively.
  return inner_.OpenForReading(path, /*denyWriters=*/false);
}

std::unique_ptr<ByteSink> ReadOnlyFileSystem::OpenForWriting(std::string_view, WriteMode) {
  // Null for every mode, appends and updates included.
  return nullptr;
}

FileResult ReadOnlyFileSystem::QueryFileStatus(std::string_view path, FileStatus* status) {
  return inner_.QueryFileStatus(path, status);
}

FileResult ReadOnlyFileSystem::CheckAccess(std::string_view path, Access access) {
  return inner_.CheckAccess(path, access);
}

bool ReadOnlyFileSystem::ScanDirectory(std::string_view directory, std::vector<DirEntry>* entries) {
  return inner_.ScanDirectory(directory, entries);
}

std::string ReadOnlyFileSystem::ExistingName(std::string_view path) {
  return inner_.ExistingName(path);
}

FileResult ReadOnlyFileSystem::Remove(std::string_view) { return kReadOnly; }

FileResult ReadOnlyFileSystem::Rename(std::string_view, std::string_view) { return kReadOnly; }

FileResult ReadOnlyFileSystem::RenameNew(std::string_view, std::string_view) { return kReadOnly; }

FileResult ReadOnlyFileSystem::CopyFile(std::string_view, std::string_view) { return kReadOnly; }

std::unique_ptr<UpdateFile> ReadOnlyFileSystem::OpenForUpdate(std::string_view) { return nullptr; }

FileResult ReadOnlyFileSystem::LinkNew(std::string_view, std::string_view) { return kReadOnly; }

FileResult ReadOnlyFileSystem::SyncDirectory(std::string_view) { return kReadOnly; }

bool ReadOnlyFileSystem::SameFileSystem(std::string_view from, std::string_view toDirectory) {
  return inner_.SameFileSystem(from, toDirectory);
}

std::vector<std::string> ReadOnlyFileSystem::ListHiddenFiles(std::string_view directory) {
  return inner_.ListHiddenFiles(directory);
}

// Takes no lock and leaves `conflict` untouched; only the null result reports the failure.
std::unique_ptr<RunLock> ReadOnlyFileSystem::LockExclusive(const std::vector<std::string>&,
                                                           LockConflict*) {
  return nullptr;
}

}  // namespace tessaron
