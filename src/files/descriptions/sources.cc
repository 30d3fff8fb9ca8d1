/*
 * Implements the three description sources and the path helper they share. DescriptIonSource
 * caches one parsed descript.ion keyed on the request's folder and reloads only when the folder
 * changes. ArchiveSource reads the description member through the injected reader, flattens it
 * with ArchiveText and parses it as the catalog line would hold it, collecting each success for
 * TakeAdditions. PoolSource looks the name up in DescriptionPool, and the parser adds the flags
 * and counter it finds to the entry.
 */
#include "files/descriptions/sources.h"

#include <algorithm>

#include "base/compare.h"
#include "files/catalog_line.h"
#include "files/description_parser.h"
#include "files/descriptions/archive_text.h"
#include "runtime/run_log.h"
#include "textio/text_file.h"

namespace tessaron {

std::string PathInFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // A separator is added only when the folder ends in neither kind, e.g. "C:\FILES" with "A.ZIP"
  // gives "C:\FILES/A.ZIP". An empty folder gives the bare name.
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += name;
  return path;
}

std::optional<std::string> DescriptIonSource::Describe(const DescriptionRequest& request) {
  // The state is reset before the search. A folder without descript.ion, or one whose read fails,
  // leaves an empty DescriptIon, so every lookup returns none until the folder changes.
  if (!folder_ || *folder_ != request.folder) {
    folder_ = std::string(request.folder);
    path_.clear();
    descriptions_ = DescriptIon();
    const auto found = std::find_if(request.scan.entries.begin(), request.scan.entries.end(),
                                    [](const DirEntry& file) { return IsDescriptIonName(file.name); });
    if (found != request.scan.entries.end()) {
      path_ = PathInFolder(request.folder, found->name);
      TextReader reader = OpenTextFile(files_, path_);
      TextBuffer text;
      if (!reader.is_open() || !reader.ReadAll(&text)) {
        Log(1, "Failed to read %s", path_.c_str());
      } else {
        Log(4, "Reading %s", path_.c_str());
        descriptions_ = DescriptIon(text.view(), global_.CodePage);
      }
    }
  }
  const std::optional<std::string_view> text = descriptions_.Find(request.entry.name);
  if (!text) return std::nullopt;
  Log(5, "Found description for %s in %s", request.entry.name.c_str(), path_.c_str());
  return ParsePlainDescription(global_, *text);
}

ArchiveMember ReadArchiveDescription(FileSystem& files, std::string_view path) {
  return ReadArchiveMember(files, path, {"FILE_ID.DIZ", "DESC.SDI"});
}

bool NamedLikeArchive(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = name.substr(dot + 1);
  static constexpr std::string_view kExtensions[] = {"ZIP", "ARJ", "LZH", "LHA", "RAR",
                                                     "7Z",  "ARC", "ZOO", "CAB", "TAR",
                                                     "TGZ", "GZ",  "BZ2", "XZ",  "ISO"};
  return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                     [extension](std::string_view known) { return EqualText(extension, known); });
}

std::optional<std::string> ArchiveSource::Describe(const DescriptionRequest& request) {
  if (!request.onDisk) return std::nullopt;
  const std::string& name = request.entry.name;
  const std::string path = PathInFolder(request.folder, name);
  const ArchiveMember member = reader_(files_, path);
  switch (member.status) {
    case MemberStatus::kNotArchive:
      // Every file on disk reaches the reader, so a non-archive is logged only when its extension
      // claims an archive.
      if (NamedLikeArchive(name)) {
        Log(1, "Failed to read archive %s: not an archive in a format Tessaron reads", path.c_str());
      }
      return std::nullopt;
    case MemberStatus::kUnreadable:
      Log(1, "Failed to read archive %s: %s", path.c_str(), member.reason.c_str());
      return std::nullopt;
    case MemberStatus::kAbsent:
      if (!member.reason.empty()) Log(3, "Archive %s: %s, not used", path.c_str(), member.reason.c_str());
      return std::nullopt;
    case MemberStatus::kFound:
      break;
  }
  const std::string text = ArchiveText(member.text);
  Log(5, "Found description for %s in %s", name.c_str(), member.name.c_str());
  // The description is the catalog line's, as the line would read back once
  // written: the same text whether this run or the next one lists it.
  const std::string line = request.catalogLine ? FilledCatalogLine(*request.catalogLine, text)
                                               : NewCatalogLine(name, text);
  // An empty line means no catalog line can hold this name. The text is then cut to
  // kMaxCatalogLine and parsed as plain text, and nothing is recorded for the catalog.
  if (line.empty()) {
    // No line can hold it (a name no catalog can give): listed, never written.
    return ParsePlainDescription(global_, std::string_view(text).substr(0, kMaxCatalogLine));
  }
  uint16_t flags = 0;
  uint64_t counter = 0;
  std::optional<std::string> description =
      ParseDescription(global_, SplitCatalogLine(line).rawDescription.value_or(""), &flags, &counter);
  // An addition is recorded only when the parser accepts the description.
  if (description) additions_.push_back({name, text});
  return description;
}

std::optional<std::string> PoolSource::Describe(const DescriptionRequest& request) {
  if (!HasText(global_.DescPool) ||
      !LookupPool(pool_, *global_.DescPool, request.entry.name, &text_)) {
    return std::nullopt;
  }
  // Flags of the catalog line stay set: the parser only adds bits.
  return ParseDescription(global_, text_, &request.entry.flags, &request.entry.downloadCount);
}

}  // namespace tessaron
