// Linear time on every input: the scans, and both console tools, on 10 MB
// of adversarial input beside 10 MB of ordinary source (real when the system
// has the sources, else generated). Each figure is bytes of input per second;
// at the end each adversarial figure is printed over the ordinary one of its
// language, which it should not fall a third below.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "analysed_text.h"
#include "condition_check.h"
#include "corpus.h"
#include "encoding.h"
#include "figures.h"
#include "line_list.h"
#include "marks.h"
#include "scan_if.h"
#include "scan_pascal.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSize = 10 << 20;

std::string repeat(std::string_view piece) {
  std::string text;
  text.reserve(kSize + piece.size());
  while (text.size() < kSize) text += piece;
  return text;
}

std::string orGenerated(std::string real, std::string (*generate)(std::size_t)) {
  return real.empty() ? generate(kSize) : real;
}

// Source files, as a user would have them (the console tools read these).
const std::map<std::string, std::function<std::string()>>& sources() {
  static const std::map<std::string, std::function<std::string()>> all = {
      {"ordinary_pascal", [] { return orGenerated(FreePascalPrefix(kSize), GeneratedPascal); }},
      {"ordinary_c", [] { return orGenerated(CPrefix(kSize), GeneratedC); }},
      {"all_open_parens", [] { return repeat("("); }},
      {"all_open_braces", [] { return repeat("{"); }},
      {"all_quotes", [] { return repeat("'"); }},
      {"all_double_quotes", [] { return repeat("\""); }},
      {"all_comment_openers", [] { return repeat("/*"); }},
      {"if_lines_without_equals", [] { return repeat("if (a) b();\r\n"); }},
      {"if_lines_with_assignment", [] { return repeat("if(a=b)\r\n"); }},
      {"one_10MB_line", [] { return repeat("x := y + 1; if(a=b) "); }},
      {"only_line_breaks", [] { return repeat("\r\n"); }},
      {"gbk_only", [] { return Utf8ToGb18030(repeat("中文注释")); }},
      // Hard on the precise C check: one condition that never closes, over
      // every line or in ever deeper parentheses; conditions in statement
      // expressions inside conditions, never closed; ifs that open on one
      // line and never close; a comment that goes on over every line; a raw
      // string whose end is almost found at every ")".
      {"condition_never_closed", [] { return "while (a\r\n" + repeat("    && b = c ? d = e : (f = g)\r\n"); }},
      {"condition_of_open_parentheses", [] { return "if " + repeat("((a = b ? "); }},
      {"conditions_nested_in_braces", [] { return repeat("if (a = ({ "); }},
      {"open_ifs_on_one_line", [] { return repeat("if (a = b "); }},
      {"line_comment_continued", [] { return repeat("// if (a = b) \\\r\n"); }},
      {"raw_string_near_misses", [] { return "R\"0123456789abcdef(" + repeat(")0123456789abcde "); }},
  };
  return all;
}

const std::string& source(const std::string& name) {
  static std::map<std::string, std::string> cache;
  auto [it, inserted] = cache.try_emplace(name);
  if (inserted) it->second = sources().at(name)();
  return it->second;
}

// The analysed text the scans read, as the tools build it.
const std::string& analysed(const std::string& name) {
  static std::map<std::string, std::string> cache;
  auto [it, inserted] = cache.try_emplace(name);
  if (inserted) it->second = AnalysedTextOfSource(source(name)).value_or("");
  return it->second;
}

