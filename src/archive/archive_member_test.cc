/*
 * Tests ReadArchiveMember from the outside: each case builds archive bytes, reads them with the
 * two description names and checks the status, the name, the text and the reason. Read writes the
 * bytes to a temporary file and reads it through the real file system. One table covers the
 * formats and one covers which members count. A third covers hostile and broken input, often under
 * tighter ArchiveLimits. The last test reads from a file system held in memory, and from a source
 * that cannot seek.
 */
#include "archive/archive_member.h"

// The test makes an archive of a hundred thousand entries with libarchive's
// own writer, in memory.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_file_system.h"
#include "platform/real_file_system.h"
#include "support/archive_bytes.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::ArchiveFile;
using testing_support::ArchiveOf;
using testing_support::MakeArchive;
using testing_support::TempDir;

// CR LF line ends and an escape byte, so the member's text must come back byte for byte.
const std::string kDiz = "TOOLKIT 2.0\r\n\x1B[1mThe sysop's toolkit\r\n";
// Order of preference: FILE_ID.DIZ before DESC.SDI, which the case where FILE_ID.DIZ wins over a
// DESC.SDI stored first relies on.
const std::vector<std::string_view> kNames = {"FILE_ID.DIZ", "DESC.SDI"};

// Each call gets a fresh temporary folder, so no case sees another's file; the default limits
// apply unless given.
ArchiveMember Read(const std::string& bytes, const ArchiveLimits& limits = {}) {
  TempDir dir;
  dir.Write("A.ARC", bytes);
  RealFileSystem files;
  return ReadArchiveMember(files, dir.Path("A.ARC"), kNames, limits);
}

// Pseudo-random bytes, which no packer makes smaller.
std::string Noise(size_t size) {
  std::string bytes(size, '\0');
  // A fixed seed gives the same bytes on every run, so any failure can be repeated.
  uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    // The top byte of the state is kept, as the low bits of this kind of generator repeat with
    // short periods.
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

// A zip of `count` empty entries and then FILE_ID.DIZ, made by libarchive's writer.
std::string ZipOfManyEntries(size_t count) {
  std::string out;
  struct archive* writer = archive_write_new();
  archive_write_set_format_zip(writer);
  // The write callback appends every block to `out` and returns its full size, telling libarchive
  // that all of it was taken; no open or close callback is needed.
  archive_write_open(writer, &out, nullptr,
                     [](struct archive*, void* data, const void* bytes, size_t size) -> la_ssize_t {
                       static_cast<std::string*>(data)->append(static_cast<const char*>(bytes), size);
                       return static_cast<la_ssize_t>(size);
                     },
                     nullptr);
  struct archive_entry* entry = archive_entry_new();
  // Runs count + 1 times, and only the last pass writes FILE_ID.DIZ. With 100000 that is 100001
  // entries with the description last, so the bound of 10000 entries is reached long before it.
  for (size_t i = 0; i <= count; ++i) {
    // One entry object is reused, and clearing it keeps no field from the entry before.
    archive_entry_clear(entry);
    const bool last = i == count;
    const std::string name = last ? "FILE_ID.DIZ" : "F" + std::to_string(i) + ".TXT";
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    // Empty entries declare size 0, and only the last one gets data written.
    archive_entry_set_size(entry, last ? static_cast<la_int64_t>(kDiz.size()) : 0);
    archive_write_header(writer, entry);
    if (last) archive_write_data(writer, kDiz.data(), kDiz.size());
  }
  archive_entry_free(entry);
  archive_write_close(writer);
  archive_write_free(writer);
  return out;
}

// README.TXT comes first, so the reader must pass over a member before the description.
const std::vector<ArchiveFile> kFiles = {{"README.TXT", "Read me first\r\n"}, {"FILE_ID.DIZ", kDiz}};

TEST(ArchiveMemberTest, FindsTheDescriptionInEveryFormat) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"zip", ArchiveOf("zip", kFiles)},          {"7z", ArchiveOf("7z", kFiles)},
      {"tar", ArchiveOf("tar", kFiles)},          {"tar.gz", ArchiveOf("tar.gz", kFiles)},
      {"tar.bz2", ArchiveOf("tar.bz2", kFiles)},  {"tar.xz", ArchiveOf("tar.xz", kFiles)},
      {"iso", ArchiveOf("iso", kFiles)},          {"cab", ArchiveOf("cab", kFiles)},
      {"RAR 4", testing_support::Rar4Archive(kFiles)},
      {"RAR 5", testing_support::Rar5Archive(kFiles)},
      {"LHA", testing_support::LhaArchive(kFiles)},
      // A zip behind a program (a self-extracting archive): told by content.
      {"zip after other bytes", "MZ" + Noise(3000) + ArchiveOf("zip", kFiles)},
  };
  for (const auto& c : cases) {
    // Default limits; each format must yield the same name and bytes.
    const ArchiveMember member = Read(c.bytes);
    EXPECT_EQ(member.status, MemberStatus::kFound) << c.what << ": " << member.reason;
    EXPECT_EQ(member.name, "FILE_ID.DIZ") << c.what;
    EXPECT_EQ(member.text, kDiz) << c.what;
  }
}

