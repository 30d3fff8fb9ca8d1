#include "lists/list_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/real_file_system.h"
#include "runtime/run_log.h"
#include "support/faulty_file_system.h"
#include "support/recording_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::CrLf;
using testing_support::TempDir;

// Runs no process: records the command and performs a scripted action.
class ScriptedCommands : public CommandProcessor {
 public:
  std::function<void(const std::string&)> action;
  std::vector<std::string> ran;
  int Locate(std::string* program) override {
    *program = "/bin/sh";
    return 0;
  }
  int Execute(const std::string&, const std::string& text) override {
    ran.push_back(text);
    if (action) action(text);
    return 0;
  }
};

struct WriterBoard {
  TempDir dir;
  RealFileSystem files;
  FixedClock clock{1797416100};
  ScriptedCommands commands;
  Platform platform{files, clock, commands};
  std::vector<std::unique_ptr<AreaEntry>> areas;
  std::vector<std::unique_ptr<FileEntry>> entries;
  ListTable list;
  SectionRecord section;

  WriterBoard() {
    section.type = SectionType::kList;
    section.ListHeader = {"Header ^N"};
    section.AreaHeader = {"[^N]"};
    section.lineTemplates = {"^n"};
    section.AreaFooter = {"[/^N]"};
    section.ListFooter = {"Footer ^c ^C"};
  }
  AreaEntry* Area(const std::string& name) {
    areas.push_back(std::make_unique<AreaEntry>());
    areas.back()->record.name = name;
    areas.back()->record.catalogPath = "/srv/" + name + "/files.bbs";
    return areas.back().get();
  }
  void File(AreaEntry* area, const std::string& name) {
    entries.push_back(std::make_unique<FileEntry>());
    entries.back()->area = area;
    entries.back()->name = name;
    entries.back()->size = 100;
    list.entries.push_back(entries.back().get());
  }
  void Write(const std::string& name) {
    section.name = std::make_shared<std::string>(name);
    WriteList(section, list, list.entries.size(), platform);
  }
};

TEST(ListWriter, BuildListFileName) {
  AreaEntry area;
  area.record.name = "UTILS";
  area.record.catalogPath = "D:\\BBS\\UTILS\\FILES.BBS";
  FileEntry file;
  file.area = &area;
  for (const auto& [tmpl, expected] : {std::pair{"^N.TXT", "UTILS.TXT"},
                                       {"^PALL.TXT", "D:\\BBS\\UTILS\\ALL.TXT"},
                                       {"a^^b^x^n", "a^bxn"},
                                       {"end^", "end"},
                                       {"+^N", "+UTILS"}}) {
    EXPECT_EQ(BuildListFileName(file, tmpl), expected) << tmpl;
  }
  // The catalog's directory by the one rule of paths: a colon ends it where
  // there is no separator, and a bare catalog name has none.
  for (const auto& [catalog, expected] : {std::pair{"C:files.bbs", "C:om.lst"},
                                          {"FILES.BBS", "om.lst"},
                                          {"/srv/bbs/up/files.bbs", "/srv/bbs/up/om.lst"}}) {
    area.record.catalogPath = catalog;
    EXPECT_EQ(BuildListFileName(file, "^Pom.lst"), expected) << catalog;
  }
  // Long names are kept whole.
  area.record.name = std::string(300, 'a');
  EXPECT_EQ(BuildListFileName(file, "^N.TXT").size(), 304u);
}

TEST(ListWriter, RunsOfAreasWithHeadersAndFooters) {
  WriterBoard board;
  AreaEntry* a = board.Area("A");
  AreaEntry* b = board.Area("B");
  board.File(a, "a1");
  board.File(a, "a2");
  board.File(b, "b1");
  board.File(a, "a3");
  board.Write(board.dir.Path("ALL.TXT"));
  EXPECT_EQ(board.dir.Read("ALL.TXT"),
            CrLf({"Header A", "[A]", "a1", "a2", "[/A]", "[B]", "b1", "[/B]", "[A]", "a3", "[/A]",
                  "Footer 4 3"}));
}

