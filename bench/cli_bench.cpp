// The console tool on a large file, as a user runs it: wall time and peak
// memory of `paslex-cli -o REPORT FILE` on 100 MB of Pascal.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "corpus.h"

namespace {

namespace fs = std::filesystem;

struct Run {
  double seconds = 0;
  double peakBytes = 0;
  int status = -1;
};

Run runProgram(const std::string& program, const std::string& source, const std::string& report) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(program.c_str(), program.c_str(), "-o", report.c_str(), source.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

void BM_PaslexCli_100MB(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / "paslex-cli-bench";
  fs::create_directories(folder);
  const std::string source = (folder / "big.pas").string();
  const std::string report = (folder / "big.txt").string();
  std::size_t size = 0;
  {
    const std::string text = GeneratedPascal(std::size_t{100} << 20);
    std::ofstream(source, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    size = text.size();
  }
  double peak = 0;
  for (auto _ : state) {
    const Run run = runProgram(PASLEX_CLI, source, report);
    if (run.status != 0) state.SkipWithError("paslex-cli failed");
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakBytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["peak_per_file"] = peak / static_cast<double>(size);
  fs::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_PaslexCli_100MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
