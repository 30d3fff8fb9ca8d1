// A power cut at any moment loses nothing and does nothing twice. Each job
// (POOL, SCAN -p with D and M over every message-base format, LIST) runs once
// through a file system that records every change; then, for each kill point
// of the kill table (after each changing call), the board as a power cut
// there leaves it (power_cut_file_system.h: only what was flushed, in the
// worst case, and a random part of the rest in two mixed cases) is written
// out, the next run goes over it, and the board must be what one
// uninterrupted run leaves: for SCAN exactly (apart from the MSGID serials
// and dates of the replies), so no request, reply, catalog line, backup or
// moved file is lost or doubled; for POOL and LIST as one run or two leave it
// (a list is written again by the next run). The messages of a folder of
// stored messages are compared as a set: a reply whose name a power cut took
// is written again under the next free number. No temporary file may remain.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/command_processor.h"
#include "platform/real_file_system.h"
#include "run/driver.h"
#include "support/board_snapshot.h"
#include "support/crash_board.h"
#include "support/flushless_file_system.h"
#include "support/power_cut_file_system.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::BoardImage;
using testing_support::CutPolicy;
using testing_support::NetmailFormat;
using testing_support::NetmailFormats;
using testing_support::PowerCutLog;
using testing_support::PowerCutRecorder;
using testing_support::Snapshot;
using testing_support::TakeSnapshot;
using testing_support::TempDir;

// Runs the driver in a child in `folder`; with `logPath`, through a recorder
// whose log is saved there. Returns the child's exit code.
int RunChild(const std::string& folder, const std::vector<std::string>& args,
             const std::string& logPath = {}) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (chdir(folder.c_str()) != 0) _exit(126);
    RealFileSystem real;
    // The power cut is worked out from the record, not from the disk.
    testing_support::FlushlessFileSystem quick(real);
    PowerCutRecorder recorder(quick);
    SystemClock clock;
    SystemCommandProcessor commands;
    const Platform platform{logPath.empty() ? static_cast<FileSystem&>(quick) : recorder, clock,
                            commands};
    std::vector<const char*> argv{"tessaron"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    const int code = RunTessaron(static_cast<int>(argv.size()), argv.data(), platform);
    if (!logPath.empty()) recorder.log().Save(logPath);
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The snapshot with the stored messages of each folder taken out of their
// numbered names and sorted, so that two boards holding the same messages
// under other numbers compare equal.
Snapshot Unnumbered(Snapshot snapshot) {
  std::map<std::string, std::vector<std::string>> folders;
  for (auto it = snapshot.begin(); it != snapshot.end();) {
    if (!testing_support::IsStoredMessage(it->first)) {
      ++it;
      continue;
    }
    folders[it->first.substr(0, it->first.rfind('/'))].push_back(it->second);
    it = snapshot.erase(it);
  }
  for (auto& [folder, messages] : folders) {
    std::sort(messages.begin(), messages.end());
    for (size_t i = 0; i < messages.size(); ++i) {
      snapshot[folder + "/message " + std::to_string(i + 1)] = messages[i];
    }
  }
  return snapshot;
}

struct Cut {
  const char* what;
  CutPolicy policy;
  uint32_t seed;
};

class PowerCutTable : public ::testing::TestWithParam<size_t> {};

TEST_P(PowerCutTable, AtEveryKillPointNothingIsLostOrDoneTwice) {
  const testing_support::TableJob& job = testing_support::TableJobs()[GetParam()];
  const Cut cuts[] = {
      {"worst case", CutPolicy::kWorst, 0},
      {"mixed case 1", CutPolicy::kMixed, 1},
      {"mixed case 2", CutPolicy::kMixed, 2},
  };
  TempDir scratch;
  const std::string logPath = scratch.Path("run.log");
  TempDir board;
  testing_support::WriteCrashBoard(board, *job.format);
  const BoardImage image = BoardImage::Take(board.path());
  ASSERT_EQ(RunChild(board.path(), job.args, logPath), 0) << job.name;
  const PowerCutLog log = PowerCutLog::Load(logPath);
  const Snapshot complete = Unnumbered(TakeSnapshot(board.path()));
  ASSERT_EQ(RunChild(board.path(), job.args), 0) << job.name;
  const Snapshot twice = Unnumbered(TakeSnapshot(board.path()));

  unsigned states = 0;
  for (unsigned step = 0; step <= log.steps; ++step) {
    for (unsigned c = 0; c < std::size(cuts); ++c) {
      const Cut& cut = cuts[c];
      if (!testing_support::TakesPoint(step, c + static_cast<unsigned>(GetParam()))) continue;
      const std::string what = std::string(job.name) + ", power cut after step " +
                               std::to_string(step) + " of " + std::to_string(log.steps) + ", " +
                               cut.what;
      TempDir after;
      MaterializeCut(image, log, step, cut.policy, cut.seed + step * 7919, after.path());
      ++states;
      ASSERT_EQ(RunChild(after.path(), job.args), 0) << what;
      const Snapshot now = Unnumbered(TakeSnapshot(after.path()));
      for (const auto& [name, bytes] : complete) {
        if (!job.exactlyOnce && name.ends_with(".BAK")) continue;
        const auto found = now.find(name);
        const bool same = found != now.end() &&
                          (found->second == bytes ||
                           (!job.exactlyOnce && found->second == twice.at(name)));
        EXPECT_TRUE(same) << what << ": " << name << " holds\n"
                          << (found == now.end() ? "(nothing)" : found->second)
                          << "\ninstead of\n" << bytes;
      }
      if (job.exactlyOnce) {
        for (const auto& [name, bytes] : now) {
          EXPECT_TRUE(complete.count(name)) << what << ": " << name << " is new";
        }
      }
      const std::vector<std::string> leftovers = testing_support::TemporaryLeftovers(after.path());
      EXPECT_TRUE(leftovers.empty()) << what << ": leftover " << leftovers.front();
    }
  }
  std::printf("[ power-cut table ] %s: %u cut points (after 0 to %u changing calls), %u states\n",
              job.name, log.steps + 1, log.steps, states);
}

INSTANTIATE_TEST_SUITE_P(Jobs, PowerCutTable,
                         ::testing::Range(size_t{0}, testing_support::TableJobs().size()),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                           return testing_support::TableJobs()[param.param].name;
                         });

}  // namespace
}  // namespace tessaron
