// Writes a full-capacity benchmark board into a folder.
//
//   make_board FOLDER [--areas N] [--files-per-area N] [--big-area N]
//                     [--pool-lines N] [--foreign-entries N] [--requests N]
//
// Defaults are the old capacity of the system: 1,000 file areas with 16 files
// each (16,000 files), a description pool of 200,000 lines, a foreign file
// list of 16,000 entries and 1,000 netmail requests. The options shrink or
// grow one dimension at a time so that the benchmark can check how time
// grows; `--big-area N` adds one more area whose folder holds N files (more
// than the old scan's 512), so that a board shows it lists every one.
//
// The board, relative to FOLDER (every path in it is relative, so the jobs run
// with FOLDER as their current directory):
//   Tessaron.Cfg          five lists, a DescScan and a MailScan section
//   AREA.DAT              the binary area file (838-byte records), file areas
//                         plus a few message areas that the reader skips
//   FILES/Annnn/          16 files per area (sparse: sizes are real, blocks are
//                         not), dates set with utimensat, and files.bbs
//   POOL.DSC              the description pool, sorted with the shared compare
//   FOREIGN/OTHER.LST     another board's file list with continuation lines
//   NETMAIL/n.msg         requests in the stored-message format
//   Tessaron.Use          the robot's help file
//   LISTS/                folder of the per-area lists
//   floor-list.manifest, floor-pool.manifest, floor-scan.manifest
//                         the inputs each job reads, for io_floor (each file
//                         once); floor-scan-per-search.manifest adds one read
//                         of the pool per search command, as the robot's
//                         searches are designed to read it
//
// Everything is derived from a fixed seed, so two boards of the same options
// are identical apart from the file dates (relative to today).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "base/compare.h"

namespace {

struct Options {
  std::string folder;
  unsigned areas = 1000;
  unsigned filesPerArea = 16;
  unsigned bigArea = 0;  // files of one more area after the others; 0: none
  unsigned poolLines = 200000;
  unsigned foreignEntries = 16000;
  unsigned requests = 1000;
};

// A small deterministic generator (xorshift), so boards are reproducible.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ >> 11);
  }
  unsigned Below(unsigned n) { return n == 0 ? 0 : Next() % n; }

 private:
  uint64_t state_;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "make_board: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

void MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Fail("mkdir " + path);
}

void WriteWhole(const std::string& path, std::string_view data) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Fail("create " + path);
  if (std::fwrite(data.data(), 1, data.size(), file) != data.size()) Fail("write " + path);
  if (std::fclose(file) != 0) Fail("close " + path);
}

// Text lines as the board keeps them: CR LF.
void AddLine(std::string* text, std::string_view line) {
  text->append(line);
  text->append("\r\n");
}

const char* const kWords[] = {
    "archiver",  "utility", "for",      "the",      "OS/2",     "sysop",   "fast",
    "terminal",  "program", "with",     "ZMODEM",   "support",  "game",    "adventure",
    "shareware", "version", "update",   "fixes",    "bugs",     "nodelist", "FidoNet",
    "mailer",    "tosser",  "editor",   "text",     "font",     "picture", "viewer",
    "DOS",       "Windows", "compiler", "library",  "source",   "included", "docs",
    "manual",    "German",  "English",  "new",      "release",  "beta",    "tools",
    "disk",      "backup",  "restore",  "virus",    "scanner",  "clean",   "sound",
    "player",    "MOD",     "tracker",  "demo",     "graphics", "VGA",     "SVGA",
    "network",   "driver",  "printer",  "setup",    "install",  "easy",    "small",
    "powerful",  "freeware", "BBS",     "door",     "online",   "offline", "reader",
    "QWK",       "packets", "points",   "echomail", "netmail",  "areas",   "files",
};
constexpr unsigned kWordCount = sizeof(kWords) / sizeof(kWords[0]);

std::string Description(Random& random, unsigned minWords, unsigned maxWords) {
  const unsigned count = minWords + random.Below(maxWords - minWords + 1);
  std::string text;
  for (unsigned i = 0; i < count; ++i) {
    if (i > 0) text += (random.Below(12) == 0) ? ", " : " ";
    std::string word = kWords[random.Below(kWordCount)];
    if (i == 0) word[0] = static_cast<char>(tessaron::UpperCase(static_cast<unsigned char>(word[0])));
    text += word;
  }
  return text;
}

