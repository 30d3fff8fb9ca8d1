/*
 * Every call that would change the disk is turned away before it reaches the inner file system.
 * Forbidden records the call as "call path" in attempts_ and adds a non-fatal test failure, and
 * the call then returns kRefused or null. Reads are not overridden, so they pass through the
 * forwarding base unchanged. For calls that take two paths, only the source path is recorded.
 */
#include "support/forbidding_file_system.h"

#include <gtest/gtest.h>

namespace tessaron::testing_support {

namespace {
// One EROFS result, built once, shared by every refused call.
const FileResult kRefused = FileResult::Failed(EROFS);
}  // namespace

void ForbiddingFileSystem::Forbidden(std::string_view call, std::string_view path) {
  attempts_.push_back(std::string(call) + " " + std::string(path));
  // ADD_FAILURE does not return, so the caller still gets its refusal and the test goes on,
  // collecting any later attempts as well.
  ADD_FAILURE() << "a call that changes the disk: " << attempts_.back();
}

std::unique_ptr<ByteSink> ForbiddingFileSystem::OpenForWriting(std::string_view path, WriteMode) {
  Forbidden("OpenForWriting", path);
  return nullptr;
}

FileResult ForbiddingFileSystem::Remove(std::string_view path) {
  Forbidden("Remove", path);
  return kRefused;
}

FileResult ForbiddingFileSystem::Rename(std::string_view from, std::string_view) {
  Forbidden("Rename", from);
  return kRefused;
}

FileResult ForbiddingFileSystem::RenameNew(std::string_view from, std::string_view) {
  Forbidden("RenameNew", from);
  return kRefused;
}

FileResult ForbiddingFileSystem::CopyFile(std::string_view from, std::string_view) {
  Forbidden("CopyFile", from);
  return kRefused;
}

std::unique_ptr<UpdateFile> ForbiddingFileSystem::OpenForUpdate(std::string_view path) {
  Forbidden("OpenForUpdate", path);
  return nullptr;
}

FileResult ForbiddingFileSystem::LinkNew(std::string_view from, std::string_view) {
  Forbidden("LinkNew", from);
  return kRefused;
}

FileResult ForbiddingFileSystem::SyncDirectory(std::string_view directory) {
  Forbidden("SyncDirectory", directory);
  return kRefused;
}

std::unique_ptr<RunLock> ForbiddingFileSystem::LockExclusive(const std::vector<std::string>& paths,
                                                             LockConflict*) {
  // An empty path list is recorded with an empty path instead of reading front() of an empty
  // vector.
  Forbidden("LockExclusive", paths.empty() ? std::string() : paths.front());
  return nullptr;
}

}  // namespace tessaron::testing_support
