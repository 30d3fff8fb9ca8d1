#include "support/archive_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "support/temp_dir.h"

namespace tessaron::testing_support {

namespace {

std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

std::string Quoted(std::string_view text) { return "'" + ReplaceAll(std::string(text), "'", "'\\''") + "'"; }

uint32_t Crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// CRC-16 as LHA keeps it (polynomial 0x8005, reflected, starting at 0).
uint16_t Crc16(std::string_view bytes) {
  uint16_t crc = 0;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<uint16_t>((crc >> 1) ^ (0xA001u & (0u - (crc & 1u))));
    }
  }
  return crc;
}

void PutLittle(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// RAR 5's variable-length number: seven bits a byte, the high bit set on all
// but the last.
void PutVint(std::string& out, uint64_t value) {
  do {
    const unsigned char low = value & 0x7F;
    value >>= 7;
    out += static_cast<char>(value ? (low | 0x80) : low);
  } while (value);
}

// 1 January 2024, 12:00, as a DOS date and time (time in the low word).
constexpr uint32_t kDosTime = (uint32_t{(2024 - 1980) << 9 | 1 << 5 | 1} << 16) | (12u << 11);

// A RAR 5 header: CRC32, size, then the fields from the type on.
std::string Rar5Header(std::string_view fields) {
  std::string sized;
  PutVint(sized, fields.size());
  sized.append(fields);
  std::string header;
  PutLittle(header, Crc32(sized), 4);
  return header + sized;
}

}  // namespace

std::string MakeArchive(std::string_view tool, const std::vector<ArchiveFile>& files) {
  TempDir work;
  work.MakeDir("in");
  std::string names;
  for (const ArchiveFile& file : files) {
    std::string_view stored = file.name;
    while (stored.starts_with("./")) stored.remove_prefix(2);
    work.Write("in/" + std::string(stored), file.bytes);
    names += " " + Quoted(file.name);
  }
  const std::string out = work.Path("archive.out");
  std::string command = ReplaceAll(std::string(tool), "{out}", Quoted(out));
  command = ReplaceAll(command, "{files}", names);
  const std::string line = "cd " + Quoted(work.Path("in")) + " && (" + command + ") >/dev/null 2>&1";
  if (std::system(line.c_str()) != 0) {
    ADD_FAILURE() << "the archiver failed (is its Debian package installed?): " << command;
    return "";
  }
  return work.Read("archive.out");
}

std::string ArchiveOf(std::string_view kind, const std::vector<ArchiveFile>& files) {
  struct Tool {
    std::string_view kind, command;
  };
  static constexpr Tool kTools[] = {
      {"zip", "zip -q -X {out} {files}"},
      // 7z picks the format by the extension, so the archive is made as .7z.
      {"7z", "7z a -bd -y {out}.7z {files} && mv {out}.7z {out}"},
      {"tar", "tar -cf {out} {files}"},
      {"tar.gz", "tar -czf {out} {files}"},
      {"tar.bz2", "tar -cjf {out} {files}"},
      {"tar.xz", "tar -cJf {out} {files}"},
      {"iso", "genisoimage -quiet -r -o {out} ."},
      {"cab", "gcab -c -z {out} {files}"},
  };
  for (const Tool& tool : kTools) {
    if (tool.kind == kind) return MakeArchive(tool.command, files);
  }
  ADD_FAILURE() << "no archiver for " << kind;
  return "";
}

std::string Rar4Archive(const std::vector<ArchiveFile>& files) {
  std::string out("Rar!\x1A\x07\x00", 7);
  // A block: HEAD_CRC (the low 16 bits of the CRC32 of the rest), then the rest.
  const auto block = [&out](const std::string& rest) {
    PutLittle(out, Crc32(rest) & 0xFFFF, 2);
    out += rest;
  };
  std::string archive;
  archive += '\x73';
  PutLittle(archive, 0, 2);   // flags
  PutLittle(archive, 13, 2);  // header size
  PutLittle(archive, 0, 6);   // reserved
  block(archive);
  for (const ArchiveFile& file : files) {
    std::string header;
    header += '\x74';
    PutLittle(header, 0x8000, 2);  // flags: a data area follows
    PutLittle(header, 32 + file.name.size(), 2);
    PutLittle(header, file.bytes.size(), 4);  // packed size
    PutLittle(header, file.bytes.size(), 4);  // unpacked size
    header += '\x00';                          // MS-DOS
    PutLittle(header, Crc32(file.bytes), 4);
    PutLittle(header, kDosTime, 4);
    header += '\x1D';  // version 2.9 needed to unpack
    header += '\x30';  // stored
    PutLittle(header, file.name.size(), 2);
    PutLittle(header, 0x20, 4);  // archive attribute
    header += file.name;
    block(header);
    out += file.bytes;
  }
  std::string end;
  end += '\x7B';
  PutLittle(end, 0x4000, 2);
  PutLittle(end, 7, 2);
  block(end);
  return out;
}

std::string Rar5Archive(const std::vector<ArchiveFile>& files) {
  std::string out("Rar!\x1A\x07\x01\x00", 8);
  std::string main;
  PutVint(main, 1);  // main archive header
  PutVint(main, 0);  // header flags
  PutVint(main, 0);  // archive flags
  out += Rar5Header(main);
  for (const ArchiveFile& file : files) {
    std::string fields;
    PutVint(fields, 2);       // file header
    PutVint(fields, 0x0002);  // header flags: a data area follows
    PutVint(fields, file.bytes.size());
    PutVint(fields, 0x0004);  // file flags: the data's CRC32 is given
    PutVint(fields, file.bytes.size());
    PutVint(fields, 0x20);  // attributes
    PutLittle(fields, Crc32(file.bytes), 4);
    PutVint(fields, 0);  // compression: version 0, stored
    PutVint(fields, 0);  // written on Windows
    PutVint(fields, file.name.size());
    fields += file.name;
    out += Rar5Header(fields);
    out += file.bytes;
  }
  std::string end;
  PutVint(end, 5);  // end of archive
  PutVint(end, 0);
  PutVint(end, 0);
  out += Rar5Header(end);
  return out;
}

std::string LhaArchive(const std::vector<ArchiveFile>& files) {
  std::string out;
  for (const ArchiveFile& file : files) {
    // Level 0: size and checksum of the rest of the header, then the rest.
    std::string rest = "-lh0-";
    PutLittle(rest, file.bytes.size(), 4);  // packed size
    PutLittle(rest, file.bytes.size(), 4);  // original size
    PutLittle(rest, kDosTime, 4);
    rest += '\x20';  // archive attribute
    rest += '\x00';  // header level 0
    rest += static_cast<char>(file.name.size());
    rest += file.name;
    PutLittle(rest, Crc16(file.bytes), 2);
    unsigned sum = 0;
    for (const char c : rest) sum += static_cast<unsigned char>(c);
    out += static_cast<char>(rest.size());
    out += static_cast<char>(sum & 0xFF);
    out += rest;
    out += file.bytes;
  }
  out += '\x00';  // the end mark
  return out;
}

}  // namespace tessaron::testing_support
