// The description sources as a LIST run meets them: the precedence of
// catalog, descript.ion, archive and pool, over real archives.
#include "files/descriptions/sources.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "files/catalog_collector.h"
#include "platform/real_file_system.h"
#include "support/archive_bytes.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::ArchiveOf;
using testing_support::CrLf;
using testing_support::LogLines;
using testing_support::TempDir;

// Every archive also holds a README.TXT, so the description member is never the only member.
std::string Zip(const std::string& member, const std::string& text) {
  return ArchiveOf("zip", {{"README.TXT", "text"}, {member, text}});
}

// The fixture holds one area named AREA. Its download folder holds a catalog (files.bbs), a
// Descript.Ion and files that each test a different description source, and DescPool points to a
// pool file outside the area.
class DescriptionSourcesTest : public testing::Test {
 protected:
  DescriptionSourcesTest() {
    // Both archives carry a FILE_ID.DIZ that must lose, CAT.ZIP to its catalog line and ION.ZIP to
    // its descript.ion line.
    dir_.Write("area/CAT.ZIP", Zip("FILE_ID.DIZ", "From the archive"));
    dir_.Write("area/ION.ZIP", Zip("FILE_ID.DIZ", "From the archive"));
    // A lowercase member name with CRLF lines and leading spaces; the tests expect "From
    // FILE_ID.DIZ", one line joined with a single space.
    dir_.Write("area/DIZ.ZIP", Zip("file_id.diz", "From\r\n  FILE_ID.DIZ\r\n"));
    dir_.Write("area/SDI.ZIP", Zip("DESC.SDI", "From DESC.SDI"));
    dir_.Write("area/FLAGS.ZIP", Zip("FILE_ID.DIZ", "[ACiD] Productions"));
    // Neither archive holds a description member. POOL.ZIP takes one from the pool; LAZY.ZIP has
    // none anywhere.
    dir_.Write("area/POOL.ZIP", ArchiveOf("zip", {{"README.TXT", "no description inside"}}));
    dir_.Write("area/LAZY.ZIP", ArchiveOf("zip", {{"README.TXT", "no description inside"}}));
    // Named like an archive but is not one; with archive reading on, this produces the one logged
    // failure.
    dir_.Write("area/FAKE.ZIP", "not an archive at all");
    dir_.Write("area/README.TXT", "a text");
    // Archive bytes after a non-archive prefix; the expected "By its content" shows the archive is
    // found by its content, not by the .EXE name.
    dir_.Write("area/PROGRAM.EXE", "MZ self-extracting " + Zip("FILE_ID.DIZ", "By its content"));
    // Here "CAT.ZIP Not used" loses to the catalog line, and the bare "DIZ.ZIP" line gives no
    // text, so DIZ.ZIP falls through to later sources.
    dir_.Write("area/Descript.Ion",
               CrLf({"ION.ZIP From descript.ion", "CAT.ZIP Not used", "DIZ.ZIP"}));
    // A bare "ION.ZIP" line leaves the text to descript.ion. "/b [5]" sets a flag and a counter
    // without any text. GONE.ZIP has no file on disk yet is still listed.
    dir_.Write("area/files.bbs",
               CrLf({"CAT.ZIP From the catalog", "ION.ZIP", "FLAGS.ZIP /b [5]", "GONE.ZIP"}));
    // Pool lines are a name, a tab and a description; a leading "/t" sets the flag as in a catalog
    // line.
    dir_.Write("pool.dat", CrLf({"DIZ.ZIP\tFrom the pool", "POOL.ZIP\t/t From the pool"}));
    global_.DescPool = std::make_shared<std::string>(dir_.Path("pool.dat"));
    auto area = std::make_unique<AreaEntry>();
    area->record.name = "AREA";
    area->record.downloadPath = dir_.Path("area") + "/";
    area->record.catalogPath = dir_.Path("area") + "/files.bbs";
    areas_.entries.push_back(std::move(area));
  }

  // Name -> description ("<none>" for none), with "/b" or "/t" and the
  // counter where they are set.
  std::map<std::string, std::string> Collect(const ArchiveReader& reader = ReadArchiveDescription) {
    FileTable files;
    for (auto& area : areas_.entries) {
      // Each collection starts from zero counts, so a second Collect in one test is not affected
      // by the first.
      area->fileCount = 0;
      area->byteCount = 0;
    }
    testing::internal::CaptureStdout();
    CollectFiles(global_, areas_, files, fs_, reader);
    testing::internal::GetCapturedStdout();
    std::map<std::string, std::string> result;
    for (const auto& entry : files.entries) {
      std::string shown;
      if (entry->flags & kNoSizeLimit) shown += "/b ";
      if (entry->flags & kNoTimeLimit) shown += "/t ";
      if (entry->downloadCount) shown += "[" + std::to_string(entry->downloadCount) + "] ";
      result[entry->name] = shown + entry->description.value_or("<none>");
    }
    return result;
  }

  TempDir dir_;
  RealFileSystem fs_;
  SectionRecord global_;
  AreaTable areas_;
};

