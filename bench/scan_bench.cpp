// Throughput of the two scans, lines and mark-up collected in memory.
#include <benchmark/benchmark.h>

#include <string>

#include "line_list.h"
#include "marks.h"
#include "corpus.h"
#include "scan_if.h"
#include "scan_pascal.h"

namespace {

constexpr std::size_t kGeneratedBytes = 32 << 20;

const std::string& generatedPascal() {
  static const std::string text = GeneratedPascal(kGeneratedBytes);
  return text;
}

const std::string& generatedC() {
  static const std::string text = GeneratedC(kGeneratedBytes);
  return text;
}

const std::string& freePascalSources() {
  static const std::string text = PascalFilesUnder("/usr/share/fpcsrc");
  return text;
}

void scanPascal(benchmark::State& state, const std::string& text) {
  if (text.empty()) {
    state.SkipWithError("no such sources on this machine");
    return;
  }
  LineList lines;
  MarkResolver marks;
  ScanPascal(text, lines, marks);  // untimed: puts the collectors' memory in place
  for (auto _ : state) {
    lines.clear();
    marks.clear();
    ScanPascal(text, lines, marks);
    benchmark::DoNotOptimize(lines.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["runs"] = static_cast<double>(marks.colors().size() + marks.bold().size());
}

void scanIf(benchmark::State& state, const std::string& text) {
  LineList lines;
  ScanIfConditions(text, lines);  // untimed: puts the collector's memory in place
  for (auto _ : state) {
    lines.clear();
    ScanIfConditions(text, lines);
    benchmark::DoNotOptimize(lines.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["lines"] = static_cast<double>(lines.size());
}

void BM_ScanPascal_Generated(benchmark::State& state) { scanPascal(state, generatedPascal()); }
void BM_ScanPascal_FreePascalSources(benchmark::State& state) { scanPascal(state, freePascalSources()); }
void BM_ScanIfConditions_Generated(benchmark::State& state) { scanIf(state, generatedC()); }

}  // namespace

BENCHMARK(BM_ScanPascal_Generated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPascal_FreePascalSources)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanIfConditions_Generated)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
