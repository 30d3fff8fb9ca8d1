// The description sources of a LIST run (see description_source.h), in the
// order the collector asks them: descript.ion, the file's archive, the pool.
#ifndef TESSARON_FILES_DESCRIPTIONS_SOURCES_H_
#define TESSARON_FILES_DESCRIPTIONS_SOURCES_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_member.h"
#include "config/section_record.h"
#include "files/catalog_additions.h"
#include "files/description_pool.h"
#include "files/descriptions/description_source.h"
#include "files/descriptions/descript_ion.h"

namespace tessaron {

// The descriptions of the folder's descript.ion (any letter case), read once
// per folder, converted from UTF-8 to the global CodePage where the file is
// UTF-8. Only BadDesc and SkipDesc apply to them: a text beginning with "["
// or "/" is never read for a counter or flags.
class DescriptIonSource : public DescriptionSource {
 public:
  DescriptIonSource(const SectionRecord& global, FileSystem& files) : global_(global), files_(files) {}
  std::optional<std::string> Describe(const DescriptionRequest& request) override;

 private:
  const SectionRecord& global_;
  FileSystem& files_;
  std::optional<std::string> folder_;  // the folder whose descript.ion is held
  std::string path_;                   // that descript.ion, or empty when it has none
  DescriptIon descriptions_;
};

// Reads an archive's description member: FILE_ID.DIZ, else DESC.SDI.
using ArchiveReader = std::function<ArchiveMember(FileSystem&, std::string_view path)>;
ArchiveMember ReadArchiveDescription(FileSystem& files, std::string_view path);

// True for a name with an archive's extension (.ZIP, .ARJ, .LZH, .LHA, .RAR,
// .7Z, .ARC, .ZOO, .CAB, .TAR, .TGZ, .GZ, .BZ2, .XZ, .ISO, any letter case).
bool NamedLikeArchive(std::string_view name);

// The description a file's archive carries (ArchiveDesc 1 or 2). Every file
// on disk is offered to the reader, which tells archives by their content; an
// archive that cannot be read, and a file named like an archive that is none,
// are logged at level 1 and the run goes on; other files are passed over in
// silence. The text is fitted to the file's catalog line as ArchiveDesc 2
// would write it (files/catalog_line.h), so that the description is the same
// whether it comes from the archive or, on the next run, from the catalog.
class ArchiveSource : public DescriptionSource {
 public:
  ArchiveSource(const SectionRecord& global, FileSystem& files, ArchiveReader reader)
      : global_(global), files_(files), reader_(std::move(reader)) {}
  std::optional<std::string> Describe(const DescriptionRequest& request) override;

  // The descriptions found since the last call, for the catalog (ArchiveDesc 2).
  std::vector<CatalogAddition> TakeAdditions() { return std::move(additions_); }

 private:
  const SectionRecord& global_;
  FileSystem& files_;
  ArchiveReader reader_;
  std::vector<CatalogAddition> additions_;
};

// The description pool (DescPool, when -p keeps it): the flags and counter
// its text carries are added to those of the catalog line.
class PoolSource : public DescriptionSource {
 public:
  PoolSource(const SectionRecord& global, FileSystem& files) : global_(global), pool_(files) {}
  std::optional<std::string> Describe(const DescriptionRequest& request) override;

 private:
  const SectionRecord& global_;
  DescriptionPool pool_;
  std::string text_;
};

}  // namespace tessaron

#endif  // TESSARON_FILES_DESCRIPTIONS_SOURCES_H_
