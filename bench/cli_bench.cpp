// The console tools end to end, as a user runs them: wall time and peak
// memory of `paslex-cli -o` and `ceqcheck-cli -o` on the real sources joined
// into one file, of `paslex-cli -o FOLDER` over the Free Pascal tree's files
// with one job and with two, then on generated text. Then each tool beside a
// yardstick, the two run in turn so that both meet the same machine:
// paslex-cli beside a lexer made by flex that only counts Pascal's tokens
// (pascal_tokens.l), ceqcheck-cli beside `cat FILE | cat >/dev/null`, and two
// jobs beside one and beside two one-job processes that share the tree's
// sources. Prints the figures beside their floors.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus.h"
#include "figures.h"

namespace {

namespace fs = std::filesystem;

struct Run {
  double seconds = 0;
  double peakBytes = 0;
  int status = -1;
};

// Starts the tools from a small process forked before the benchmark holds
// any memory: a child's peak memory counts what it had at its start, which
// is its parent's memory until it becomes the tool.
class Launcher {
 public:
  Launcher() {
    int toLauncher[2], fromLauncher[2];
    if (::pipe(toLauncher) != 0 || ::pipe(fromLauncher) != 0) std::abort();
    if (::fork() == 0) {
      ::close(toLauncher[1]);
      ::close(fromLauncher[0]);
      serve(toLauncher[0], fromLauncher[1]);
      ::_exit(0);
    }
    ::close(toLauncher[0]);
    ::close(fromLauncher[1]);
    in_ = fromLauncher[0];
    out_ = toLauncher[1];
  }

  // Runs a tool with its messages (a tree has sources with nothing to
  // analyse) and anything it prints left out.
  Run run(const std::vector<std::string>& args) {
    std::string command;
    for (const std::string& arg : args) command.append(arg).push_back('\0');
    const std::uint64_t length = command.size();
    writeAll(out_, &length, sizeof length);
    writeAll(out_, command.data(), command.size());
    Run result;
    readAll(in_, &result, sizeof result);
    return result;
  }

