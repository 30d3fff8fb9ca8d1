// One small member of an archive (a FILE_ID.DIZ, a DESC.SDI) read through
// libarchive. This folder is the only place that includes libarchive's headers
// (tools/check-layers holds it to that); everything else reaches archives
// through ReadArchiveMember.
//
// Rules:
//  - the archive is read through the FileSystem (a ByteSource handed to
//    libarchive's callbacks, seeking where the source can), never by a path
//    behind its back; nothing is extracted to disk and nothing is written;
//  - the format is told by the content, not by the name: every format
//    libarchive reads (ZIP, 7z, RAR 4 and 5, LHA/LZH, CAB, tar, ISO 9660, cpio,
//    ar, xar, WARC), also under gzip, bzip2, xz, lzma, lzip, zstd, lz4 or
//    compress; not libarchive's mtree (whose entries name files on the disk),
//    and no filter that would run an outside program;
//  - a member counts only at the top level or under "./", as a regular file
//    (no link, no directory), its name compared with the shared compare; names
//    with ".." or an absolute path are never it;
//  - the work is bounded (ArchiveLimits): a decompression bomb, a hundred
//    thousand entries or a cut file end the reading with a reason.
#ifndef TESSARON_ARCHIVE_ARCHIVE_MEMBER_H_
#define TESSARON_ARCHIVE_ARCHIVE_MEMBER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace tessaron {

struct ArchiveLimits {
  // A member larger than this (declared, or found while reading) is not used.
  size_t maxMember = 64 * 1024;
  // Entries looked at before the search gives up.
  size_t maxEntries = 10000;
  // Bytes read from the file (not those passed over by seeking).
  uint64_t maxRead = uint64_t{16} << 20;
  // Unpacked bytes of entries that must be decompressed to be passed over
  // (in a compressed tar, a solid 7z or RAR, a CAB folder) before the member.
  uint64_t maxUnpacked = uint64_t{64} << 20;
};

enum class MemberStatus {
  kFound,        // `text` holds the member
  kAbsent,       // the archive holds none of the names (or only too large ones)
  kNotArchive,   // the content is no archive: an empty file, a text, a program
  kUnreadable,   // cut short, damaged, encrypted, a method libarchive lacks, or a
                 // bound reached: `reason` says which
};

struct ArchiveMember {
  MemberStatus status = MemberStatus::kAbsent;
  std::string name;    // kFound: the member's name as the archive spells it
  std::string text;    // kFound: its bytes
  std::string reason;  // kUnreadable: why; kAbsent: a member passed over, if any
};

// The first of `names` (in that order of preference) found in the archive at
// `path`. A member is taken as soon as the first name is found; a later name
// found first is kept while the search for the earlier ones goes on.
ArchiveMember ReadArchiveMember(FileSystem& files, std::string_view path,
                                const std::vector<std::string_view>& names,
                                const ArchiveLimits& limits = {});

}  // namespace tessaron

#endif  // TESSARON_ARCHIVE_ARCHIVE_MEMBER_H_
