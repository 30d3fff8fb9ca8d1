/*
 * Helpers that the D and M commands share: splitting their "area file rest" arguments, checking
 * that a file name stays in its folder, mapping an area's download folder through DiskRedir, and
 * reading a whole file to take its checksum. FileChecksum depends on ReadWholeFile's missing flag
 * to tell a file that is absent from one that cannot be read.
 */
#include "mail/catalog_edit.h"

#include "areas/disk_redir.h"
#include "base/checksum.h"
#include "base/text_helpers.h"
#include "files/catalog_line.h"
#include "mail/command_words.h"
#include "platform/safe_files.h"

namespace tessaron {

bool SplitTwoWordsAndRest(std::string_view line, std::string_view* first, std::string_view* second,
                          std::string_view* rest) {
  size_t pos = ArgumentStart(line);
  size_t end = SkipWord(line, pos);
  // A missing area word fails, and so does a line that ends right after it, as in "D Uploads".
  if (end == pos || end == line.size()) return false;
  *first = line.substr(pos, end - pos);
  pos = SkipWhiteSpace(line, end);
  size_t quotedEnd = 0;
  if (const auto quoted = QuotedCatalogName(line.substr(pos), &quotedEnd)) {
    *second = *quoted;
    // quotedEnd counts from pos, the start of the substring, so it is shifted back into whole-line
    // offsets.
    end = pos + quotedEnd;
  } else {
    end = SkipWord(line, pos);
    *second = line.substr(pos, end - pos);
  }
  // "D Uploads ARC.ZIP" fails here, while "D Uploads ARC.ZIP " passes with an empty rest.
  if (end == pos || end == line.size()) return false;
  *rest = line.substr(SkipWhiteSpace(line, end));
  return true;
}

// Deviation (safety): "." and ".." and an empty name are refused, and "/" counts as a separator.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/:") == std::string_view::npos;
}

std::string_view LineFileName(std::string_view line) {
  return QuotedCatalogName(line).value_or(FirstWord(line));
}

std::string DownloadFolder(const SectionRecord& section, const AreaEntry& area) {
  return ApplyDiskRedir(section.DiskRedir, area.record.downloadPath);
}

bool Exists(std::string_view path, FileSystem& files) {
  FileStatus status;
  return files.QueryFileStatus(path, &status);
}

bool ReadWholeFile(FileSystem& files, std::string_view path, std::string* bytes, bool* missing) {
  *missing = false;
  bytes->clear();
  auto source = files.OpenForReading(path);
  if (!source) {
    *missing = !Exists(path, files);
    return false;
  }
  char buffer[65536];
  for (;;) {
    const long got = source->Read(buffer, sizeof buffer);
    // On a read error, `bytes` keeps the part read so far.
    if (got < 0) return false;
    if (got == 0) return true;
    bytes->append(buffer, static_cast<size_t>(got));
  }
}

bool FileChecksum(FileSystem& files, std::string_view path, uint64_t* checksum) {
  std::string bytes;
  bool missing = false;
  if (!ReadWholeFile(files, path, &bytes, &missing)) {
    *checksum = kNoFile;
    // An absent file succeeds with kNoFile; only a present but unreadable file fails.
    return missing;
  }
  *checksum = Checksum(bytes);
  return true;
}

}  // namespace tessaron