// The first collection leaves ArchiveDesc as the fixture set it, and no description comes from an
// archive: DIZ.ZIP falls to the pool, and SDI.ZIP and PROGRAM.EXE get none.
TEST_F(DescriptionSourcesTest, CatalogThenDescriptIonThenArchiveThenPool) {
  const std::map<std::string, std::string> withoutArchives = {
      {"CAT.ZIP", "From the catalog"},
      {"ION.ZIP", "From descript.ion"},
      {"FLAGS.ZIP", "/b [5] <none>"},
      {"GONE.ZIP", "<none>"},
      {"DIZ.ZIP", "From the pool"},
      {"SDI.ZIP", "<none>"},
      {"POOL.ZIP", "/t From the pool"},
      {"LAZY.ZIP", "<none>"},
      {"FAKE.ZIP", "<none>"},
      {"README.TXT", "<none>"},
      {"PROGRAM.EXE", "<none>"},
  };
  EXPECT_EQ(Collect(), withoutArchives);

  // Archive text only fills files that the catalog and descript.ion left empty, and it beats the
  // pool: DIZ.ZIP changes, POOL.ZIP keeps its pool text, and CAT.ZIP and ION.ZIP stay as they
  // were.
  std::map<std::string, std::string> withArchives = withoutArchives;
  withArchives["FLAGS.ZIP"] = "/b [5] [ACiD] Productions";
  withArchives["DIZ.ZIP"] = "From FILE_ID.DIZ";
  withArchives["SDI.ZIP"] = "From DESC.SDI";
  withArchives["PROGRAM.EXE"] = "By its content";
  global_.ArchiveDesc = 1;
  // Collects the run log's lines at level 1 while the second collection runs.
  LogLines log(1);
  EXPECT_EQ(Collect(), withArchives);
  // A file named like an archive that is none is said; other files are not.
  EXPECT_EQ(log.Lines(),
            std::vector<std::string>{"Failed to read archive " + dir_.Path("area") +
                                     "/FAKE.ZIP: not an archive in a format Tessaron reads"});
  // ArchiveDesc 1 writes nothing.
  EXPECT_EQ(dir_.Read("area/files.bbs"),
            CrLf({"CAT.ZIP From the catalog", "ION.ZIP", "FLAGS.ZIP /b [5]", "GONE.ZIP"}));
  // No backup file is made either.
  EXPECT_FALSE(dir_.Exists("area/files.BAK"));
}

// With ArchiveDesc 2 the descriptions found in archives go into the catalog;
// the next run takes them from there, opens no archive for them, writes
// nothing, and lists the same descriptions.
TEST_F(DescriptionSourcesTest, ArchiveDescTwoWritesTheCatalogOnce) {
  global_.ArchiveDesc = 2;
  std::map<std::string, int> reads;
  // Counts reads by the part of the path after the last '/', then reads the archive as usual.
  const ArchiveReader counting = [&reads](FileSystem& files, std::string_view path) {
    ++reads[std::string(path.substr(path.rfind('/') + 1))];
    return ReadArchiveDescription(files, path);
  };
  const std::map<std::string, std::string> first = Collect(counting);
  // The FLAGS.ZIP line gains its text in place and keeps "/b [5]"; the files that were not in the
  // catalog follow the old lines, here in name order.
  EXPECT_EQ(dir_.Read("area/files.bbs"),
            CrLf({"CAT.ZIP From the catalog", "ION.ZIP", "FLAGS.ZIP /b [5] [ACiD] Productions",
                  "GONE.ZIP", "DIZ.ZIP From FILE_ID.DIZ", "PROGRAM.EXE By its content",
                  "SDI.ZIP From DESC.SDI"}));
  // The catalog as it stood before the run is kept as files.BAK.
  EXPECT_EQ(dir_.Read("area/files.BAK"),
            CrLf({"CAT.ZIP From the catalog", "ION.ZIP", "FLAGS.ZIP /b [5]", "GONE.ZIP"}));
  EXPECT_EQ(reads["DIZ.ZIP"], 1);
  // Files the catalog or descript.ion already describe, and GONE.ZIP with no file on disk, are
  // never opened.
  EXPECT_EQ(reads["CAT.ZIP"] + reads["ION.ZIP"] + reads["GONE.ZIP"], 0);

  reads.clear();
  // The backup is overwritten with a marker, so any rewrite of the catalog on this run would show.
  dir_.Write("area/files.BAK", "kept");
  EXPECT_EQ(Collect(counting), first);
  EXPECT_EQ(dir_.Read("area/files.BAK"), "kept");  // nothing written
  for (const char* described : {"DIZ.ZIP", "SDI.ZIP", "FLAGS.ZIP", "PROGRAM.EXE"}) {
    EXPECT_EQ(reads[described], 0) << described;
  }
  // Files without a description in their archive are still looked at.
  EXPECT_EQ(reads["LAZY.ZIP"], 1);
}

// A missing catalog is made; one left only as its backup is put back first.
TEST_F(DescriptionSourcesTest, ArchiveDescTwoMakesOrRestoresTheCatalog) {
  global_.ArchiveDesc = 2;
  // With no pool, all catalog text must come from archives.
  global_.DescPool.reset();
  ASSERT_TRUE(fs_.Remove(dir_.Path("area/files.bbs")));
  Collect();
  // The new catalog lists only the files an archive described; FLAGS.ZIP's entry now carries a
  // "[0]" counter.
  EXPECT_EQ(dir_.Read("area/files.bbs"),
            CrLf({"DIZ.ZIP From FILE_ID.DIZ", "FLAGS.ZIP [0] [ACiD] Productions",
                  "PROGRAM.EXE By its content", "SDI.ZIP From DESC.SDI"}));
  // With no earlier catalog there is nothing to back up.
  EXPECT_FALSE(dir_.Exists("area/files.BAK"));

  // Leaves only the backup, as a run stopped between its two renames would; the same result below
  // shows the backup was put back and used.
  ASSERT_TRUE(fs_.Rename(dir_.Path("area/files.bbs"), dir_.Path("area/files.BAK")));
  Collect();
  EXPECT_EQ(dir_.Read("area/files.bbs"),
            CrLf({"DIZ.ZIP From FILE_ID.DIZ", "FLAGS.ZIP [0] [ACiD] Productions",
                  "PROGRAM.EXE By its content", "SDI.ZIP From DESC.SDI"}));
}

}  // namespace
}  // namespace tessaron
