#include "console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analysis.h"
#include "diagnostics.h"
#include "encoding.h"
#include "files.h"
#include "html_page.h"
#include "json_report.h"
#include "marks.h"
#include "options.h"
#include "report.h"
#include "source_places.h"
#include "source_reader.h"
#include "sources.h"

namespace {

namespace fs = std::filesystem;

// Sources above this size are refused before they are read.
constexpr std::uint64_t kMaxSourceBytes = std::uint64_t{2} << 30;

constexpr int kAnalysed = 0;
constexpr int kNothingToAnalyse = 1;  // also: something found, with --diagnostics
constexpr int kFailed = 2;

// "请输入源代码": there is no source to analyse.
constexpr std::string_view kNoSource = "\xE8\xAF\xB7\xE8\xBE\x93\xE5\x85\xA5\xE6\xBA\x90\xE4\xBB\xA3\xE7\xA0\x81";

// Bytes gathered in memory, for a report written out later.
class StringOutput final : public ByteOutput {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// What became of one source.
struct Outcome {
  int status = kAnalysed;
  std::string messages;  // lines for standard error, each with its end
  std::string output;    // for standard output, in the order of the sources
};

// What standard error says of a failure with a file; `quoted` names it
// ("'a.pas'", "standard input").
std::string messageOf(Failure failure, const std::string& quoted, const std::string& cause) {
  switch (failure) {
    case Failure::None: break;
    case Failure::CannotOpen: return "cannot open " + quoted + ": " + cause;
    case Failure::CannotRead: return "cannot read " + quoted + ": " + cause;
    case Failure::NotText: return quoted + " is not a text file: it holds NUL bytes";
    case Failure::CannotCreate: return "cannot create " + quoted + ": " + cause;
    case Failure::CannotWrite: return "cannot write " + quoted + ": " + cause;
  }
  return {};
}

// What went wrong when a report file at `path` did not take its place.
std::string commitError(const SafeFile& file, const std::string& path) {
  return messageOf(file.failure(), "'" + path + "'", file.cause());
}

// Analyses sources one at a time, with buffers kept from one to the next.
class Analyst {
 public:
  Analyst(const AnalyzerProfile& profile, const Options& options, bool several)
      : profile_(profile), options_(options), several_(several) {}

  // Writes one source's report to out, whose bytes are dropped when it fails.
  // Returns the status and what standard error should say.
  Outcome analyse(const Source& source, ByteOutput& out) {
    Outcome outcome;
    const std::string quoted = source.path == "-" ? "standard input" : "'" + source.name + "'";
    if (const Failure failure = reader_.open(source.path, kMaxSourceBytes); failure != Failure::None)
      return fail(messageOf(failure, quoted, reader_.cause()));
    const Scan& scan = profile_.scan;
    NoLines noLines;
    NoMarks noMarks;
    NoFindings noFindings;
    AnalysisEnd end;
    std::size_t findings = 0;
    switch (options_.form) {
      case OutputForm::Report:
      case OutputForm::Utf8Report: {
        ReportWriter writer(out, options_.form == OutputForm::Report ? ReportForm::Gb18030 : ReportForm::Utf8);
        end = Analyse(reader_, scan, {writer, noMarks, noFindings});
        break;
      }
      case OutputForm::Json: {
        PlaceFinder places;
        MarkResolver marks;
        JsonReport json(out, several_ ? source.name : std::string(), places);
        end = Analyse(reader_, scan, {json, marks, noFindings}, &places);
        json.finish(marks);
        break;
      }
      case OutputForm::Diagnostics: {
        PlaceFinder places;
        DiagnosticsWriter diagnostics(out, source.path == "-" ? "<stdin>" : source.name, profile_.id, places);
        end = Analyse(reader_, scan, {noLines, noMarks, diagnostics}, &places);
        findings = diagnostics.findings();
        break;
      }
      case OutputForm::Html: {
        // A page is made of the whole text and everything the scan said.
        const std::string text = reader_.readRest();
        const std::optional<Analysis> analysis = Analyse(text, scan, {.places = true});
        end.onlyLineBreaks = HoldsOnlyLineBreaks(text);
        if (!end.onlyLineBreaks) {
          const std::string title = source.path == "-" ? "<stdin>" : fs::path(source.path).filename().string();
          WriteHtmlPage({title, text, *analysis, scan.linesAreFindings}, out);
        }
        break;
      }
    }
    if (reader_.failure() != Failure::None) return fail(messageOf(reader_.failure(), quoted, reader_.cause()));
    if (end.onlyLineBreaks) {
      if (options_.form == OutputForm::Diagnostics) return outcome;
      outcome.status = kNothingToAnalyse;
      outcome.messages = (several_ ? source.name + ": " : std::string()) + std::string(kNoSource) + "\n";
      return outcome;
    }
    if (findings > 0) outcome.status = kNothingToAnalyse;
    return outcome;
  }

  Outcome fail(const std::string& message) const {
    return {kFailed, std::string(profile_.consoleName) + ": " + message + "\n", {}};
  }

