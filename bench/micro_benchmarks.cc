// Micro benchmarks of the hot paths: the work done once per file, per list
// line, per pool line or per message at full capacity.
//
//   build/bench/micro_benchmarks [--benchmark_filter=REGEX]
//
// The template expander, the pool lookup and the stored-message reader are
// measured once their modules are part of the tree (each block below is built
// only when its header exists), so this file builds at every stage.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/compare.h"
#include "config/section_record.h"
#include "files/description_parser.h"

namespace {

using tessaron::CompareText;

// Names shaped like the board's: 8.3, mixed prefixes, mixed case.
std::vector<std::string> BoardNames(size_t count) {
  static const char* const kPrefixes[] = {"ARC", "util", "GAME", "Tool", "TEXT", "node"};
  std::vector<std::string> names;
  names.reserve(count);
  uint32_t state = 12345;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    char name[16];
    std::snprintf(name, sizeof name, "%s%04X.ZIP", kPrefixes[state % 6], (state >> 8) & 0xFFFF);
    names.push_back(name);
  }
  return names;
}

// One compare of two names that differ late (the common case in a sorted
// table: neighbours share a prefix).
void BM_CompareText_Names(benchmark::State& state) {
  const std::string a = "UTIL3E80.ZIP";
  const std::string b = "util3e81.zip";
  for (auto _ : state) {
    benchmark::DoNotOptimize(CompareText(a, b));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CompareText_Names);

// A pool line against a wanted name over the name's length (the pool lookup's
// inner loop).
void BM_CompareTextPrefix_PoolLine(benchmark::State& state) {
  const std::string line = "P0012345.ZIP\tArchiver for the sysop, fast and small";
  const std::string name = "P0012346.ZIP";
  for (auto _ : state) {
    benchmark::DoNotOptimize(tessaron::CompareTextPrefix(line, name, name.size()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CompareTextPrefix_PoolLine);

// Sorting n names with the shared compare: what list ordering and the pool
// update do; the time per name should grow like log n.
void BM_SortNames(benchmark::State& state) {
  const std::vector<std::string> names = BoardNames(static_cast<size_t>(state.range(0)));
  std::vector<std::string_view> views(names.begin(), names.end());
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string_view> work = views;
    state.ResumeTiming();
    std::sort(work.begin(), work.end(), tessaron::TextLess());
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortNames)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Complexity(benchmark::oNLogN);

// A typical catalog description: flags, a counter, a SkipDesc prefix to cut,
// BadDesc entries to test.
void BM_ParseDescription(benchmark::State& state) {
  tessaron::SectionRecord section;
  section.BadDesc = {"No description", "n/a"};
  section.SkipDesc = {"New:"};
  const std::string raw =
      "  /bt [123] New: Terminal program with ZMODEM support, fast and small, for the "
      "OS/2 sysop";
  for (auto _ : state) {
    uint16_t flags = 0;
    uint64_t counter = 0;
    auto text = tessaron::ParseDescription(section, raw, &flags, &counter);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ParseDescription);

// A plain description without flags or counter (most catalog lines).
void BM_ParseDescription_Plain(benchmark::State& state) {
  tessaron::SectionRecord section;
  const std::string raw = " Archiver for the sysop";
  for (auto _ : state) {
    uint16_t flags = 0;
    uint64_t counter = 0;
    auto text = tessaron::ParseDescription(section, raw, &flags, &counter);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ParseDescription_Plain);

#if __has_include("lists/template_expander.h")
}  // namespace
#include "lists/template_expander.h"
#include "platform/clock.h"
namespace {

// One FileLine of the all-files list: name, size, date and a description
// wrapped over four lines at column 79 with a continuation prefix.
void BM_ExpandTemplate_Wrapped(benchmark::State& state) {
  const std::string tmpl = "%n           %s    %d  %w";
  tessaron::SectionRecord section;
  section.lineTemplates = {tmpl};
  tessaron::ListTotals totals;
  tessaron::FixedClock clock(1797416140);
  const tessaron::ListContext context{section, totals, clock, tessaron::ListKind::kText};
  tessaron::AreaEntry area;
  area.record.name = "AREA0001";
  area.record.downloadPath = "FILES\\A0001\\";
  area.record.catalogPath = "FILES\\A0001\\files.bbs";
  tessaron::FileEntry file;
  file.area = &area;
  file.name = "TOOL001A.EXE";
  file.size = 1234567;
  file.writeDate = tessaron::MakePackedDate(24, 12, 1995);
  file.downloadCount = 116;
  file.description =
      "FidoNet echomail source driver BBS printer English scanner printer release echomail "
      "program new editor, restore with tosser powerful network easy editor tools support "
      "with disk netmail scanner tools manual small echomail, shareware";
  for (auto _ : state) {
    std::string line = tessaron::ExpandTemplateLine(file, tmpl, context);
    benchmark::DoNotOptimize(line);
  }
}
BENCHMARK(BM_ExpandTemplate_Wrapped);
#endif

#if __has_include("files/description_pool.h")
}  // namespace
#include "files/description_pool.h"
#include "platform/real_file_system.h"
namespace {

// A pool file like the board's: sorted entry lines with note lines between.
class PoolFile {
 public:
  explicit PoolFile(unsigned entries) {
    char pattern[] = "/tmp/tessaron-pool-XXXXXX";
    const int fd = mkstemp(pattern);
    path_ = pattern;
    std::string text;
    for (unsigned i = 0; i < entries; ++i) {
      char line[128];
      std::snprintf(line, sizeof line, "P%07u.ZIP\tArchiver for the sysop, number %u\r\n\t16.12.26 2:240/500\r\n",
                    i * 7 + 3, i);
      text += line;
    }
    if (fd >= 0) {
      if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) path_.clear();
      close(fd);
    }
  }
  ~PoolFile() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// One lookup in a pool of 100,000 entries (200,000 lines) held in memory:
// the cost of each file that needs a description from the pool.
void BM_LookupPool(benchmark::State& state) {
  PoolFile pool(100000);
  tessaron::RealFileSystem files;
  tessaron::DescriptionPool descriptions(files);
  std::string found;
  unsigned i = 0;
  for (auto _ : state) {
    char name[16];
    std::snprintf(name, sizeof name, "P%07u.ZIP", (i++ % 100000) * 7 + 3);
    benchmark::DoNotOptimize(tessaron::LookupPool(descriptions, pool.path(), name, &found));
  }
}
BENCHMARK(BM_LookupPool);

// The first lookup, which reads the whole pool of 200,000 lines.
void BM_LookupPool_FirstRead(benchmark::State& state) {
  PoolFile pool(100000);
  tessaron::RealFileSystem files;
  std::string found;
  for (auto _ : state) {
    tessaron::DescriptionPool descriptions(files);
    benchmark::DoNotOptimize(tessaron::LookupPool(descriptions, pool.path(), "P0350003.ZIP", &found));
  }
  state.SetLabel("200,000 lines");
}
BENCHMARK(BM_LookupPool_FirstRead)->Unit(benchmark::kMillisecond);
#endif

#if __has_include("msgbase/stored/stored_message.h")
}  // namespace
#include "msgbase/stored/stored_message.h"
namespace {

// Decoding one request as the robot reads it: the 190-byte header, kludges
// (INTL, MSGID) and a few command lines ending in CR.
void BM_DecodeStoredMessage(benchmark::State& state) {
  std::string bytes(190, '\0');
  bytes.replace(0, 7, "User 12");
  bytes.replace(36, 8, "Tessaron");
  bytes.replace(72, 11, "Request 123");
  bytes[166] = static_cast<char>(0xE8);  // destination node 1000
  bytes[167] = 0x03;
  bytes[168] = 12;
  bytes[172] = static_cast<char>(240);
  bytes[174] = static_cast<char>(240);
  bytes += "\x01INTL 2:240/1000 2:240/12\r\x01MSGID: 2:240/12 1234abcd\rHello robot,\r\r"
           "P secret12\rD AREA0123 TOOL001A.EXE Described again by request\rThanks\r";
  bytes += '\0';
  tessaron::LibraryStartup startup;
  startup.defaultZone = 2;
  tessaron::MessageHeader header;
  std::string text;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tessaron::DecodeStoredMessage(bytes, startup, &header, &text));
  }
}
BENCHMARK(BM_DecodeStoredMessage);
#endif

#if __has_include("pool/pool_update.h")
}  // namespace
#include "pool/pool_update.h"
#include "textio/text_file.h"
namespace {

// A scratch folder with the pool merge's inputs: a pool of 200,000 lines
// (100,000 entries with notes) and a foreign list of 16,000 entries, half of
// them new names between the old ones. This was a clock assertion in the unit
// suite: the merge should cost at most about twice BM_MergePool_CopyFloor.
class MergeInputs {
 public:
  MergeInputs() {
    char pattern[] = "/tmp/tessaron-merge-XXXXXX";
    if (mkdtemp(pattern)) folder_ = pattern;
    for (unsigned i = 0; i < 100000; ++i) {
      char line[96];
      std::snprintf(line, sizeof line, "F%06u.ZIP Description of file number %u, a fine tool\r\n",
                    i * 2, i);
      pool_ += line;
      pool_ += "\t01.12.25 2:240/5\r\n";
    }
    std::string list;
    for (unsigned i = 0; i < 16000; ++i) {
      char line[96];
      std::snprintf(line, sizeof line,
                    "F%06u.ZIP  123K  01-02-26  Better description of file %u\r\n",
                    i * 12 + (i % 2), i);
      list += line;
    }
    Write("LIST.TXT", list);
    ResetPool();
    section_.name = std::make_shared<std::string>(Path("LIST.TXT"));
    section_.lineTemplates = {"^n ^s ^d ^w"};
    section_.DescPool = std::make_shared<std::string>(Path("POOL.TXT"));
    section_.DescNode = std::make_shared<std::string>("2:240/5");
  }
  ~MergeInputs() {
    for (const char* name : {"LIST.TXT", "POOL.TXT", "POOL.BAK", "COPY.TXT"}) {
      unlink(Path(name).c_str());
    }
    rmdir(folder_.c_str());
  }
  std::string Path(const char* name) const { return folder_ + "/" + name; }
  void ResetPool() const { Write("POOL.TXT", pool_); }
  const tessaron::SectionRecord& section() const { return section_; }

 private:
  void Write(const char* name, const std::string& text) const {
    FILE* file = std::fopen(Path(name).c_str(), "wb");
    if (!file) return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  std::string folder_;
  std::string pool_;
  tessaron::SectionRecord section_;
};

// One merge of the foreign list into the pool, on a fresh copy of the old pool.
void BM_MergePool(benchmark::State& state) {
  MergeInputs inputs;
  tessaron::RealFileSystem files;
  for (auto _ : state) {
    state.PauseTiming();
    inputs.ResetPool();
    sync();
    state.ResumeTiming();
    tessaron::ScanForeignList(inputs.section(), files);
  }
}
BENCHMARK(BM_MergePool)->Unit(benchmark::kMillisecond);

// Its floor: reading both inputs and writing (and flushing) a file of the new
// pool's size through the same text reader and writer.
void BM_MergePool_CopyFloor(benchmark::State& state) {
  MergeInputs inputs;
  tessaron::RealFileSystem files;
  tessaron::ScanForeignList(inputs.section(), files);
  size_t newSize = 0;
  {
    tessaron::TextReader merged = tessaron::OpenTextFile(files, inputs.Path("POOL.TXT"));
    std::string line;
    while (merged.ReadLine(2046, &line)) newSize += line.size() + 1;
  }
  inputs.ResetPool();
  for (auto _ : state) {
    std::string line;
    for (const char* name : {"LIST.TXT", "POOL.TXT"}) {
      tessaron::TextReader in = tessaron::OpenTextFile(files, inputs.Path(name));
      while (in.ReadLine(2046, &line)) {
      }
    }
    tessaron::TextWriter out = tessaron::CreateTextFile(files, inputs.Path("COPY.TXT"));
    const std::string text(78, 'x');
    for (size_t written = 0; written < newSize; written += text.size() + 2) out.Write(text + "\n");
    benchmark::DoNotOptimize(out.Sync());
    benchmark::DoNotOptimize(out.Close());
  }
}
BENCHMARK(BM_MergePool_CopyFloor)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
