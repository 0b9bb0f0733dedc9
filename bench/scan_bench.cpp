// Throughput of the two scans alone, lines and mark-up collected in memory:
// on the real sources first, then on generated text.
#include <benchmark/benchmark.h>

#include <string>

#include "analysis.h"
#include "condition_check.h"
#include "corpus.h"
#include "figures.h"
#include "line_list.h"
#include "marks.h"
#include "scan_if.h"
#include "scan_pascal.h"

namespace {

// 32 << 20 is 33,554,432 bytes, so each language gets 32 MiB of generated text.
constexpr std::size_t kGeneratedBytes = 32 << 20;

// Each timed run clears the collectors and scans the whole text again, so only the scan is
// measured and not the growth of their memory. The counters read the last run's results.
void scanPascal(benchmark::State& state, const std::string& text) {
  // Empty text means the corpus found no sources. The benchmark is skipped before its loop is
  // entered, so it reports an error and no figures.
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
  // Bytes processed are iterations times the text's size, for example 3 runs over 100 MB count 300
  // MB. This is the source of the bytes_per_second figure that main reads.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["lines"] = static_cast<double>(lines.size());
  // Colour runs and bold runs are counted together, from the last scan's marks.
  state.counters["runs"] = static_cast<double>(marks.colors().size() + marks.bold().size());
}

void scanIf(benchmark::State& state, const std::string& text) {
  if (text.empty()) {
    state.SkipWithError("no such sources on this machine");
    return;
  }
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

// The precise C check, its findings counted.
class CountedFindings final : public FindingSink {
 public:
  // Only the number of findings is kept, so the timed cost is the scan plus one virtual call per
  // finding.
  void addFinding(const Finding&) override { ++count; }
  std::size_t count = 0;
};

void scanConditions(benchmark::State& state, const std::string& text) {
  if (text.empty()) {
    state.SkipWithError("no such sources on this machine");
    return;
  }
  LineList lines;
  CountedFindings findings;
  ScanConditions(text, lines, findings);  // untimed: puts the collector's memory in place
  for (auto _ : state) {
    lines.clear();
    // The count is reset for each run, so the findings counter reports one scan's findings rather
    // than the sum over all iterations.
    findings.count = 0;
    ScanConditions(text, lines, findings);
    benchmark::DoNotOptimize(lines.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["findings"] = static_cast<double>(findings.count);
}

// A whole text's analysis (lines, mark-up and findings kept, as the window
// takes it), on one core or on two: wall time, since the second core's work
// counts.
void analyse(benchmark::State& state, const std::string& text, const Scan& scan, bool twoCores) {
  if (text.empty()) {
    state.SkipWithError("no such sources on this machine");
    return;
  }
  AnalysisOptions options;
  // TwoCores::kNever keeps the whole analysis on one core; the two-core case leaves the default
  // options as they are.
  if (!twoCores) options.cores.from = TwoCores::kNever;
  for (auto _ : state) {
    const std::optional<Analysis> analysis = Analyse(text, scan, options);
    benchmark::DoNotOptimize(analysis->lines.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

}  // namespace

int main(int argc, char** argv) {
  // These are static so that the capture-free lambdas below can refer to them. Each text is built
  // once, before any benchmark is registered.
  static const std::string realPascal = FreePascalAnalysed();
  static const std::string realC = CAnalysed();
  static const std::string generatedPascal = GeneratedPascal(kGeneratedBytes);
  static const std::string generatedC = GeneratedC(kGeneratedBytes);
  // Every benchmark reports in milliseconds and runs three repetitions, so Figures keeps the
  // median of the three.
  const auto options = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Repetitions(3); };
  options(benchmark::RegisterBenchmark("ScanPascal/FreePascalSources", [](benchmark::State& s) { scanPascal(s, realPascal); }));
  options(benchmark::RegisterBenchmark("ScanPascal/Generated", [](benchmark::State& s) { scanPascal(s, generatedPascal); }));
  options(benchmark::RegisterBenchmark("ScanIfConditions/CLibrary", [](benchmark::State& s) { scanIf(s, realC); }));
  options(benchmark::RegisterBenchmark("ScanIfConditions/Generated", [](benchmark::State& s) { scanIf(s, generatedC); }));
  options(benchmark::RegisterBenchmark("ScanConditions/CLibrary", [](benchmark::State& s) { scanConditions(s, realC); }));
  options(benchmark::RegisterBenchmark("ScanConditions/Generated", [](benchmark::State& s) { scanConditions(s, generatedC); }));
  // The Analyse benchmarks also get three repetitions in milliseconds, on top of real time.
  const auto wall = [&](benchmark::internal::Benchmark* b) { options(b->UseRealTime()); };
  wall(benchmark::RegisterBenchmark("Analyse/FreePascalSources/OneCore",
                                    [](benchmark::State& s) { analyse(s, realPascal, kPascalScan, false); }));
  wall(benchmark::RegisterBenchmark("Analyse/FreePascalSources/TwoCores",
                                    [](benchmark::State& s) { analyse(s, realPascal, kPascalScan, true); }));
  wall(benchmark::RegisterBenchmark("Analyse/CLibrary/OneCore", [](benchmark::State& s) { analyse(s, realC, kIfScan, false); }));
  wall(benchmark::RegisterBenchmark("Analyse/CLibrary/TwoCores", [](benchmark::State& s) { analyse(s, realC, kIfScan, true); }));

  // Initialize comes after registration, so a command-line filter chooses among all the benchmarks
  // above.
  benchmark::Initialize(&argc, argv);
  Figures figures;
  // Figures prints each run as the console reporter does and keeps the figures that the lines
  // below read.
  benchmark::RunSpecifiedBenchmarks(&figures);
  benchmark::Shutdown();
  std::printf("\nMB/s (medians) and how much generated text flatters each scan:\n");
  // The bytes_per_second counter is divided by 1e6 to give MB/s. It is 0 when the benchmark was
  // skipped or filtered out.
  const double pascal = figures.value("ScanPascal/FreePascalSources", "bytes_per_second") / 1e6;
  const double c = figures.value("ScanIfConditions/CLibrary", "bytes_per_second") / 1e6;
  std::printf("%-60s %10.1f\n", "ScanPascal, Free Pascal sources, MB/s", pascal);
  std::printf("%-60s %10.1f\n", "ScanIfConditions, C library, MB/s", c);
  const double conditions = figures.value("ScanConditions/CLibrary", "bytes_per_second") / 1e6;
  std::printf("%-60s %10.1f\n", "ScanConditions (precise), C library, MB/s", conditions);
  // Generated over real: for example 500 MB/s over 250 MB/s prints 2.00. The ratio prints nothing
  // when either figure is 0.
  figures.ratio("ScanPascal, generated / real", figures.value("ScanPascal/Generated", "bytes_per_second") / 1e6, pascal);
  figures.ratio("ScanIfConditions, generated / real",
                figures.value("ScanIfConditions/Generated", "bytes_per_second") / 1e6, c);
  figures.ratio("ScanConditions, generated / real",
                figures.value("ScanConditions/Generated", "bytes_per_second") / 1e6, conditions);
  std::printf("\nA whole text's analysis, two cores over one (wall time):\n");
  // Both sides are bytes_per_second, so the units cancel and need no scaling.
  figures.ratio("Analyse, Free Pascal sources, two cores / one",
                figures.value("Analyse/FreePascalSources/TwoCores", "bytes_per_second"),
                figures.value("Analyse/FreePascalSources/OneCore", "bytes_per_second"));
  // The same comparison for the C library. A value above 1 means the second core shortened the
  // wall time.
  figures.ratio("Analyse, C library, two cores / one", figures.value("Analyse/CLibrary/TwoCores", "bytes_per_second"),
                figures.value("Analyse/CLibrary/OneCore", "bytes_per_second"));
  return 0;
}
