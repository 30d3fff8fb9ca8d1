// End-to-end: the example board's web page, ALLFILES.HTML, opened in a real
// browser (headless Chromium). The check reads the text the browser renders:
// the title, the totals and the table's cells, with their code-page letters
// converted to UTF-8 once, and "&" and "<" shown as written. (An escape left
// out where a browser shows the text all the same, as "<512" or a lone "&",
// is not seen here; the list kinds' unit tests check the escaping itself.)
// A screenshot of the page is kept in the build folder
// (tests/web_list/ALLFILES.png). Without a browser the test is skipped, and
// fails in CI.
#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/judge_program.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

namespace fs = std::filesystem;
using testing_support::JudgeProgram;
using testing_support::RunTessaronIn;
using testing_support::TempDir;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Runs headless Chromium with `action` (a --dump-dom or --screenshot switch)
// on `url`; returns what it printed on standard output.
std::string RunChromium(const std::string& chromium, const TempDir& dir, const std::string& action,
                        const std::string& url) {
  static int profile = 0;
  const std::string profileDir = dir.Path("profile" + std::to_string(++profile));
  const std::string out = dir.Path("chromium.out");
  const std::string command =
      "timeout 90 " + Quoted(chromium) +
      " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
      " --disable-background-networking --disable-component-update --disable-sync"
      " --hide-scrollbars --allow-file-access-from-files --user-data-dir=" +
      Quoted(profileDir) + " " + action + " " + Quoted(url) + " >" + Quoted(out) + " 2>" +
      Quoted(dir.Path("chromium.err"));
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << command << "\n" << dir.Read("chromium.err");
  return dir.Read("chromium.out");
}

// The text of the one <pre> element of the dumped wrapper page, unescaped.
std::string PreText(const std::string& dom) {
  const size_t open = dom.find("<pre id=\"out\">");
  const size_t close = dom.find("</pre>");
  if (open == std::string::npos || close == std::string::npos) return {};
  std::string text = dom.substr(open + 14, close - open - 14);
  for (const auto& [escape, plain] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
    for (size_t at = 0; (at = text.find(escape, at)) != std::string::npos; at += 1) {
      text.replace(at, std::string_view(escape).size(), plain);
    }
  }
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::stringstream in(row);
  std::string cell;
  while (std::getline(in, cell, '\t')) cells.push_back(cell);
  return cells;
}

TEST(WebListTest, TheExampleBoardsPageShowsItsTitleTotalsAndTableCellsInABrowser) {
  const std::string chromium = JudgeProgram({"chromium", "chromium-browser"}, "chromium");
  if (chromium.empty()) return;
  TempDir board;
  fs::copy(fs::path(TESSARON_SOURCE_DIR) / "examples" / "board", board.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const auto run = RunTessaronIn(board.path(), {"LIST", "-p"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string page = board.Path("OUT/ALLFILES.HTML");
  ASSERT_TRUE(fs::exists(page)) << run.output;

  // The page as the browser renders it: a wrapper page (allowed to look into
  // the list's document) copies its innerText into a <pre>.
  board.Write("wrapper.html",
              "<!DOCTYPE html><html><body><pre id=\"out\"></pre>"
              "<iframe src=\"OUT/ALLFILES.HTML\" onload=\"document.getElementById('out')"
              ".textContent = this.contentDocument.body.innerText\"></iframe></body></html>");
  const std::string text = PreText(RunChromium(chromium, board, "--dump-dom",
                                               "file://" + board.Path("wrapper.html")));
  ASSERT_FALSE(text.empty()) << "the browser rendered nothing";
  EXPECT_NE(text.find("Files of the example board\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIn all: 10 files, 150 KB in 4 areas.\n"), std::string::npos) << text;

  // Name, kilobytes, date, description: one table row each, as rendered.
  const struct {
    const char* name;
    const char* kilobytes;
    const char* description;
  } rows[] = {
      {"FIDO.TXT", "2", "FidoNet & Co: a short history of the network"},
      {"PKZ204G.EXE", "6", "[3] PKZIP 2.04g archiver, runs in <512 KB of memory"},
      {"RULES.TXT", "9",
       "/t Rules of this board (Deutsch: Regeln für Benutzer, Grüße an alle Übersetzer)"},
      {"TETRIS.ZIP", "19",
       "[40] Tetris clone with colour graphics, played in a ╔═══╗ frame of ░▒▓█ blocks"},
  };
  const std::vector<std::string> lines = Lines(text);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> cells;
    for (const std::string& line : lines) {
      if (line.rfind(std::string(row.name) + "\t", 0) == 0) cells = Cells(line);
    }
    ASSERT_EQ(cells.size(), 4u) << text;
    EXPECT_EQ(cells[1], row.kilobytes);
    EXPECT_EQ(cells[2].size(), 10u) << cells[2];  // the date, as %Y-%m-%d
    EXPECT_EQ(cells[3], row.description);
  }
  // Nothing converted twice, nothing the browser could not decode.
  EXPECT_EQ(text.find("Ã"), std::string::npos) << text;
  EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << text;

  // The screenshot stays in the build folder, beside a copy of the page.
  const fs::path keep = fs::path(TESSARON_BINARY).parent_path().parent_path() / "tests" / "web_list";
  fs::create_directories(keep);
  fs::copy_file(page, keep / "ALLFILES.HTML", fs::copy_options::overwrite_existing);
  const fs::path screenshot = keep / "ALLFILES.png";
  fs::remove(screenshot);
  RunChromium(chromium, board, "--window-size=1100,1150 --screenshot=" + Quoted(screenshot.string()),
              "file://" + page);
  ASSERT_TRUE(fs::exists(screenshot));
  EXPECT_GT(fs::file_size(screenshot), 10000u);
  std::cout << "Screenshot of the example board's web list: " << screenshot.string() << "\n";
}

}  // namespace
}  // namespace tessaron
