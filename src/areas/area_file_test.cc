/*
 * Checks ReadAreaFile, which reads the binary area file named by the section's AreaDat into an
 * AreaTable and returns the area count. Each test builds records with AreaFileRecord and patches
 * fields at byte offsets with PutText and PutWord. The fixture then writes the bytes to AREA.DAT
 * in a temporary directory, captures standard output during the read and keeps the returned count.
 * LogLines collects the log lines each test compares, at the level it is constructed with. The
 * cases cover every field, skipped message areas, record length, full-width texts, unusable first
 * records and files that cannot be opened.
 */
#include "areas/area_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/real_file_system.h"
#include "support/area_file_bytes.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

namespace tessaron {
namespace {

using testing_support::AreaFileRecord;
using testing_support::LogLines;
using testing_support::PutText;
using testing_support::PutWord;
using testing_support::TempDir;

// Wraps AreaFileRecord with a default length of 838, the record size the reader takes its fields
// from; a test passes a larger length to pad records.
std::string Record(std::string_view name, std::string_view path, uint16_t length = 838) {
  return AreaFileRecord(name, path, length);
}

class ReadAreaFileTest : public ::testing::Test {
 protected:
  // AreaDat is a shared pointer to the file name; the fixture points it into the temporary
  // directory, and a test may reset it so that there is no area file at all.
  ReadAreaFileTest() { global_.AreaDat = std::make_shared<std::string>(dir_.Path("AREA.DAT")); }

  // Writes the area file, reads it and returns the console output.
  std::string Read(const std::string& bytes) {
    // The file is rewritten before every read, so each case of a loop starts from its own bytes.
    dir_.Write("AREA.DAT", bytes);
    // Capture starts just before the call, so only the reader's console output is returned.
    testing::internal::CaptureStdout();
    count_ = ReadAreaFile(global_, table_, files_);
    return testing::internal::GetCapturedStdout();
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // Names come from the table in the order the areas were accepted, so the expected vectors
    // check the order too.
    for (const auto& entry : table_.entries) names.push_back(entry->record.name);
    return names;
  }

  std::string File() const { return *global_.AreaDat; }

  TempDir dir_;
  RealFileSystem files_;
  SectionRecord global_;
  AreaTable table_;
  size_t count_ = 0;
};

// The record is patched at the offsets of the two aux texts (478, 558), the catalog path (638),
// the info (718) and the privilege word (798). The privilege is stored as the 16-bit pattern of -2
// and must read back as the signed value -2.
TEST_F(ReadAreaFileTest, ReadsEveryFieldOfAFileArea) {
  std::string record = Record("UTILS", "D:\\FILES\\UTILS");
  PutText(record, 478, "aux one");
  PutText(record, 558, "aux two");
  PutText(record, 638, "D:\\CATS\\UTILS.BBS");
  PutText(record, 718, "Tools and utilities");
  PutWord(record, 798, static_cast<uint16_t>(-2));
  global_.DiskRedir = {"D:\\ /srv/"};
  LogLines log(5);

  EXPECT_EQ(Read(record), "Collecting areas from " + File() + "\n");
  ASSERT_EQ(count_, 1u);
  const AreaRecord& area = table_.entries[0]->record;
  EXPECT_EQ(area.name, "UTILS");
  EXPECT_EQ(area.downloadPath, "D:\\FILES\\UTILS\\");
  EXPECT_EQ(area.auxText1, "aux one");
  EXPECT_EQ(area.auxText2, "aux two");
  // DiskRedir maps the "D:\" prefix to "/srv/" in the catalog path only. The stored download path
  // keeps its drive letter and gains a final backslash, while the log shows the path as read,
  // before that backslash.
  EXPECT_EQ(area.catalogPath, "/srv/CATS\\UTILS.BBS");
  EXPECT_EQ(area.info, "Tools and utilities");
  EXPECT_EQ(area.privilege, -2);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "Collecting areas from " + File(),
                             "Filearea UTILS in D:\\FILES\\UTILS",
                             "File catalog is /srv/CATS\\UTILS.BBS",
                         }));
}

// The first NETMAIL has an empty path and ECHO a path that starts with a blank. Both are logged as
// skipped message areas with no catalog line. They also stay out of the duplicate check, since the
// later NETMAIL with a real path is still accepted under the same name.
TEST_F(ReadAreaFileTest, SkipsMessageAreasWithoutCatalogOrDuplicateCheck) {
  LogLines log(5);
  Read(Record("NETMAIL", "") + Record("ECHO", " D:\\MSG") + Record("NETMAIL", "/srv/files"));
  EXPECT_EQ(Names(), std::vector<std::string>{"NETMAIL"});
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "Collecting areas from " + File(),
                             "Msgarea NETMAIL skipped",
                             "Msgarea ECHO skipped",
                             "Filearea NETMAIL in /srv/files",
                             "File catalog is /srv/files/files.bbs",
                         }));
}