const char* const kPrefixes[] = {"ARC", "UTIL", "GAME", "TOOL", "TEXT", "NODE", "FONT", "PICT",
                                 "MAIL", "DOOR", "SND", "DRV"};
const char* const kExtensions[] = {"ZIP", "ARJ", "LZH", "EXE", "TXT", "RAR"};

// A unique 8.3 name for the file with global number n.
std::string FileName(unsigned n) {
  char name[32];
  // Four hex digits up to the old board sizes; five (a long name) beyond.
  std::snprintf(name, sizeof name, n / 12 < 0x10000 ? "%s%04X.%s" : "%s%05X.%s",
                kPrefixes[n % 12], n / 12, kExtensions[n / 7 % 6]);
  return name;
}

std::string AreaName(unsigned a) {
  char name[16];
  std::snprintf(name, sizeof name, "AREA%04u", a + 1);
  return name;
}

std::string AreaFolder(unsigned a) {
  char name[16];
  std::snprintf(name, sizeof name, "A%04u", a + 1);
  return name;
}

// One record of the binary area file.
constexpr size_t kRecordLength = 838;

void PutText(std::vector<unsigned char>* record, size_t offset, size_t room, std::string_view text) {
  std::memcpy(record->data() + offset, text.data(), std::min(text.size(), room - 1));
}

std::vector<unsigned char> AreaRecordBytes(std::string_view name, std::string_view downloadPath,
                                           std::string_view info, int16_t privilege) {
  std::vector<unsigned char> record(kRecordLength, 0);
  record[4] = kRecordLength & 0xFF;
  record[5] = kRecordLength >> 8;
  PutText(&record, 8, 390, name);
  PutText(&record, 398, 80, downloadPath);
  PutText(&record, 478, 80, "Up: all users");
  PutText(&record, 558, 80, "Down: all users");
  PutText(&record, 718, 80, info);
  const auto level = static_cast<uint16_t>(privilege);
  record[798] = level & 0xFF;
  record[799] = level >> 8;
  return record;
}

// Sizes spread over five orders of magnitude: most files are small archives,
// a few are large. Files are sparse, so the board costs no disk space.
uint32_t FileSize(Random& random, unsigned n) {
  if (n % 997 == 500) return 0;  // a few empty uploads, left out of every list
  const unsigned magnitude = random.Below(100);
  if (magnitude < 40) return 1000 + random.Below(100000);
  if (magnitude < 85) return 100000 + random.Below(1000000);
  if (magnitude < 98) return 1000000 + random.Below(4000000);
  return 5000000 + random.Below(20000000);
}

void CreateSparseFile(const std::string& path, off_t size, time_t when) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Fail("create " + path);
  if (ftruncate(fd, size) != 0) Fail("truncate " + path);
  if (close(fd) != 0) Fail("close " + path);
  const timespec times[2] = {{when, 0}, {when, 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) Fail("utimensat " + path);
}

struct BoardFile {
  std::string name;
  unsigned area;
  bool inCatalog;
  bool hasDescription;  // false: the catalog line holds no description
};

struct Board {
  std::vector<BoardFile> files;
  std::vector<std::string> poolOnlyNames;  // names that need the pool for a description
};