TEST(ListWriter, PerAreaFilesReopenedAreTruncatedUnlessAppended) {
  WriterBoard board;
  AreaEntry* a = board.Area("A");
  AreaEntry* b = board.Area("B");
  board.File(b, "b1");
  board.File(a, "a1");
  board.File(b, "b2");
  board.Write(board.dir.Path("^N.LST"));
  // Both files are headed for the first file of the whole list (area B).
  EXPECT_EQ(board.dir.Read("A.LST"), CrLf({"Header B", "[A]", "a1", "[/A]", "Footer 3 3"}));
  EXPECT_EQ(board.dir.Read("B.LST"), CrLf({"Header B", "[B]", "b2", "[/B]", "Footer 3 3"}));

  board.Write("+" + board.dir.Path("^N.LST"));
  EXPECT_EQ(board.dir.Read("A.LST"), CrLf({"Header B", "[A]", "a1", "[/A]", "Footer 3 3",
                                           "Header B", "[A]", "a1", "[/A]", "Footer 3 3"}));
}

TEST(ListWriter, AnEmptyListTouchesNoFile) {
  WriterBoard board;
  board.dir.Write("ALL.TXT", "old");
  OpenLog(3, board.dir.Path("run.log"), board.files, board.clock);
  board.Write(board.dir.Path("ALL.TXT"));
  CloseLog();
  EXPECT_EQ(board.dir.Read("ALL.TXT"), "old");
  EXPECT_EQ(board.dir.Read("run.log"),
            "  16 Dec 10:15:00 TSN  List with 0 files with 0 bytes in 0 areas\r\n");
}

TEST(ListWriter, IncludeFilesAndCommandsInHeaders) {
  WriterBoard board;
  board.File(board.Area("A"), "a1");
  board.dir.Write("head.inc", "Included ^n\r\n@not nested\r\n" + std::string(3000, 'x'));
  const std::string list = board.dir.Path("ALL.TXT");
  board.commands.action = [&](const std::string&) {
    EXPECT_EQ(board.dir.Read("ALL.TXT"), CrLf({"before"}));  // flushed and closed
    board.dir.Write("ALL.TXT", board.dir.Read("ALL.TXT") + "from command\r\n");
  };
  board.section.ListHeader = {"before", "!echo hi", "@" + board.dir.Path("head.inc"),
                              "@" + board.dir.Path("missing.inc"), "after"};
  board.section.AreaHeader = {"@^N as text"};
  board.section.AreaFooter = {};
  board.section.ListFooter = {};
  OpenLog(1, board.dir.Path("run.log"), board.files, board.clock);
  board.Write(list);
  CloseLog();
  EXPECT_EQ(board.commands.ran, std::vector<std::string>{"echo hi"});
  EXPECT_EQ(board.dir.Read("ALL.TXT"),
            CrLf({"before", "from command", "Included a1", "@not nested", std::string(2047, 'x'),
                  std::string(953, 'x'), "after", "@A as text", "a1"}));
  EXPECT_EQ(board.dir.Read("run.log"), "  16 Dec 10:15:00 TSN  Failed to open include file " +
                                           board.dir.Path("missing.inc") + "\r\n");
}

// A command's files are seen even where the folder's stamp cannot show them:
// on a kernel stamping per tick, a file written in the tick of our own last
// change to that folder.
TEST(ListWriter, FilesOfACommandAreFoundInAnyLetterCase) {
  WriterBoard board;
  // Stamps per day, trusted as they are: only the rule for commands is left.
  board.files.SetClockGranularity(std::chrono::hours(24), std::chrono::nanoseconds(0));
  board.File(board.Area("A"), "a1");
  board.commands.action = [&](const std::string&) { board.dir.Write("Head.Inc", "made ^n\r\n"); };
  board.section.ListHeader = {"!make", "@" + board.dir.Path("HEAD.INC")};
  board.section.AreaHeader = {};
  board.section.AreaFooter = {};
  board.section.ListFooter = {};
  board.Write(board.dir.Path("ALL.TXT"));
  EXPECT_EQ(board.dir.Read("ALL.TXT"), CrLf({"made a1", "a1"}));
}