TEST(ArchiveMemberTest, TakesOnlyARegularFileOfTheNamesAtTheTop) {
  // 70000 bytes is above the default maxMember of 64 * 1024 = 65536.
  const std::string big(70000, 'x');
  const struct {
    const char* what;
    std::string bytes;
    MemberStatus status;
    std::string name;  // found: the member; absent: the reason
  } cases[] = {
      {"DESC.SDI alone", ArchiveOf("zip", {{"DESC.SDI", "sdi"}}), MemberStatus::kFound, "DESC.SDI"},
      {"FILE_ID.DIZ wins over a DESC.SDI stored first",
       ArchiveOf("zip", {{"DESC.SDI", "sdi"}, {"FILE_ID.DIZ", "diz"}}), MemberStatus::kFound,
       "FILE_ID.DIZ"},
      {"any letter case", ArchiveOf("zip", {{"file_Id.Diz", "diz"}}), MemberStatus::kFound,
       "file_Id.Diz"},
      {"under ./", ArchiveOf("tar", {{"./FILE_ID.DIZ", "diz"}}), MemberStatus::kFound,
       "FILE_ID.DIZ"},
      {"in a folder", ArchiveOf("zip", {{"docs/FILE_ID.DIZ", "diz"}}), MemberStatus::kAbsent, ""},
      {"behind ..",
       MakeArchive("tar -cPf {out} --transform 's,^,../,' FILE_ID.DIZ", {{"FILE_ID.DIZ", "diz"}}),
       MemberStatus::kAbsent, ""},
      {"an absolute path",
       MakeArchive("tar -cPf {out} --transform 's,^,/,' FILE_ID.DIZ", {{"FILE_ID.DIZ", "diz"}}),
       MemberStatus::kAbsent, ""},
      {"a symbolic link", MakeArchive("ln -s /etc/hostname FILE_ID.DIZ && tar -cf {out} FILE_ID.DIZ", {}),
       MemberStatus::kAbsent, ""},
      {"a hard link to another file",
       MakeArchive("ln README.TXT FILE_ID.DIZ && tar -cf {out} README.TXT FILE_ID.DIZ",
                   {{"README.TXT", "text"}}),
       MemberStatus::kAbsent, ""},
      {"a folder", MakeArchive("mkdir FILE_ID.DIZ && zip -q -r {out} FILE_ID.DIZ", {}),
       MemberStatus::kAbsent, ""},
      {"none of the names", ArchiveOf("zip", {{"README.TXT", "text"}}), MemberStatus::kAbsent, ""},
      {"larger than 64 KiB", ArchiveOf("zip", {{"FILE_ID.DIZ", big}}), MemberStatus::kAbsent,
       "FILE_ID.DIZ larger than 64 KiB"},
      {"larger than 64 KiB, DESC.SDI taken",
       ArchiveOf("zip", {{"FILE_ID.DIZ", big}, {"DESC.SDI", "sdi"}}), MemberStatus::kFound,
       "DESC.SDI"},
  };
  for (const auto& c : cases) {
    const ArchiveMember member = Read(c.bytes);
    EXPECT_EQ(member.status, c.status) << c.what << ": " << member.reason;
    // The name column is compared with the found name or, for any other status, with the reason.
    EXPECT_EQ(member.status == MemberStatus::kFound ? member.name : member.reason, c.name) << c.what;
  }
}