// Areas, files and catalogs.
Board WriteAreas(const Options& options, Random& random, std::string* listManifest) {
  Board board;
  const std::string folder = options.folder;
  MakeFolder(folder + "/FILES");
  std::string areaFile;
  const time_t now = std::time(nullptr);
  const unsigned areaCount = options.areas + (options.bigArea != 0 ? 1 : 0);
  for (unsigned a = 0; a < areaCount; ++a) {
    const unsigned filesHere = a < options.areas ? options.filesPerArea : options.bigArea;
    if (a % 100 == 50) {  // a message area between the file areas
      const auto record = AreaRecordBytes("MSG" + AreaName(a), a % 200 == 50 ? "" : " ", "", 2);
      areaFile.append(record.begin(), record.end());
    }
    const std::string area = AreaName(a);
    const std::string path = "FILES/" + AreaFolder(a);
    const int16_t privilege = (a % 50 == 7) ? 10 : 2;
    const auto record = AreaRecordBytes(area, "FILES\\" + AreaFolder(a) + "\\",
                                        "Files " + Description(random, 2, 5), privilege);
    areaFile.append(record.begin(), record.end());
    MakeFolder(folder + "/" + path);
    *listManifest += "scan\t" + path + "\n";
    *listManifest += "read\t" + path + "/files.bbs\n";

    std::string catalog;
    AddLine(&catalog, "-----------------------------------------------------------------------");
    AddLine(&catalog, " " + area + ": " + Description(random, 3, 6));
    AddLine(&catalog, "-----------------------------------------------------------------------");
    for (unsigned f = 0; f < filesHere; ++f) {
      const unsigned n = a * options.filesPerArea + f;
      // The last file of every 20th area repeats a name of the area before, so
      // the duplicates list has something to show.
      std::string name = (a % 20 == 19 && f + 1 == filesHere)
                             ? FileName(n - options.filesPerArea)
                             : FileName(n);
      // The first file of an area stays small: the robot moves these.
      const uint32_t size = (f == 0) ? 1000 + random.Below(30000) : FileSize(random, n);
      const time_t when = now - static_cast<time_t>(random.Below(1500)) * 86400 -
                          static_cast<time_t>(random.Below(86400));
      CreateSparseFile(folder + "/" + path + "/" + name, size, when);

      BoardFile file{name, a, true, true};
      if (f % 16 == 14 % filesHere && filesHere > 2) file.inCatalog = false;
      if (f % 16 == 13 % filesHere && filesHere > 2) file.hasDescription = false;
      if (!file.inCatalog || !file.hasDescription) board.poolOnlyNames.push_back(name);
      board.files.push_back(file);
      if (!file.inCatalog) continue;

      // A name in other letter case now and then: the catalog still finds it.
      std::string spelled = name;
      if (n % 9 == 4) {
        for (char& c : spelled) c = static_cast<char>(tessaron::FoldCase(static_cast<unsigned char>(c)));
      }
      std::string line = spelled;
      line.append(std::max<size_t>(1, 13 - spelled.size()), ' ');
      if (file.hasDescription) {
        if (n % 7 == 1) line += "/b ";
        if (n % 11 == 2) line += "/bt ";
        if (n % 3 == 0) line += "[" + std::to_string(random.Below(300)) + "] ";
        if (n % 40 == 5) line += "New: ";
        line += (n % 5 == 0) ? Description(random, 20, 45) : Description(random, 3, 12);
      } else if (n % 2 == 0) {
        line += "/t";  // flags only: the text comes from the pool
      }
      AddLine(&catalog, line);
      if (n % 6 == 3) AddLine(&catalog, "             | " + Description(random, 3, 8));
    }
    WriteWhole(folder + "/" + path + "/files.bbs", catalog);
  }
  WriteWhole(folder + "/AREA.DAT", areaFile);
  return board;
}

// The description pool: entry lines "NAME<tab>description" sorted with the
// shared compare, each followed by note lines "<tab>DD.MM.YY node".
std::vector<std::string> WritePool(const Options& options, const Board& board, Random& random) {
  std::vector<std::string> names = board.poolOnlyNames;
  // Fill with names of other boards' files until the pool has its lines
  // (one note line per entry on average).
  unsigned filler = 0;
  while (names.size() * 2 < options.poolLines) {
    char name[16];
    std::snprintf(name, sizeof name, "P%07u.ZIP", filler * 7 + 3);
    names.push_back(name);
    ++filler;
  }
  for (auto& name : names) {
    for (char& c : name) c = static_cast<char>(tessaron::UpperCase(static_cast<unsigned char>(c)));
  }
  std::sort(names.begin(), names.end(), tessaron::TextLess());
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& x, const std::string& y) { return tessaron::EqualText(x, y); }),
              names.end());
  std::string pool;
  unsigned lines = 0;
  for (size_t i = 0; i < names.size() && lines < options.poolLines; ++i) {
    AddLine(&pool, names[i] + "\t" + Description(random, 3, 14));
    ++lines;
    const unsigned notes = (i % 4 == 0) ? 0 : (i % 4 == 3 ? 2 : 1);
    for (unsigned k = 0; k < notes && lines < options.poolLines; ++k, ++lines) {
      char note[64];
      std::snprintf(note, sizeof note, "\t%02u.%02u.%02u 2:%u/%u", 1 + random.Below(28),
                    1 + random.Below(12), random.Below(100), 240 + random.Below(20), random.Below(900));
      AddLine(&pool, note);
    }
  }
  WriteWhole(options.folder + "/POOL.DSC", pool);
  return names;
}

