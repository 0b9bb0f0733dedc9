#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Reports the runs as the console does, and keeps each benchmark's figures by
// name (the median when it was repeated), so that a benchmark can print the
// ratios and floors it promises once everything has run:
//   Figures figures;  benchmark::RunSpecifiedBenchmarks(&figures);
//   figures.floor("paslex-cli -o, MB/s", figures.value("CliPascal", "MB_per_s"), 120);
class Figures : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      auto& kept = kept_[run.run_name.function_name];
      kept["seconds"] = run.GetAdjustedRealTime() / timeUnitsPerSecond(run.time_unit);
      for (const auto& [name, counter] : run.counters) kept[name] = counter.value;
    }
  }

  // A figure of a benchmark; 0 when it did not run.
  double value(const std::string& benchmark, const std::string& name) const {
    const auto found = kept_.find(benchmark);
    if (found == kept_.end()) return 0;
    const auto figure = found->second.find(name);
    return figure == found->second.end() ? 0 : figure->second;
  }

  // Prints a figure beside the floor it must reach (or, with atMost, the
  // ceiling it must stay under); remembers a miss.
  void floor(const std::string& what, double figure, double limit, bool atMost = false) {
    const bool met = figure > 0 && (atMost ? figure <= limit : figure >= limit);
    std::printf("%-60s %10.2f   %s %.2f   %s\n", what.c_str(), figure, atMost ? "at most" : "at least", limit,
                met ? "met" : (figure > 0 ? "MISSED" : "not measured"));
    missed_ = missed_ || (figure > 0 && !met);
  }

  // A ratio, printed with what it compares.
  void ratio(const std::string& what, double numerator, double denominator) const {
    if (numerator > 0 && denominator > 0) std::printf("%-60s %10.2f\n", what.c_str(), numerator / denominator);
  }

  bool missed() const { return missed_; }

 private:
  static double timeUnitsPerSecond(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1e9;
      case benchmark::kMicrosecond: return 1e6;
      case benchmark::kMillisecond: return 1e3;
      case benchmark::kSecond: return 1;
    }
    return 1;
  }

  std::map<std::string, std::map<std::string, double>> kept_;
  bool missed_ = false;
};
