// End to end: LIST takes the descriptions that archives of every kind carry
// (ArchiveDesc 1), says which archives it cannot read, and with ArchiveDesc 2
// writes them into the catalog, from which the next run lists the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/archive_bytes.h"
#include "support/log_lines.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::ArchiveOf;
using testing_support::CrLf;
using testing_support::LogMessages;
using testing_support::MakeArchive;
using testing_support::RunTessaronIn;
using testing_support::TempDir;

// Each archive puts a program next to FILE_ID.DIZ, so the description has to be picked out from
// among other members.
std::vector<testing_support::ArchiveFile> WithDiz(const std::string& text) {
  return {{"PROGRAM.EXE", "MZ program"}, {"FILE_ID.DIZ", text}};
}

// Sets up one file area, files/, which is listed to FILES.TXT sorted by file name; only
// ArchiveDesc differs between the two tests.
void WriteBoard(const TempDir& board, int archiveDesc) {
  board.Write("AREAS.LST", CrLf({"FILES files/"}));
  board.Write("Tessaron.Cfg",
              CrLf({"LazySysop -", "ArchiveDesc " + std::to_string(archiveDesc),
                    "AreaScan AREAS.LST", "AreaLine ^N ^P", "List FILES.TXT", "SortList FILENAME",
                    "FileLine ^n ^i"}));
  board.Write("files/ZIP.ZIP", ArchiveOf("zip", WithDiz("A zip, made by zip")));
  // The escape sequences in this description are gone from the expected list line.
  board.Write("files/SEVEN.7Z", ArchiveOf("7z", WithDiz("\x1B[1mA 7z\x1B[0m archive")));
  // A two-line description with CRLF and indentation comes out as one line with single spaces.
  board.Write("files/TAR.TGZ", ArchiveOf("tar.gz", WithDiz("A tar\r\n  under gzip")));
  board.Write("files/TAR.TBZ", ArchiveOf("tar.bz2", WithDiz("A tar under bzip2")));
  board.Write("files/TARBALL.XZ", ArchiveOf("tar.xz", WithDiz("A tar under xz")));
  board.Write("files/IMAGE.ISO", ArchiveOf("iso", WithDiz("An ISO image")));
  board.Write("files/SETUP.CAB", ArchiveOf("cab", WithDiz("A cabinet")));
  board.Write("files/OLD.RAR", testing_support::Rar4Archive(WithDiz("A RAR 4 archive")));
  board.Write("files/NEW.RAR", testing_support::Rar5Archive(WithDiz("A RAR 5 archive")));
  board.Write("files/LHARC.LZH", testing_support::LhaArchive(WithDiz("An LHA archive")));
  // No FILE_ID.DIZ here, only DESC.SDI, and its text is still listed; in the catalog this line
  // also gets "[0]" in front of its text.
  board.Write("files/ACID.ZIP", ArchiveOf("zip", {{"DESC.SDI", "[ACiD] Productions"}}));
  // A zip behind an MZ header and 2000 padding bytes still yields its description.
  board.Write("files/INSTALL.EXE", "MZ" + std::string(2000, '\x90') + ArchiveOf("zip", WithDiz("Self-extracting")));
  const std::string cut = ArchiveOf("zip", WithDiz("Cut short"));
  // Only the first 30 bytes are kept, so the zip is cut short: it is listed with "-" and logged as
  // a failure.
  board.Write("files/CUT.ZIP", cut.substr(0, 30));
  // Built with a password by an external zip, so the description is encrypted: it is listed with
  // "-" and logged as a failure.
  board.Write("files/LOCKED.ZIP", MakeArchive("zip -q -P secret {out} {files}", WithDiz("Locked")));
  // The run is expected to treat this file as a format it does not read.
  board.Write("files/OLD.ARJ", std::string("\x60\xEA\x26\x00\x1E\x06\x01\x10", 8) + std::string(50, 'a'));
  board.Write("files/NOTE.TXT", "Just a note, no archive\r\n");
  // The name in DESCRIPT.ION is in lower case and still supplies the description of NOTE.TXT.
  board.Write("files/DESCRIPT.ION", CrLf({"note.txt A note from descript.ion"}));
}