// Another board's file list, read with the template "^n ^s ^d ^w".
void WriteForeignList(const Options& options, const std::vector<std::string>& poolNames,
                      Random& random) {
  MakeFolder(options.folder + "/FOREIGN");
  std::string list;
  AddLine(&list, "                 Files of the Other Board, 2:240/500");
  AddLine(&list, "");
  AddLine(&list, "Name         Size     Date     Description");
  AddLine(&list, "============ ======== ======== ===========================================");
  for (unsigned e = 0; e < options.foreignEntries; ++e) {
    // A quarter of the entries are files the pool knows already (merged); the
    // rest are new to it.
    std::string name;
    if (e % 4 == 0 && !poolNames.empty()) {
      name = poolNames[random.Below(static_cast<unsigned>(poolNames.size()))];
    } else {
      char text[16];
      std::snprintf(text, sizeof text, "F%07u.%s", e, kExtensions[e % 6]);
      name = text;
    }
    if (e % 500 == 0) {
      AddLine(&list, "");
      AddLine(&list, "Area " + std::to_string(e / 500) + ": " + Description(random, 2, 4));
      AddLine(&list, "");
    }
    char head[64];
    std::snprintf(head, sizeof head, "%-12s %8u %02u-%02u-%02u ", name.c_str(),
                  1000 + random.Below(3000000), 1 + random.Below(12), 1 + random.Below(28),
                  random.Below(100));
    AddLine(&list, std::string(head) + Description(random, 3, 9));
    const unsigned more = (e % 3 == 0) ? 1 + e % 2 : 0;
    for (unsigned k = 0; k < more; ++k) {
      AddLine(&list, std::string(31, ' ') + Description(random, 3, 9));
    }
  }
  WriteWhole(options.folder + "/FOREIGN/OTHER.LST", list);
}