void scanPascal(benchmark::State& state, const std::string& name) {
  const std::string& text = analysed(name);
  LineList lines;
  MarkResolver marks;
  ScanPascal(text, lines, marks);  // untimed: the collectors' memory in place
  for (auto _ : state) {
    lines.clear();
    marks.clear();
    ScanPascal(text, lines, marks);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["lines"] = static_cast<double>(lines.size());
}

void scanIf(benchmark::State& state, const std::string& name) {
  const std::string& text = analysed(name);
  LineList lines;
  ScanIfConditions(text, lines);
  for (auto _ : state) {
    lines.clear();
    ScanIfConditions(text, lines);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["lines"] = static_cast<double>(lines.size());
}

// The precise C check, its findings counted.
class CountedFindings final : public FindingSink {
 public:
  void addFinding(const Finding&) override { ++count; }
  std::size_t count = 0;
};

void scanConditions(benchmark::State& state, const std::string& name) {
  const std::string& text = analysed(name);
  LineList lines;
  CountedFindings findings;
  ScanConditions(text, lines, findings);
  for (auto _ : state) {
    lines.clear();
    findings.count = 0;
    ScanConditions(text, lines, findings);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["findings"] = static_cast<double>(findings.count);
}

void console(benchmark::State& state, const char* program, const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / "adversarial-bench";
  fs::create_directories(folder);
  const std::string file = (folder / (name + ".src")).string();
  const std::string report = (folder / "report.txt").string();
  const std::string& bytes = source(name);
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(program, program, "-o", report.c_str(), file.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) state.SkipWithError("the console tool failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  fs::remove_all(folder);
}

// Registers a benchmark whose figure is the median of five runs: the
// machine's speed wanders.
benchmark::internal::Benchmark* median(const std::string& name, std::function<void(benchmark::State&)> run) {
  return benchmark::RegisterBenchmark(name.c_str(), std::move(run))
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}

const char* const kInputs[] = {"ordinary_pascal",
                               "ordinary_c",
                               "all_open_parens",
                               "all_open_braces",
                               "all_quotes",
                               "all_double_quotes",
                               "all_comment_openers",
                               "if_lines_without_equals",
                               "if_lines_with_assignment",
                               "one_10MB_line",
                               "only_line_breaks",
                               "gbk_only",
                               "condition_never_closed",
                               "condition_of_open_parentheses",
                               "conditions_nested_in_braces",
                               "open_ifs_on_one_line",
                               "line_comment_continued",
                               "raw_string_near_misses"};

// The scans and tools, each with the ordinary source of its own language.
const struct {
  const char* runner;
  const char* ordinary;
} kRunners[] = {{"ScanPascal", "ordinary_pascal"},
                {"paslex-cli", "ordinary_pascal"},
                {"ScanIfConditions", "ordinary_c"},
                {"ceqcheck-cli", "ordinary_c"},
                {"ScanConditions", "ordinary_c"}};

void registerAll() {
  // Every input through both scans and both tools.
  for (const char* name : kInputs) {
    const std::string input = name;
    median("ScanPascal/" + input, [input](benchmark::State& s) { scanPascal(s, input); });
    median("ScanIfConditions/" + input, [input](benchmark::State& s) { scanIf(s, input); });
    median("ScanConditions/" + input, [input](benchmark::State& s) { scanConditions(s, input); });
    median("paslex-cli/" + input, [input](benchmark::State& s) { console(s, PASLEX_CLI, input); })
        ->UseManualTime()
        ->Iterations(1);
    median("ceqcheck-cli/" + input, [input](benchmark::State& s) { console(s, CEQCHECK_CLI, input); })
        ->UseManualTime()
        ->Iterations(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  Figures figures;
  benchmark::RunSpecifiedBenchmarks(&figures);
  benchmark::Shutdown();

  std::printf("\nEach input's speed over that of the ordinary source of its language:\n");
  for (const auto& [runner, ordinary] : kRunners) {
    const double base = figures.value(std::string(runner) + "/" + ordinary, "bytes_per_second");
    for (const char* input : kInputs) {
      if (std::string_view(input).rfind("ordinary", 0) == 0) continue;
      const double speed = figures.value(std::string(runner) + "/" + input, "bytes_per_second");
      figures.floor(std::string(runner) + ", " + input, base > 0 ? speed / base : 0, 1.0 / 3);
    }
  }
  return 0;
}