// Every hostile or broken archive ends the reading with a reason, within the
// bounds; these run under the sanitizers in CI.
TEST(ArchiveMemberTest, HostileAndBrokenArchivesEndWithAReason) {
  // Tight bounds: 1 MiB to unpack, 64 KiB to read, 100 entries.
  ArchiveLimits small;
  small.maxUnpacked = 1 << 20;
  small.maxRead = 64 * 1024;
  small.maxEntries = 100;
  const std::string zip = ArchiveOf("zip", kFiles);
  std::string damaged = ArchiveOf("zip", {{"FILE_ID.DIZ", kDiz}});
  damaged[damaged.find("TOOLKIT")] = 'X';  // stored: the check sum no longer fits
  // 2 << 20 is 2 MiB of zeros: twice small.maxUnpacked, yet it packs so small that the read bound
  // is not what ends the reading.
  const std::string zeros(2 << 20, '\0');
  const struct {
    const char* what;
    std::string bytes;
    ArchiveLimits limits;
    MemberStatus status;
    std::string reason;
  } cases[] = {
      {"a hundred thousand entries", ZipOfManyEntries(100000), {}, MemberStatus::kUnreadable,
       "more than 10000 entries"},
      {"more entries than the bound", ArchiveOf("tar", {{"A", ""}, {"B", ""}, {"C", ""}}),
       [] {
         // A lambda called at once builds a limits value inside the case table.
         ArchiveLimits limits;
         limits.maxEntries = 2;
         return limits;
       }(),
       MemberStatus::kUnreadable, "more than 2 entries"},
      {"zeros to unpack before the description in a .tar.gz",
       ArchiveOf("tar.gz", {{"ZEROS.BIN", zeros}, {"FILE_ID.DIZ", kDiz}}), small,
       MemberStatus::kUnreadable, "more than 1 MiB to unpack"},
      {"zeros to unpack before the description in a solid 7z",
       MakeArchive("7z a -bd -y -ms=on {out}.7z A.BIN FILE_ID.DIZ && mv {out}.7z {out}",
                   {{"A.BIN", zeros}, {"FILE_ID.DIZ", kDiz}}),
       small, MemberStatus::kUnreadable, "more than 1 MiB to unpack"},
      {"a packed stream larger than the bytes to read",
       ArchiveOf("tar.gz", {{"NOISE.BIN", Noise(200000)}, {"FILE_ID.DIZ", kDiz}}), small,
       MemberStatus::kUnreadable, "more than 64 KiB to read"},
      {"a description of 2 MiB packed small", ArchiveOf("zip", {{"FILE_ID.DIZ", zeros}}), {},
       MemberStatus::kAbsent, "FILE_ID.DIZ larger than 64 KiB"},
      {"cut short", zip.substr(0, 40), {}, MemberStatus::kUnreadable, ""},
      {"a 7z cut short", ArchiveOf("7z", kFiles).substr(0, 100), {}, MemberStatus::kUnreadable, ""},
      {"a damaged member", damaged, {}, MemberStatus::kUnreadable, ""},
      {"an encrypted member", MakeArchive("zip -q -P secret {out} FILE_ID.DIZ", {{"FILE_ID.DIZ", kDiz}}),
       {}, MemberStatus::kUnreadable, "FILE_ID.DIZ is encrypted"},
      {"encrypted names",
       MakeArchive("7z a -bd -y -psecret -mhe=on {out}.7z FILE_ID.DIZ && mv {out}.7z {out}",
                   {{"FILE_ID.DIZ", kDiz}}),
       {}, MemberStatus::kUnreadable, ""},
      // ARJ is a format libarchive lacks: its archives are no archive here.
      {"an ARJ archive", std::string("\x60\xEA\x26\x00\x1E\x06\x01\x10\x00\x02", 10) + Noise(100), {},
       MemberStatus::kNotArchive, ""},
      {"a text", "FILE_ID.DIZ is a text, not an archive\r\n", {}, MemberStatus::kNotArchive, ""},
      {"an empty file", "", {}, MemberStatus::kNotArchive, ""},
      {"a program", "MZ" + Noise(5000), {}, MemberStatus::kNotArchive, ""},
  };
  for (const auto& c : cases) {
    const ArchiveMember member = Read(c.bytes, c.limits);
    EXPECT_EQ(member.status, c.status) << c.what << ": " << member.reason;
    // An unreadable case with no expected reason only needs some reason. For any status other than
    // kFound, an expected reason, empty included, must match exactly.
    if (c.status == MemberStatus::kUnreadable && c.reason.empty()) {
      EXPECT_FALSE(member.reason.empty()) << c.what;
    } else if (c.status != MemberStatus::kFound) {
      EXPECT_EQ(member.reason, c.reason) << c.what;
    }
  }
}

// The archive is read through the FileSystem only: one that lives in memory
// alone is read, and one whose source cannot seek is read front to back.
TEST(ArchiveMemberTest, ReadsThroughTheFileSystemOnly) {
  // The archive exists only in the `files` map of this file system, with nothing on disk.
  fuzzing::MemoryFileSystem memory;
  memory.files["IN/A.ZIP"] = ArchiveOf("zip", kFiles);
  ArchiveMember member = ReadArchiveMember(memory, "IN/A.ZIP", kNames);
  EXPECT_EQ(member.status, MemberStatus::kFound) << member.reason;
  EXPECT_EQ(member.text, kDiz);

  class NoSeek : public fuzzing::MemoryFileSystem {
   public:
    std::unique_ptr<ByteSource> OpenForReading(std::string_view path, bool deny) override {
      // Forwards only Read to the inner source and overrides nothing else, so the reader cannot
      // use whatever seeking the inner source offers.
      struct Plain : ByteSource {
        std::unique_ptr<ByteSource> inner;
        long Read(char* buffer, size_t size) override { return inner->Read(buffer, size); }
      };
      auto plain = std::make_unique<Plain>();
      plain->inner = MemoryFileSystem::OpenForReading(path, deny);
      // A missing file stays null, so ReadArchiveMember sees an open failure, as with a real file
      // system.
      if (!plain->inner) return nullptr;
      return plain;
    }
  } noSeek;
  // A tar under gzip is read front to back.
  noSeek.files["IN/A.TGZ"] = ArchiveOf("tar.gz", kFiles);
  member = ReadArchiveMember(noSeek, "IN/A.TGZ", kNames);
  EXPECT_EQ(member.status, MemberStatus::kFound) << member.reason;
  EXPECT_EQ(member.text, kDiz);
  // A file that cannot be opened is kUnreadable, not kNotArchive.
  EXPECT_EQ(ReadArchiveMember(noSeek, "IN/NONE.ZIP", kNames).status, MemberStatus::kUnreadable);
}

}  // namespace
}  // namespace tessaron