void PutLittle16(std::string* header, size_t offset, unsigned value) {
  (*header)[offset] = static_cast<char>(value & 0xFF);
  (*header)[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// One request in the stored-message format: a 190-byte header, then the text
// (kludges and lines ending in CR), then NUL.
std::string StoredMessage(unsigned number, unsigned fromNode, const std::string& text) {
  std::string header(190, '\0');
  const std::string from = "User " + std::to_string(fromNode);
  const std::string subject = "Request " + std::to_string(number);
  header.replace(0, from.size(), from);
  header.replace(36, 8, "Tessaron");
  header.replace(72, subject.size(), subject);
  header.replace(144, 19, "16 Dec 26  10:00:00");
  PutLittle16(&header, 166, 1000);      // destination node
  PutLittle16(&header, 168, fromNode);  // origin node
  PutLittle16(&header, 172, 240);       // origin net
  PutLittle16(&header, 174, 240);       // destination net
  PutLittle16(&header, 186, 0x0001);    // private
  std::string kludges = "\x01INTL 2:240/1000 2:240/" + std::to_string(fromNode) + "\r";
  kludges += "\x01MSGID: 2:240/" + std::to_string(fromNode) + " " + std::to_string(0x1000 + number) + "\r";
  return header + kludges + text + std::string(1, '\0');
}

// The netmail folder: the mix of commands cycles over help, the two pool
// searches, describe and move (both after a password).
// `searchReads` gets one read of the pool per search command: the robot's
// searches read the pool anew each time by design, so the second floor of
// SCAN counts those reads too.
void WriteNetmail(const Options& options, const Board& board, std::string* scanManifest,
                  std::string* searchReads) {
  MakeFolder(options.folder + "/NETMAIL");
  const unsigned perArea = options.filesPerArea;
  for (unsigned i = 0; i < options.requests; ++i) {
    const unsigned fromNode = 1 + i % 20;
    const unsigned round = i / 5;
    const unsigned area = round % options.areas;
    std::string text = "Hello robot,\r\r";
    switch (i % 5) {
      case 0:
        text += "help\r Thanks in advance.\r";
        break;
      case 1: {
        char search[32];
        std::snprintf(search, sizeof search, "P%05u", (round * 37) % 14000);
        text += "F " + std::string(search) + "\rS " + AreaName(area).substr(4) + "x\r";
        *searchReads += "read\tPOOL.DSC\nread\tPOOL.DSC\n";
        break;
      }
      case 2: {
        const BoardFile& file = board.files[area * perArea + (perArea > 1 ? 1 : 0)];
        text += "PASSWORD secret" + std::to_string(fromNode) + "\r";
        text += "D " + AreaName(area) + " " + file.name + " Described again by request " +
                std::to_string(i) + "\r";
        *scanManifest += "read\tFILES/" + AreaFolder(area) + "/files.bbs\n";
        break;
      }
      case 3: {
        const BoardFile& file = board.files[area * perArea];
        const unsigned target = (area + 1) % options.areas;
        text += "P secret" + std::to_string(fromNode) + "\r";
        text += "M " + AreaName(area) + " " + file.name + " " + AreaName(target) + "\r";
        *scanManifest += "read\tFILES/" + AreaFolder(area) + "/files.bbs\n";
        break;
      }
      default:
        text += "S archiver for the sysop\r---\rhelp\r";
        *searchReads += "read\tPOOL.DSC\n";
        break;
    }
    text += "Thanks\r";
    WriteWhole(options.folder + "/NETMAIL/" + std::to_string(i + 1) + ".msg",
               StoredMessage(i + 1, fromNode, text));
    *scanManifest += "read\tNETMAIL/" + std::to_string(i + 1) + ".msg\n";
  }
}

void WriteHelp(const Options& options) {
  std::string help;
  AddLine(&help, "Tessaron file robot of the benchmark board");
  AddLine(&help, "");
  for (unsigned i = 0; i < 40; ++i) {
    AddLine(&help, "Line " + std::to_string(i + 1) +
                       " of the help: H help, F name search, S text search, P password,");
  }
  AddLine(&help, "D area file description, M area file target-area.");
  WriteWhole(options.folder + "/Tessaron.Use", help);
}

void WriteConfiguration(const Options& options) {
  std::string cfg;
  AddLine(&cfg, "; Tessaron benchmark board");
  AddLine(&cfg, "AreaDat     AREA.DAT");
  AddLine(&cfg, "LogFile     TESSARON.LOG");
  AddLine(&cfg, "DescPool    POOL.DSC");
  AddLine(&cfg, "BadDesc     No description");
  AddLine(&cfg, "SkipDesc    New:");
  AddLine(&cfg, "IgnoreFile  DESCRIPT.ION");
  AddLine(&cfg, "LazySysop   (no description yet)");
  AddLine(&cfg, "");
  AddLine(&cfg, "; 1: every file, description wrapped at column 79");
  AddLine(&cfg, "List        ALLFILES.TXT");
  AddLine(&cfg, "ListHeader  All files of the benchmark board, %D %E");
  AddLine(&cfg, "ListHeader  ==============================================================");
  AddLine(&cfg, "AreaHeader");
  AddLine(&cfg, "AreaHeader  Area ^N: ^I (%U files, %T KB)");
  AddLine(&cfg, "AreaHeader  --------------------------------------------------------------");
  AddLine(&cfg, "FileLine    %n           %s    %d  %w");
  AddLine(&cfg, "ListFooter  %c files with %S KB in %C areas");
  AddLine(&cfg, "");
  AddLine(&cfg, "; 2: one list per area");
  AddLine(&cfg, "List        LISTS\\^N.LST");
  AddLine(&cfg, "SortList    AREAFILENAME");
  AddLine(&cfg, "AddCounter  3");
  AddLine(&cfg, "ListHeader  Files of ^N");
  AddLine(&cfg, "FileLine    %n           %s    %d  %i");
  AddLine(&cfg, "");
  AddLine(&cfg, "; 3: new files");
  AddLine(&cfg, "List        NEWFILES.TXT");
  AddLine(&cfg, "MaxDays     30");
  AddLine(&cfg, "SortList    FILEDATE");
  AddLine(&cfg, "FileLine    %d %n           %s    ^N");
  AddLine(&cfg, "");
  AddLine(&cfg, "; 4: the same name in more than one area");
  AddLine(&cfg, "List        DUPES.TXT");
  AddLine(&cfg, "SortList    DUPEFILENAME");
  AddLine(&cfg, "FileLine    %n           %s    ^N");
  AddLine(&cfg, "");
  AddLine(&cfg, "; 5: IPF source for the help compiler");
  AddLine(&cfg, "List        ALLFILES.IPF");
  AddLine(&cfg, "SortList    AREA");
  AddLine(&cfg, "ListHeader  :userdoc.");
  AddLine(&cfg, "ListHeader  :title.Files of the benchmark board");
  AddLine(&cfg, "AreaHeader  :h1.^N");
  AddLine(&cfg, "AreaHeader  :p.^I");
  AddLine(&cfg, "FileLine    :p.^n ^s KB ^d ^i");
  AddLine(&cfg, "ListFooter  :euserdoc.");
  AddLine(&cfg, "");
  AddLine(&cfg, "DescScan    FOREIGN\\OTHER.LST");
  AddLine(&cfg, "DescNode    2:240/500");
  AddLine(&cfg, "FileLine    ^n ^s ^d ^w");
  AddLine(&cfg, "");
  AddLine(&cfg, "MailScan    NETMAIL");
  AddLine(&cfg, "MailNode    2:240/1000");
  AddLine(&cfg, "MailHelp    Tessaron.Use");
  AddLine(&cfg, "MailOrigin  Tessaron benchmark board");
  for (unsigned node = 1; node <= 20; ++node) {
    AddLine(&cfg, "MailPasswd  2:240/" + std::to_string(node) + " secret" + std::to_string(node));
  }
  WriteWhole(options.folder + "/Tessaron.Cfg", cfg);
}

unsigned ParseCount(const char* text, const char* option) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || value > 10000000) {
    std::fprintf(stderr, "make_board: bad value for %s: %s\n", option, text);
    std::exit(2);
  }
  return static_cast<unsigned>(value);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) == 0 && i + 1 < argc) {
      const unsigned value = ParseCount(argv[++i], arg.c_str());
      if (arg == "--areas") options.areas = value;
      else if (arg == "--files-per-area") options.filesPerArea = value;
      else if (arg == "--big-area") options.bigArea = value;
      else if (arg == "--pool-lines") options.poolLines = value;
      else if (arg == "--foreign-entries") options.foreignEntries = value;
      else if (arg == "--requests") options.requests = value;
      else {
        std::fprintf(stderr, "make_board: unknown option %s\n", arg.c_str());
        return 2;
      }
    } else if (options.folder.empty()) {
      options.folder = arg;
    } else {
      std::fprintf(stderr, "usage: make_board FOLDER [--areas N] [--files-per-area N] [--big-area N] "
                           "[--pool-lines N] [--foreign-entries N] [--requests N]\n");
      return 2;
    }
  }
  if (options.folder.empty() || options.areas == 0 || options.filesPerArea == 0) {
    std::fprintf(stderr, "usage: make_board FOLDER [--areas N] [--files-per-area N] [--big-area N] "
                         "[--pool-lines N] [--foreign-entries N] [--requests N]\n");
    return 2;
  }
  MakeFolder(options.folder);
  MakeFolder(options.folder + "/LISTS");
  Random random(0x7e55a20u);

  std::string listManifest = "read\tTessaron.Cfg\nread\tAREA.DAT\n";
  const Board board = WriteAreas(options, random, &listManifest);
  listManifest += "read\tPOOL.DSC\n";
  const std::vector<std::string> poolNames = WritePool(options, board, random);
  WriteForeignList(options, poolNames, random);

  std::string scanManifest = "read\tTessaron.Cfg\nread\tAREA.DAT\nread\tTessaron.Use\nread\tPOOL.DSC\n";
  std::string searchReads;
  WriteNetmail(options, board, &scanManifest, &searchReads);
  WriteHelp(options);
  WriteConfiguration(options);

  WriteWhole(options.folder + "/floor-list.manifest", listManifest);
  WriteWhole(options.folder + "/floor-pool.manifest",
             "read\tTessaron.Cfg\nstat\tFOREIGN/OTHER.LST\nread\tFOREIGN/OTHER.LST\nread\tPOOL.DSC\n");
  WriteWhole(options.folder + "/floor-scan.manifest", scanManifest);
  WriteWhole(options.folder + "/floor-scan-per-search.manifest", scanManifest + searchReads);
  std::printf("board in %s: %u areas, %zu files, pool %u lines, %u foreign entries, %u requests\n",
              options.folder.c_str(), options.areas, board.files.size(), options.poolLines,
              options.foreignEntries, options.requests);
  return 0;
}
