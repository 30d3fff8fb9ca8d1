/*
 * Builds the board the crash tables run over. WriteCrashBoard writes file areas, catalogs,
 * backups, a pool and lists, then three netmail requests in the given format, then two
 * configurations that differ only in a leading ArchiveDesc 2 line. TableJobs names the jobs run
 * over that board and pairs each with a netmail format by its index into NetmailFormats().
 * ZipWithDescription supplies the one zip that both DIZ.ZIP and EMPTY.ZIP hold.
 */
#include "support/crash_board.h"

#include <vector>

#include "support/archive_bytes.h"

namespace tessaron::testing_support {

namespace {

// Each entry is the whole text of one request, with commands separated by CR; its index in this
// array also sets the last digit of that request's MSGID serial.
const char* const kRequests[] = {
    "P Secret\rD UPLOADS ARC.ZIP Better archiver\rM TOOLS OLD.ZIP GAMES\rS zap\r",
    "H\rP Secret\rD GAMES OLD.ZIP Moved here\r",
    "F ARC\rX\r",
};

// A zip whose FILE_ID.DIZ LIST with ArchiveDesc 2 writes into a catalog; made
// once by zip.
const std::string& ZipWithDescription() {
  // A function-local static, so the zip command runs at most once per test process, however many
  // boards are written.
  static const std::string zip = ArchiveOf("zip", {{"FILE_ID.DIZ", "From the archive\r\n"}});
  return zip;
}

}  // namespace

// The same 100000 'o' bytes are written to kMovedFrom, so a test can compare what ends up at
// kMovedTo with this.
std::string MovedFileContent() { return std::string(100000, 'o'); }

const std::vector<TableJob>& TableJobs() {
  // Only the three SCAN jobs set exactlyOnce, each over a different format at index 0, 1 or 2;
  // every other job uses format 0.
  static const std::vector<TableJob> jobs = {
      {"Pool", {"POOL", "-x0"}, &NetmailFormats()[0], false},
      {"ScanStored", {"SCAN", "-p", "-x0"}, &NetmailFormats()[0], true},
      {"ScanSquish", {"SCAN", "-p", "-x0"}, &NetmailFormats()[1], true},
      {"ScanJam", {"SCAN", "-p", "-x0"}, &NetmailFormats()[2], true},
      {"List", {"LIST", "-p", "-x0"}, &NetmailFormats()[0], false},
      {"ListWritingCatalogs",
       {"LIST", "-p", "-x0", "-c", "Archive.Cfg"},
       &NetmailFormats()[0],
       false},
  };
  return jobs;
}

void WriteCrashBoard(const TempDir& board, const NetmailFormat& format) {
  board.Write("AREAS.LST", CrLf({"UPLOADS up/", "TOOLS tools/", "GAMES games/"}));
  board.Write("up/DIZ.ZIP", ZipWithDescription());
  board.Write("games/EMPTY.ZIP", ZipWithDescription());
  board.Write("up/files.bbs", CrLf({"ARC.ZIP Old archiver", "NEW.ZIP Newcomer"}));
  board.Write("up/files.BAK", CrLf({"ARC.ZIP Older archiver"}));
  board.Write("up/ARC.ZIP", "archive");
  board.Write("up/NEW.ZIP", "new");
  board.Write("tools/files.bbs", CrLf({"OLD.ZIP Old tool", "HAM.ZIP Radio"}));
  board.Write(kMovedFrom, MovedFileContent());
  board.Write("tools/HAM.ZIP", "ham");
  board.Write("games/files.bbs", CrLf({"PONG.ZIP Bouncing", "EMPTY.ZIP [2]"}));
  board.Write("games/files.BAK", CrLf({"PONG.ZIP Bouncing once"}));
  board.Write("games/PONG.ZIP", "pong");
  board.Write("POOL.TXT", CrLf({"ARC.ZIP Archiver", "ZAP.ZIP Zapper", "\t01.12.25 2:240/5"}));
  board.Write("POOL.BAK", CrLf({"ARC.ZIP Generation before"}));
  board.Write("OTHER.LST", CrLf({"AAA.ZIP First of all", "ZAP.ZIP The famous zapper tool"}));
  board.Write("help.txt", CrLf({"Send H for help"}));
  board.Write("ADDED.TXT", CrLf({"Added before"}));
  std::vector<TestNetmail> requests;
  for (size_t i = 0; i < std::size(kRequests); ++i) {
    TestNetmail request;
    request.from = "Joe User";
    request.to = "FileBot";
    request.subject = "Files";
    request.origin = {2, 240, 5, 0};
    request.destination = {2, 240, 100, 0};
    // The loop index is appended to the serial, giving 12345670, 12345671 and 12345672, so no two
    // requests share a MSGID.
    request.control = "\x01MSGID: 2:240/5 1234567" + std::to_string(i);
    request.text = kRequests[i];
    requests.push_back(request);
  }
  format.write(board, requests);
  // The MailScan line takes its area from the format, so the configuration points at wherever
  // format.write put the requests.
  const std::string mailScan = std::string("MailScan ") + format.area;
  const std::string configuration =
              CrLf({"DescPool POOL.TXT", "LazySysop No description", "AreaScan AREAS.LST",
                    "AreaLine ^N ^P", "DescScan OTHER.LST", "DescNode 2:240/5", "FileLine ^n ^i",
                    "List ALL.TXT", "SortList FILENAME", "ListHeader All files", "FileLine ^n ^d",
                    "List +ADDED.TXT", "ListHeader Added", "FileLine ^n", mailScan,
                    "MailName FileBot", "MailNode 2:240/100", "MailPasswd 2:240/5 Secret",
                    "MailOrigin Test Board", "MailHelp help.txt"});
  // Archive.Cfg is written next from this same text with ArchiveDesc 2 put in front; the
  // ListWritingCatalogs job picks it with -c.
  board.Write("Tessaron.Cfg", configuration);
  // The same board, with descriptions from archives written into the catalogs.
  board.Write("Archive.Cfg", "ArchiveDesc 2\r\n" + configuration);
}

}  // namespace tessaron::testing_support
