// Archives for tests. The formats a Debian tool writes are made by that tool
// (zip, 7z from p7zip-full, tar with gzip/bzip2/xz, genisoimage, gcab) in a
// scratch folder; RAR 4, RAR 5 and LHA, which no tool in Debian's main archive
// writes, are built from bytes here, each with one stored (unpacked) member
// per file, after the layouts their authors published (RARLAB's technote.txt
// and "RAR 5.0 archive format"; the LHA level-0 header of LHarc). None of them
// comes from any program that reads board files.
#ifndef TESSARON_TESTS_SUPPORT_ARCHIVE_BYTES_H_
#define TESSARON_TESTS_SUPPORT_ARCHIVE_BYTES_H_

#include <string>
#include <string_view>
#include <vector>

namespace tessaron::testing_support {

struct ArchiveFile {
  std::string name;  // as stored: "FILE_ID.DIZ", "./FILE_ID.DIZ", "docs/FILE_ID.DIZ"
  std::string bytes;
};

// Runs a Debian archiver over `files`, written into a scratch folder, and
// returns the archive's bytes. `tool` is a shell command run in that folder,
// with {out} standing for the archive's name and {files} for the names, for
// example "zip -q -X {out} {files}" or "tar -czf {out} {files}". A failing
// command fails the test and gives "".
std::string MakeArchive(std::string_view tool, const std::vector<ArchiveFile>& files);

// The same with the usual commands: kind is one of zip, 7z, tar, tar.gz,
// tar.bz2, tar.xz, iso (Rock Ridge names), cab.
std::string ArchiveOf(std::string_view kind, const std::vector<ArchiveFile>& files);

// Built from bytes, every member stored.
std::string Rar4Archive(const std::vector<ArchiveFile>& files);
std::string Rar5Archive(const std::vector<ArchiveFile>& files);
std::string LhaArchive(const std::vector<ArchiveFile>& files);

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_ARCHIVE_BYTES_H_