TEST_F(ReadAreaFileTest, UsesTheFirst838BytesOfLongerRecords) {
  // The tails hold text where the next record would start if the length were
  // ignored; the last record is cut short and is dropped silently.
  const std::string bytes = Record("ONE", "/one", 1200) + Record("TWO", "/two", 1200) +
                            Record("THREE", "/three", 1200) +
                            Record("CUT", "/cut", 1200).substr(0, 837);
  // Only level-1 lines are collected, and the short record dropped at the end adds none of them,
  // so no failure is logged for it.
  LogLines log(1);
  Read(bytes);
  EXPECT_EQ(Names(), (std::vector<std::string>{"ONE", "TWO", "THREE"}));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Collecting areas from " + File()});
}

// The name fills 390 bytes and each 80-byte room is filled to its end with no terminating NUL, so
// each text must stop at its room's end instead of running into the next field. auxText2 is never
// written and reads back empty.
TEST_F(ReadAreaFileTest, KeepsTextsThatFillTheirRoomsWithoutANul) {
  std::string record = Record(std::string(390, 'N'), std::string(80, 'P'));
  PutText(record, 478, std::string(80, 'A'));
  PutText(record, 638, std::string(80, 'C'));
  PutText(record, 718, std::string(80, 'I'));
  Read(record);
  ASSERT_EQ(count_, 1u);
  const AreaRecord& area = table_.entries[0]->record;
  EXPECT_EQ(area.name, std::string(390, 'N'));
  // The path holds no backslash, so the separator added to it is a slash.
  EXPECT_EQ(area.downloadPath, std::string(80, 'P') + "/");
  EXPECT_EQ(area.auxText1, std::string(80, 'A'));
  EXPECT_EQ(area.auxText2, "");
  EXPECT_EQ(area.catalogPath, std::string(80, 'C'));
  EXPECT_EQ(area.info, std::string(80, 'I'));
}

// Each case fails before any area is read: the file has no bytes, fewer than 838 bytes, or a
// length word at offset 4 of 0 or of 500, which would make records overlap. The console line is
// still printed, and the log holds only the read failure.
TEST_F(ReadAreaFileTest, RefusesFilesWithoutAUsableFirstRecord) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string zeroLength = Record("A", "/a") + Record("B", "/b");
  PutWord(zeroLength, 4, 0);
  std::string overlapping = Record("A", "/a") + Record("B", "/b");
  PutWord(overlapping, 4, 500);
  const std::vector<Case> cases = {
      {"empty file", ""},
      {"shorter than one record", Record("A", "/a").substr(0, 837)},
      {"record length 0", zeroLength},
      {"record length 500", overlapping},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogLines log(5);
    EXPECT_EQ(Read(c.bytes), "Collecting areas from " + File() + "\n");
    EXPECT_EQ(count_, 0u);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Failed to read " + File()});
  }
}

TEST_F(ReadAreaFileTest, ReportsAFileThatCannotBeOpened) {
  LogLines log(1);
  testing::internal::CaptureStdout();
  // Nothing was written to AREA.DAT, so the open fails, and the console line comes before the
  // failure.
  count_ = ReadAreaFile(global_, table_, files_);  // never written
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Collecting areas from " + File() + "\n");
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Failed to open " + File()});
}

TEST_F(ReadAreaFileTest, ReportsAFileLockedByAWriter) {
  dir_.Write("AREA.DAT", Record("A", "/a"));
  // The test holds an exclusive flock on the file during the read, and the reader reports this as
  // a failure to open, not a read error. The descriptor is closed only after the capture, so the
  // lock lasts through the whole read.
  const int fd = open(File().c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  LogLines log(1);
  testing::internal::CaptureStdout();
  count_ = ReadAreaFile(global_, table_, files_);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Collecting areas from " + File() + "\n");
  close(fd);
  EXPECT_EQ(count_, 0u);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Failed to open " + File()});
}

TEST_F(ReadAreaFileTest, DoesNothingWithoutAnAreaFile) {
  // With no AreaDat name the reader returns 0 before printing anything.
  global_.AreaDat.reset();
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadAreaFile(global_, table_, files_), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace tessaron