 private:
  [[noreturn]] static void serve(int in, int out) {
    while (true) {
      std::uint64_t length = 0;
      if (!readAll(in, &length, sizeof length)) ::_exit(0);
      std::string command(length, '\0');
      readAll(in, command.data(), length);
      std::vector<char*> argv;
      for (std::size_t at = 0; at < command.size(); at = command.find('\0', at) + 1) argv.push_back(&command[at]);
      argv.push_back(nullptr);
      const auto start = std::chrono::steady_clock::now();
      const pid_t pid = ::fork();
      if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
          ::dup2(null, STDOUT_FILENO);
          ::dup2(null, STDERR_FILENO);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
      }
      int status = 0;
      rusage usage{};
      ::wait4(pid, &status, 0, &usage);
      Run run;
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      run.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      writeAll(out, &run, sizeof run);
    }
  }
  static bool readAll(int fd, void* into, std::size_t size) {
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
      const ssize_t n = ::read(fd, bytes, size);
      if (n <= 0) return false;
      bytes += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  static void writeAll(int fd, const void* from, std::size_t size) {
    const auto* bytes = static_cast<const char*>(from);
    while (size > 0) {
      const ssize_t n = ::write(fd, bytes, size);
      if (n <= 0) std::abort();
      bytes += n;
      size -= static_cast<std::size_t>(n);
    }
  }
  int in_ = -1, out_ = -1;
};

Launcher* launcher = nullptr;

// Before each run: the reports of the run before are removed, and what it
// and the removal wrote goes to the disk first. A run of the tree writes
// half a gigabyte of reports; left to the system to write out while the
// next run goes, that work takes a core from it, the second one of two jobs.
void clearReports(const std::filesystem::path& folder) {
  std::filesystem::remove_all(folder / "out");
  std::filesystem::remove(folder / "report.txt");
  ::sync();
}

const fs::path& scratch() {
  static const fs::path folder = [] {
    const fs::path path = fs::temp_directory_path() / "analyzers-cli-bench";
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

// A tool with -o on a source of `bytes` bytes: seconds per run, MB/s, peak
// memory and its ratio to the source.
void console(benchmark::State& state, std::vector<std::string> args, double bytes) {
  if (bytes <= 0) {
    state.SkipWithError("no such sources on this machine");
    return;
  }
  double peak = 0;
  for (auto _ : state) {
    // Each run writes its reports afresh: replacing an older one would add the
    // file system's work of freeing it.
    clearReports(scratch());
    const Run run = launcher->run(args);
    if (run.status != 0 && run.status != 1) state.SkipWithError("the tool failed");
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakBytes);
  }
  state.counters["MB_per_s"] = benchmark::Counter(bytes / 1e6 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  state.counters["source_MB"] = bytes / 1e6;
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["peak_per_source"] = peak / bytes;
}

double sizeOf(const std::string& path) {
  std::error_code error;
  return path.empty() ? 0 : static_cast<double>(fs::file_size(path, error));
}

double sizeOfTree(const std::vector<std::string>& files) {
  double total = 0;
  for (const std::string& file : files) total += sizeOf(file);
  return total;
}

// A generated source written to a file once.
std::string generatedFile(const std::string& name, const std::string& text) {
  const std::string path = (scratch() / name).string();
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  return path;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Commands run in turn, `runs` times each, one after the other: the median
// seconds of each. A slower moment of the machine then falls on all alike.
std::vector<double> inTurn(const std::vector<std::vector<std::string>>& commands, int runs) {
  std::vector<std::vector<double>> seconds(commands.size());
  for (int run = 0; run < runs; ++run) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
      // Each command writes its reports afresh, as in console().
      clearReports(scratch());
      const Run r = launcher->run(commands[i]);
      if (r.status != 0 && r.status != 1) return std::vector<double>(commands.size(), 0.0);
      seconds[i].push_back(r.seconds);
    }
  }
  std::vector<double> medians;
  for (const std::vector<double>& each : seconds) medians.push_back(median(each));
  return medians;
}

// The tree's sources dealt out into two folders of about the same bytes,
// the larger first, each linked into one of them (copied where the tree is
// on another file system): the work of the tree cut in two halves, for two
// processes of one job each, side by side. They share nothing but the
// machine: how much faster they are than one job is as much as two jobs can
// be on this machine.
std::vector<std::string> halvesOf(const std::string& tree, const std::vector<std::string>& files) {
  const fs::path root = scratch() / "halves";
  fs::remove_all(root);
  std::vector<std::pair<double, std::string>> bySize;
  for (const std::string& file : files) bySize.emplace_back(sizeOf(file), file);
  std::sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  const fs::path halves[2] = {root / "a", root / "b"};
  double bytes[2] = {0, 0};
  for (const auto& [size, file] : bySize) {
    const int half = bytes[0] <= bytes[1] ? 0 : 1;
    bytes[half] += size;
    const fs::path to = halves[half] / fs::path(file).lexically_relative(tree);
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    fs::create_hard_link(file, to, error);
    if (error) fs::copy_file(file, to, error);
  }
  return {halves[0].string(), halves[1].string()};
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// What a command prints on its standard output.
std::string outputOf(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ::pclose(pipe);
  }
  return output;
}

// The lines of a file.
double linesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<double>(
      std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

}  // namespace

int main(int argc, char** argv) {
  Launcher tools;
  launcher = &tools;
  const std::string report = (scratch() / "report.txt").string();
  const std::string out = (scratch() / "out").string();
  const std::string pascal = FreePascalAsOneFile();
  const std::string c = CAsOneFile();
  const std::string pascalTree = FreePascalFolder();
  const std::vector<std::string> treeFiles = FilesUnder(pascalTree, {".pas", ".pp", ".dpr", ".lpr", ".inc"});
  const double treeBytes = sizeOfTree(treeFiles);
  const std::string generatedPascal = generatedFile("generated.pas", GeneratedPascal(std::size_t{100} << 20));
  const std::string generatedC = generatedFile("generated.c", GeneratedC(std::size_t{100} << 20));

  const auto add = [](const char* name, std::vector<std::string> args, double bytes) {
    benchmark::RegisterBenchmark(name, [args, bytes](benchmark::State& s) { console(s, args, bytes); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3);
  };
  add("paslex-cli -o/FreePascalSourcesAsOneFile", {PASLEX_CLI, "-o", report, pascal}, sizeOf(pascal));
  add("ceqcheck-cli -o/CLibraryAsOneFile", {CEQCHECK_CLI, "-o", report, c}, sizeOf(c));
  add("paslex-cli -j1 -o FOLDER/FreePascalTree", {PASLEX_CLI, "-j1", "-o", out, pascalTree},
      pascalTree.empty() ? 0 : treeBytes);
  add("paslex-cli -j2 -o FOLDER/FreePascalTree", {PASLEX_CLI, "-j2", "-o", out, pascalTree},
      pascalTree.empty() ? 0 : treeBytes);
  add("paslex-cli -o/Generated100MB", {PASLEX_CLI, "-o", report, generatedPascal}, sizeOf(generatedPascal));
  add("ceqcheck-cli -o/Generated100MB", {CEQCHECK_CLI, "-o", report, generatedC}, sizeOf(generatedC));

  benchmark::Initialize(&argc, argv);
  Figures figures;
  benchmark::RunSpecifiedBenchmarks(&figures);
  benchmark::Shutdown();

  std::printf("\nEnd to end, medians of three runs, beside the floors:\n");
  figures.floor("paslex-cli -o, Free Pascal sources as one file, MB/s",
                figures.value("paslex-cli -o/FreePascalSourcesAsOneFile", "MB_per_s"), 120);
  figures.floor("paslex-cli -o, its peak memory / the file",
                figures.value("paslex-cli -o/FreePascalSourcesAsOneFile", "peak_per_source"), 2, true);
  figures.floor("ceqcheck-cli -o, the C library's .c files as one file, MB/s",
                figures.value("ceqcheck-cli -o/CLibraryAsOneFile", "MB_per_s"), 500);
  const double oneJob = figures.value("paslex-cli -j1 -o FOLDER/FreePascalTree", "seconds");
  const double twoJobs = figures.value("paslex-cli -j2 -o FOLDER/FreePascalTree", "seconds");
  figures.floor("paslex-cli -o FOLDER over the tree's files, speed-up of two jobs", twoJobs > 0 ? oneJob / twoJobs : 0,
                1.8);
  figures.ratio("paslex-cli -o, generated / real MB/s",
                figures.value("paslex-cli -o/Generated100MB", "MB_per_s"),
                figures.value("paslex-cli -o/FreePascalSourcesAsOneFile", "MB_per_s"));

  constexpr int kRuns = 5;
  constexpr int kTreeRuns = 7;
  std::printf("\nBeside the yardsticks, medians of %d runs of each, each in turn:\n", kRuns);
  if (!pascal.empty()) {
    // The flex lexer counts about one token for each line of paslex's report
    // (a token whose text spans lines gives a line for each): far apart,
    // one of the two does not read the same source.
    launcher->run({PASLEX_CLI, "-o", report, pascal});
    const double tokens = std::strtod(outputOf(std::string(PASCAL_TOKENS) + " '" + pascal + "'").c_str(), nullptr);
    std::printf("%-60s %10.0f\n", "tokens the flex lexer counts in the Free Pascal sources", tokens);
    std::printf("%-60s %10.0f\n", "lines of paslex-cli's report on them", linesOf(report));
    const std::vector<double> lexers = inTurn({{PASLEX_CLI, "-o", report, pascal}, {PASCAL_TOKENS, pascal}}, kRuns);
    std::printf("%-60s %10.2f\n", "paslex-cli -o, seconds", lexers[0]);
    std::printf("%-60s %10.2f\n", "the flex lexer that counts tokens, seconds", lexers[1]);
    figures.floor("paslex-cli -o / the flex lexer, time", lexers[1] > 0 ? lexers[0] / lexers[1] : 0, 1.0, true);
  }
  if (!c.empty()) {
    const std::vector<double> cats =
        inTurn({{CEQCHECK_CLI, "-o", report, c}, {"/bin/sh", "-c", "cat " + quoted(c) + " | cat >/dev/null"}}, kRuns);
    std::printf("%-60s %10.3f\n", "ceqcheck-cli -o, seconds", cats[0]);
    std::printf("%-60s %10.3f\n", "cat FILE | cat >/dev/null, seconds", cats[1]);
    figures.floor("ceqcheck-cli -o / cat FILE | cat, time", cats[1] > 0 ? cats[0] / cats[1] : 0, 1.25, true);
  }
  if (!pascalTree.empty()) {
    const std::vector<std::string> halves = halvesOf(pascalTree, treeFiles);
    const std::string oneJobOn = quoted(PASLEX_CLI) + " -j1 -o " + quoted(out);
    // The worse of the two statuses, so that a failure of either is seen.
    const std::string sideBySide = oneJobOn + "/a " + quoted(halves[0]) + " & " + oneJobOn + "/b " +
                                   quoted(halves[1]) + "; b=$?; wait $!; a=$?; exit $((a > b ? a : b))";
    const std::vector<double> jobs = inTurn({{PASLEX_CLI, "-j1", "-o", out, pascalTree},
                                             {PASLEX_CLI, "-j2", "-o", out, pascalTree},
                                             {"/bin/sh", "-c", sideBySide}},
                                            kTreeRuns);
    std::printf("%-60s %10.2f\n", "paslex-cli -j1 -o FOLDER over the tree, seconds", jobs[0]);
    std::printf("%-60s %10.2f\n", "paslex-cli -j2 -o FOLDER over the tree, seconds", jobs[1]);
    std::printf("%-60s %10.2f\n", "two paslex-cli -j1, side by side on its halves, seconds", jobs[2]);
    figures.floor("paslex-cli -o FOLDER over the tree's files, one job / two", jobs[1] > 0 ? jobs[0] / jobs[1] : 0,
                  1.8);
    figures.ratio("one job / two one-job processes side by side (the most here)", jobs[0], jobs[2]);
    figures.ratio("two jobs / two one-job processes side by side", jobs[1], jobs[2]);
  }
  fs::remove_all(scratch());
  return 0;
}