// Expected lines in name order; each archive that cannot be read shows "-".
const std::vector<std::string> kListed = {
    "ACID.ZIP [ACiD] Productions",
    "CUT.ZIP -",
    "IMAGE.ISO An ISO image",
    "INSTALL.EXE Self-extracting",
    "LHARC.LZH An LHA archive",
    "LOCKED.ZIP -",
    "NEW.RAR A RAR 5 archive",
    "NOTE.TXT A note from descript.ion",
    "OLD.ARJ -",
    "OLD.RAR A RAR 4 archive",
    "SETUP.CAB A cabinet",
    "SEVEN.7Z A 7z archive",
    "TAR.TBZ A tar under bzip2",
    "TAR.TGZ A tar under gzip",
    "TARBALL.XZ A tar under xz",
    "ZIP.ZIP A zip, made by zip",
};

// The level-1 lines about archives, without the board's path.
std::vector<std::string> ArchiveFailures(const TempDir& board) {
  std::vector<std::string> lines;
  // rfind with position 0 works as a starts-with test on each logged message.
  for (const std::string& line : LogMessages(board.Read("TESSARON.LOG"))) {
    if (line.rfind("Failed to read archive ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

TEST(ArchiveDescTest, ListsTheDescriptionsOfEveryKindOfArchive) {
  TempDir board;
  WriteBoard(board, 1);
  const auto run = RunTessaronIn(board.path(), {"LIST"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::string expected;
  for (const std::string& line : kListed) expected += line + "\r\n";
  EXPECT_EQ(board.Read("FILES.TXT"), expected);
  const std::vector<std::string> failures = ArchiveFailures(board);
  // Exactly three failures, in the order CUT, LOCKED, OLD.ARJ.
  ASSERT_EQ(failures.size(), 3u) << board.Read("TESSARON.LOG");
  // For CUT.ZIP only the prefix is checked; the reason text after it is left open.
  EXPECT_EQ(failures[0].rfind("Failed to read archive files/CUT.ZIP: ", 0), 0u) << failures[0];
  EXPECT_EQ(failures[1], "Failed to read archive files/LOCKED.ZIP: FILE_ID.DIZ is encrypted");
  EXPECT_EQ(failures[2],
            "Failed to read archive files/OLD.ARJ: not an archive in a format Tessaron reads");
  // Nothing written: no catalog, nothing beside the archives.
  EXPECT_FALSE(board.Exists("files/files.bbs"));
}

TEST(ArchiveDescTest, ArchiveDescTwoWritesTheCatalogAndTheNextRunListsTheSame) {
  TempDir board;
  WriteBoard(board, 2);
  ASSERT_EQ(RunTessaronIn(board.path(), {"LIST"}).exitCode, 0);
  const std::string list = board.Read("FILES.TXT");
  // The catalog holds only archives that were read: CUT, LOCKED, OLD.ARJ and NOTE.TXT have no line
  // in it.
  EXPECT_EQ(board.Read("files/files.bbs"),
            CrLf({"ACID.ZIP [0] [ACiD] Productions", "IMAGE.ISO An ISO image",
                  "INSTALL.EXE Self-extracting", "LHARC.LZH An LHA archive",
                  "NEW.RAR A RAR 5 archive", "OLD.RAR A RAR 4 archive", "SETUP.CAB A cabinet",
                  "SEVEN.7Z A 7z archive", "TAR.TBZ A tar under bzip2", "TAR.TGZ A tar under gzip",
                  "TARBALL.XZ A tar under xz", "ZIP.ZIP A zip, made by zip"}));
  const std::string catalog = board.Read("files/files.bbs");

  // Empties the log so that the count below sees only the second run's failures.
  board.Write("TESSARON.LOG", "");
  ASSERT_EQ(RunTessaronIn(board.path(), {"LIST"}).exitCode, 0);
  EXPECT_EQ(board.Read("FILES.TXT"), list);
  EXPECT_EQ(board.Read("files/files.bbs"), catalog);
  // A catalog that stays the same is not rewritten, so no backup file appears.
  EXPECT_FALSE(board.Exists("files/files.BAK"));  // never replaced: only made
  EXPECT_EQ(ArchiveFailures(board).size(), 3u);   // the broken ones, every run
}

}  // namespace
}  // namespace tessaron
