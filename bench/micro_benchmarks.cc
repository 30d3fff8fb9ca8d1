// Micro benchmarks of the hot paths: the work done once per file, per list
// line, per pool line or per message at full capacity.
//
//   build/bench/micro_benchmarks [--benchmark_filter=REGEX]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "config/section_record.h"
#include "files/description_parser.h"
#include "run/compare.h"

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
    uint16_t counter = 0;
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
    uint16_t counter = 0;
    auto text = tessaron::ParseDescription(section, raw, &flags, &counter);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ParseDescription_Plain);

}  // namespace

BENCHMARK_MAIN();