 private:
  const AnalyzerProfile& profile_;
  const Options& options_;
  bool several_;
  SourceReader reader_;
};

// The extension a report written to a folder takes.
std::string_view reportExtension(OutputForm form) { return form == OutputForm::Html ? ".html" : ".txt"; }

// True when the reports of several sources go on one after the other in one
// output, each naming its source.
bool streams(OutputForm form) { return form == OutputForm::Json || form == OutputForm::Diagnostics; }

// True when what a source's analysis wrote is kept: it was analysed, or, with
// --diagnostics, something was found.
bool keeps(OutputForm form, const Outcome& outcome) {
  return outcome.status == kAnalysed || (outcome.status == kNothingToAnalyse && form == OutputForm::Diagnostics);
}

class Console {
 public:
  Console(const AnalyzerProfile& profile, const Options& options) : profile_(profile), options_(options) {}

  int run() {
    list_ = ListSources(options_.sources, profile_.sourceExtensions);
    for (const std::string& error : list_.errors) failWith(error);
    for (const std::string& folder : list_.empty) {
      note({options_.form == OutputForm::Diagnostics ? kAnalysed : kNothingToAnalyse,
            std::string(profile_.consoleName) + ": '" + folder + "' holds no source (" +
                std::string(profile_.sourceExtensions) + ")\n",
            {}});
    }
    if (options_.form == OutputForm::Html && list_.several && !options_.output)
      return usage("several pages need a folder to go to: name it with -o");
    toFolder_ = list_.several && options_.output && !streams(options_.form);
    if (toFolder_) {
      std::error_code error;
      fs::create_directories(*options_.output, error);
      if (!fs::is_directory(*options_.output)) {
        failWith("cannot create '" + *options_.output + "': " + (error ? error.message() : "Not a folder"));
        return status_;
      }
    } else if (options_.output) {
      // One report file: never the source itself.
      for (const Source& source : list_.sources)
        if (source.path != "-" && SameFile(source.path, *options_.output))
          return failWith("'" + *options_.output + "' is the source '" + source.name + "': the report would replace it");
    }
    if (list_.sources.empty()) return status_;
    if (options_.output && !toFolder_) return runToFile();
    return list_.several ? runInOrder() : runToStandardOutput();
  }

 private:
  // One source's report as it is made, to standard output.
  int runToStandardOutput() {
    Analyst analyst(profile_, options_, false);
    const Outcome outcome = analyst.analyse(list_.sources.front(), stdout_);
    note(outcome);
    if (!keeps(options_.form, outcome)) stdout_.discard();
    if (!stdout_.flush()) failWith("cannot write standard output: " + std::string(std::strerror(stdout_.error())));
    return status_;
  }

  // Every report into one file, replaced only once it is complete.
  int runToFile() {
    SafeFile file(*options_.output);
    Analyst analyst(profile_, options_, list_.several);
    if (file.isOpen()) {
      if (!list_.several) {
        const Outcome outcome = analyst.analyse(list_.sources.front(), file);
        note(outcome);
        if (!keeps(options_.form, outcome)) return status_;
      } else {
        for (const Source& source : list_.sources) {
          StringOutput out;
          const Outcome outcome = analyst.analyse(source, out);
          note(outcome);
          if (keeps(options_.form, outcome)) file.write(out.bytes());
        }
      }
    }
    if (!file.commit()) failWith(commitError(file, *options_.output));
    return status_;
  }