TEST(ListWriter, FailedOpenAndReopenSkipUntilAnotherName) {
  WriterBoard board;
  AreaEntry* a = board.Area("A");
  AreaEntry* b = board.Area("B");
  board.File(a, "a1");
  board.File(b, "b1");
  board.dir.MakeDir("A.LST");  // a directory where the list of area A belongs
  board.section.ListHeader = {"Header", "!break", "never"};
  board.commands.action = [&](const std::string&) {
    std::filesystem::remove(board.dir.Path("B.LST"));
    board.dir.MakeDir("B.LST");
  };
  OpenLog(1, board.dir.Path("run.log"), board.files, board.clock);
  board.Write("+" + board.dir.Path("^N.LST"));
  CloseLog();
  const std::string prefix = "  16 Dec 10:15:00 TSN  ";
  EXPECT_EQ(board.dir.Read("run.log"),
            prefix + "Failed to open +" + board.dir.Path("A.LST") + " for writing\r\n" + prefix +
                "Failed to reopen +" + board.dir.Path("B.LST") + "\r\n");
}

TEST(ListWriter, AListCutShortByAFullDiskIsLogged) {
  WriterBoard board;
  testing_support::FaultyFileSystem faulty(board.files);
  faulty.FailWritesAfter("ALL.TXT", 4);
  const Platform platform{faulty, board.clock, board.commands};
  board.File(board.Area("A"), "a1");
  board.section.name = std::make_shared<std::string>(board.dir.Path("ALL.TXT"));
  OpenLog(1, board.dir.Path("run.log"), board.files, board.clock);
  WriteList(board.section, board.list, 1, platform);
  CloseLog();
  EXPECT_EQ(board.dir.Read("run.log"),
            "  16 Dec 10:15:00 TSN  Failed to write " + board.dir.Path("ALL.TXT") +
                ": No space left on device\r\n");
}

// Every list reaches its name whole: a list with the append mark is written
// as a copy of the old list with the new part after it, flushed (the old part
// cannot be written again) and put in place; after a command the rest goes
// into a copy of what the command left. A full disk at any point leaves the
// list as it was before, never cut; no temporary file stays.
TEST(ListWriter, AppendedListsAndListsAfterACommandReachTheirNameWhole) {
  struct Case {
    const char* what;
    std::string name;
    std::vector<std::string> header;
    size_t room;  // bytes that fit into a new file of the list
    std::vector<std::string_view> expected;
  };
  const Case cases[] = {
      {"appended", "+ALL.TXT", {"New"}, 1000, {"Old", "New", "a1"}},
      {"appended, disk full", "+ALL.TXT", {"New"}, 6, {"Old"}},
      {"after a command", "ALL.TXT", {"Top", "!cmd", "End"}, 1000, {"Top", "cmd", "End", "a1"}},
      {"after a command, disk full", "ALL.TXT", {"Top", "!cmd", "End"}, 14, {"Top", "cmd"}},
  };
  for (const Case& c : cases) {
    WriterBoard board;
    board.dir.Write("ALL.TXT", CrLf({"Old"}));
    testing_support::FaultyFileSystem faulty(board.files);
    faulty.FailWritesAfter(".ALL.TXT.tessaron-", c.room);
    testing_support::RecordingFileSystem files(faulty);
    const Platform platform{files, board.clock, board.commands};
    board.commands.action = [&](const std::string&) {
      board.dir.Write("ALL.TXT", board.dir.Read("ALL.TXT") + "cmd\r\n");
    };
    board.File(board.Area("A"), "a1");
    const bool append = c.name[0] == '+';
    board.section.name =
        std::make_shared<std::string>((append ? "+" : "") + board.dir.Path("ALL.TXT"));
    board.section.ListHeader = c.header;
    board.section.AreaHeader = {};
    board.section.AreaFooter = {};
    board.section.ListFooter = {};
    WriteList(board.section, board.list, 1, platform);
    std::string expected;
    for (std::string_view line : c.expected) expected += std::string(line) + "\r\n";
    EXPECT_EQ(board.dir.Read("ALL.TXT"), expected) << c.what;
    EXPECT_EQ(files.Count(testing_support::Call::kFlush), append && c.room > 6 ? 1u : 0u) << c.what;
    EXPECT_TRUE(board.files.ListHiddenFiles(board.dir.path()).empty()) << c.what;
  }
}

}  // namespace
}  // namespace tessaron