  // Each source's report to standard output or to its own file in the
  // folder, the sources shared out over the cores; what they say is told in
  // the order of the sources.
  int runInOrder() {
    const std::size_t count = list_.sources.size();
    const unsigned jobs = options_.jobs != 0 ? options_.jobs : std::max(1u, std::thread::hardware_concurrency());
    const std::size_t workers = std::min<std::size_t>(jobs, count);
    outcomes_.assign(count, std::nullopt);
    if (toFolder_) takeReportNames();
    if (workers == 1) {
      Analyst analyst(profile_, options_, list_.several);
      fs::path lastFolder;
      for (std::size_t i = 0; i < count; ++i) {
        outcomes_[i] = work(analyst, i, lastFolder);
        if (!emit(i)) break;
      }
      return status_;
    }
    // Outcomes wait for their turn, but only a few when their output is held.
    const std::size_t waiting = toFolder_ ? count : 2 * workers;
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < workers; ++w)
      threads.emplace_back([this, waiting, count] {
        Analyst analyst(profile_, options_, list_.several);
        fs::path lastFolder;
        while (true) {
          const std::size_t i = next_.fetch_add(1);
          if (i >= count || stop_) return;
          Outcome outcome = work(analyst, i, lastFolder);
          std::unique_lock lock(mutex_);
          // Keep a bounded number of outcomes waiting to be told.
          room_.wait(lock, [&] { return i < emitted_ + waiting || stop_; });
          outcomes_[i] = std::move(outcome);
          ready_.notify_all();
        }
      });
    for (std::size_t i = 0; i < count; ++i) {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return outcomes_[i].has_value(); });
      lock.unlock();
      const bool going = emit(i);
      lock.lock();
      ++emitted_;
      if (!going) {
        stop_ = true;
      }
      room_.notify_all();
      if (!going) break;
    }
    for (std::thread& thread : threads) thread.join();
    return status_;
  }

  // Analyses source i: into its file in the folder, or into memory.
  Outcome work(Analyst& analyst, std::size_t i, fs::path& lastFolder) {
    const Source& source = list_.sources[i];
    if (!toFolder_) {
      StringOutput out;
      Outcome outcome = analyst.analyse(source, out);
      if (keeps(options_.form, outcome)) {
        if (!streams(options_.form)) outcome.output = header(source.name);
        outcome.output += out.bytes();
      }
      return outcome;
    }
    if (!reportNames_[i]) return analyst.fail("'" + source.name + "': its report would replace " + reportClash_[i]);
    const std::string& target = *reportNames_[i];
    // No report replaces a source.
    if (const std::optional<FileIdentity> existing = IdentityOf(target))
      if (const auto replaced = sourceFiles_.find(*existing); replaced != sourceFiles_.end())
        return analyst.fail("'" + source.name + "': its report would replace the source '" +
                            list_.sources[replaced->second].name + "'");
    // Sources come folder by folder: each folder is made once.
    const fs::path folder = fs::path(target).parent_path();
    if (folder != lastFolder) {
      std::error_code error;
      fs::create_directories(folder, error);
      lastFolder = folder;
    }
    // Many reports: each takes its place whole, without waiting for the disk
    // to hold it first, as a compiler writes its many outputs.
    SafeFile file(target, SafeFile::Sync::No);
    if (!file.isOpen()) return analyst.fail(commitError(file, target));
    Outcome outcome = analyst.analyse(source, file);
    if (outcome.status != kAnalysed) return outcome;  // the file is not put in place
    if (!file.commit()) return analyst.fail(commitError(file, target));
    return outcome;
  }

  // Where each source's report goes in the folder: two reports never land on
  // one path. The files of the sources are learnt, for work() to see that no
  // report replaces one.
  void takeReportNames() {
    std::set<std::string> taken;
    reportNames_.assign(list_.sources.size(), std::nullopt);
    reportClash_.assign(list_.sources.size(), {});
    for (std::size_t i = 0; i < list_.sources.size(); ++i)
      if (list_.sources[i].path != "-")
        if (const std::optional<FileIdentity> identity = IdentityOf(list_.sources[i].path))
          sourceFiles_.try_emplace(*identity, i);
    const fs::path folder(*options_.output);
    for (std::size_t i = 0; i < list_.sources.size(); ++i) {
      const Source& source = list_.sources[i];
      const std::string target =
          (folder / fs::path(source.reportName + std::string(reportExtension(options_.form)))).lexically_normal().string();
      if (!taken.insert(target).second) {
        reportClash_[i] = "the report of an earlier source, '" + target + "'";
        continue;
      }
      reportNames_[i] = target;
    }
  }

  // Tells what source i came to; false when standard output fails.
  bool emit(std::size_t i) {
    Outcome outcome = std::move(*outcomes_[i]);
    outcomes_[i].reset();
    if (!outcome.output.empty()) {
      stdout_.write(outcome.output);
      if (!stdout_.flush()) {
        failWith("cannot write standard output: " + std::string(std::strerror(stdout_.error())));
        return false;
      }
    }
    note(outcome);
    return true;
  }

  std::string header(const std::string& name) const {
    const std::string line = "==> " + name + " <==";
    return options_.form == OutputForm::Utf8Report ? line + "\n" : Utf8ToGb18030(line) + "\r\n";
  }

  void note(const Outcome& outcome) {
    std::fputs(outcome.messages.c_str(), stderr);
    status_ = std::max(status_, outcome.status);
  }

  int failWith(const std::string& message) {
    note({kFailed, std::string(profile_.consoleName) + ": " + message + "\n", {}});
    return status_;
  }

  int usage(const std::string& message) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", profile_.consoleName.data(),
                 message.c_str(), profile_.consoleName.data());
    return kFailed;
  }

  const AnalyzerProfile& profile_;
  const Options& options_;
  SourceList list_;
  bool toFolder_ = false;
  std::vector<std::optional<std::string>> reportNames_;
  std::vector<std::string> reportClash_;
  std::map<FileIdentity, std::size_t> sourceFiles_;  // each source's file, and the first source it is
  int status_ = kAnalysed;
  DescriptorOutput stdout_{STDOUT_FILENO};

  // Shared with the workers.
  std::vector<std::optional<Outcome>> outcomes_;
  std::atomic<std::size_t> next_ = 0;
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::size_t emitted_ = 0;
  std::atomic<bool> stop_ = false;  // standard output failed: no more work
};

}  // namespace

int RunConsole(const AnalyzerProfile& profile, int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is a write error, not a crash
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a write error too
  const std::variant<Options, int> options = ParseOptions(profile, argc, argv);
  if (const int* status = std::get_if<int>(&options)) return *status;
  return Console(profile, std::get<Options>(options)).run();
}
