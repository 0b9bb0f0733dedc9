#include "console.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "analysis.h"
#include "diagnostics.h"
#include "encoding.h"
#include "files.h"
#include "html_page.h"
#include "json_report.h"
#include "messages.h"
#include "options.h"
#include "report.h"
#include "sarif.h"
#include "source_places.h"
#include "source_reader.h"
#include "sources.h"

#ifndef ANALYZERS_VERSION
#define ANALYZERS_VERSION "unknown"
#endif

namespace {

namespace fs = std::filesystem;

// Sources above this size are refused: a file before it is read, standard
// input as soon as it passes it.
constexpr std::uint64_t kMaxSourceBytes = std::uint64_t{2} << 30;

constexpr int kAnalysed = 0;
constexpr int kNothingToAnalyse = 1;  // also: something found, with --diagnostics and --sarif
constexpr int kFailed = 2;

// In a folder of reports, a report is made in memory until it is done or
// holds this many bytes; from there it goes to its file in pieces this large.
constexpr std::size_t kHeldReport = std::size_t{1} << 20;

// A batch shows how far it has come once it has taken this long.
constexpr auto kQuietBatch = std::chrono::seconds(1);

// Bytes gathered in memory, for a report written out later.
class StringOutput final : public ByteOutput {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  bool holdsBack() const override { return true; }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// Writes to an output and asks the analysis to stop once writing there has
// failed: nobody reads on (a closed pipe), or nothing can be written.
class StoppingOutput final : public ByteOutput {
 public:
  StoppingOutput(DescriptorOutput& output, std::stop_source& stop) : output_(output), stop_(stop) {}
  void write(std::string_view bytes) override {
    output_.write(bytes);
    if (output_.error() != 0) stop_.request_stop();
  }

 private:
  DescriptorOutput& output_;
  std::stop_source& stop_;
};

// A report for a file of its own, made in memory until it holds kHeldReport
// bytes, so that nothing is made for a source that gives none (an empty
// source, one that cannot be read). From there its file is made and the
// report goes there as it is made, the memory it held used again for the
// rest: on a machine where fresh memory costs more than what is written into
// it, a worker's memory stays about a megabyte, whatever the reports' size.
class HeldReport final : public ByteOutput {
 public:
  // `open` makes the report's file, once it is needed: nullptr when it cannot.
  HeldReport(std::string& held, std::function<SafeFile*()> open) : held_(held), open_(std::move(open)) {
    held_.clear();
  }
  void write(std::string_view bytes) override {
    if (failed_) return;
    held_.append(bytes);
    if (held_.size() >= kHeldReport) passOn();
  }
  bool holdsBack() const override { return true; }

  // What is held goes to the file, made now when it was not yet; false when
  // it could not be made, now or before.
  bool passOn() {
    if (failed_) return false;
    if (file_ == nullptr) file_ = open_();
    if (file_ == nullptr) {
      failed_ = true;
      return false;
    }
    file_->write(held_);
    held_.clear();
    return true;
  }

 private:
  std::string& held_;
  std::function<SafeFile*()> open_;
  SafeFile* file_ = nullptr;
  bool failed_ = false;
};

// What became of one source.
struct Outcome {
  int status = kAnalysed;
  bool empty = false;    // the source held nothing but line breaks
  std::string messages;  // lines for standard error, each with its end
  bool keep = true;      // what the analysis wrote goes out
  std::string extra;     // and then this
  std::string sarif;     // its SARIF results
};

bool streams(OutputForm form) {
  return form == OutputForm::Json || form == OutputForm::Diagnostics || form == OutputForm::Sarif;
}

bool findsOnly(OutputForm form) { return form == OutputForm::Diagnostics || form == OutputForm::Sarif; }

std::string_view reportExtension(OutputForm form) { return form == OutputForm::Html ? ".html" : ".txt"; }

// True when standard output is a terminal that takes UTF-8.
bool utf8Terminal() {
  const char* codeset = ::nl_langinfo(CODESET);
  return ::isatty(STDOUT_FILENO) == 1 && codeset != nullptr && std::string_view(codeset) == "UTF-8";
}

// Analyses sources one at a time, with buffers kept from one to the next.
class Analyst {
 public:
  Analyst(const AnalyzerProfile& profile, const Options& options, bool several, const SarifTool& sarif,
          const DiagnosticColors* colors)
      : profile_(profile),
        options_(options),
        scan_(profile.scanFor(options.precise)),
        several_(several),
        sarif_(sarif),
        colors_(colors) {}

  // Writes one source's report to out; stops early when `stop` is asked.
  // When out holds back what it is given, so that nobody sees a report that
  // a failure late in the source drops, the source's bytes are read once,
  // their format told as they are read.
  Outcome analyse(const Source& source, ByteOutput& out, const std::stop_token& stop = {}) {
    const bool once = out.holdsBack() && (options_.form == OutputForm::Report ||
                                          options_.form == OutputForm::Utf8Report ||
                                          options_.form == OutputForm::Json);
    const SourceReader::Telling telling = once ? SourceReader::Telling::AsRead : SourceReader::Telling::Before;
    Outcome outcome;
    const std::string quoted = source.path == "-" ? Tr("standard input") : Quoted(source.name);
    if (const Failure failure = reader_.open(source.path, kMaxSourceBytes, telling); failure != Failure::None)
      return fail(MessageOf(failure, quoted, reader_.cause()));
    const std::string shownName = source.path == "-" ? "<stdin>" : source.name;
    NoLines noLines;
    NoMarks noMarks;
    NoFindings noFindings;
    AnalysisEnd end;
    std::size_t findings = 0;
    switch (options_.form) {
      case OutputForm::Report:
      case OutputForm::Utf8Report: {
        ReportWriter writer(out, options_.form == OutputForm::Report ? ReportForm::Gb18030 : ReportForm::Utf8);
        end = Analyse(reader_, scan_, {writer, noMarks, noFindings}, nullptr, stop);
        break;
      }
      case OutputForm::Json: {
        PlaceFinder places;
        MarkResolver marks;
        JsonReport json(out, several_ ? source.name : std::string(), places, !scan_.linesAreFindings);
        end = Analyse(reader_, scan_, {json, marks, json}, &places, stop);
        if (end.onlyLineBreaks && several_) {
          // Nothing to analyse among other sources: an object without lines.
          outcome.keep = false;
          StringOutput empty;
          JsonReport nothing(empty, source.name, places, !scan_.linesAreFindings);
          nothing.finish({});
          outcome.extra = std::move(empty.bytes());
        } else {
          json.finish(marks);
        }
        break;
      }
      case OutputForm::Diagnostics: {
        PlaceFinder places;
        DiagnosticsWriter diagnostics(
            out, shownName, profile_.id, places,
            {options_.columns == ColumnUnit::Display ? ColumnCount::Display : ColumnCount::Bytes, reader_.encoding(),
             colors_});
        end = Analyse(reader_, scan_, {noLines, noMarks, diagnostics}, &places, stop);
        findings = diagnostics.findings();
        break;
      }
      case OutputForm::Sarif: {
        PlaceFinder places;
        SarifResults results(shownName, places, sarif_);
        end = Analyse(reader_, scan_, {noLines, noMarks, results}, &places, stop);
        findings = results.empty() ? 0 : 1;
        // Character offsets count from the start of the file, line breaks as
        // the file holds them: the bytes are read again for them.
        std::vector<std::size_t> starts;
        if (!results.empty()) {
          LineCharacters characters(reader_.encoding(), results.lines());
          if (reader_.readBytesAgain([&](std::string_view slice) { characters.feed(slice); }))
            starts = characters.starts();
        }
        outcome.sarif = results.results(starts);
        break;
      }
      case OutputForm::Html: {
        // A page is made of the whole text and everything the scan said.
        const std::string text = reader_.readRest();
        end.onlyLineBreaks = HoldsOnlyLineBreaks(text);
        if (end.onlyLineBreaks) break;
        const std::optional<Analysis> analysis = Analyse(text, scan_, {.places = true}, stop);
        if (!analysis) break;
        const std::string title = source.path == "-" ? "<stdin>" : fs::path(source.path).filename().string();
        WriteHtmlPage({title, text, *analysis, scan_.linesAreFindings}, out);
        break;
      }
    }
    if (reader_.failure() != Failure::None) return fail(MessageOf(reader_.failure(), quoted, reader_.cause()));
    if (end.onlyLineBreaks) {
      outcome.empty = true;
      if (findsOnly(options_.form)) return outcome;
      outcome.keep = false;
      const std::string message =
          std::string(profile_.consoleName) + ": " + Say(Tr("%1: empty source, nothing to analyse"), {shownName}) + "\n";
      // Among other sources it is only worth a warning (see Console::note).
      outcome.messages = message;
      return outcome;
    }
    if (findings > 0) outcome.status = kNothingToAnalyse;
    return outcome;
  }

  Outcome fail(const std::string& message) const {
    Outcome outcome;
    outcome.status = kFailed;
    outcome.messages = std::string(profile_.consoleName) + ": " + message + "\n";
    outcome.keep = false;
    return outcome;
  }

 private:
  const AnalyzerProfile& profile_;
  const Options& options_;
  const Scan& scan_;
  bool several_;
  const SarifTool& sarif_;
  const DiagnosticColors* colors_;
  SourceReader reader_;
};

// What a thread that analyses sources keeps from one to the next: its
// analyst, the folder it made last, and the memory of the report it holds
// (taken from the system afresh for each source, it costs a fault for every
// page, and two threads that give memory back slow each other down).
struct Worker {
  Analyst analyst;
  fs::path lastFolder = {};
  StringOutput report = {};
};

class Console {
 public:
  Console(const AnalyzerProfile& profile, Options options) : profile_(profile), options_(std::move(options)) {
    const Scan& scan = profile.scanFor(options_.precise);
    sarif_ = {profile_.consoleName, ANALYZERS_VERSION, scan.rules};
    const bool colored = options_.color == Color::Always ||
                         (options_.color == Color::Auto && ::isatty(STDOUT_FILENO) == 1 && !options_.output);
    if (colored) {
      colors_ = ColorsOf(std::getenv("GCC_COLORS"));
      colorsUsed_ = &*colors_;
    }
  }

  int run() {
    list_ = ListSources(options_.sources, profile_.sourceExtensions, jobs());
    for (const SourceList::Unreadable& error : list_.errors)
      failWith(MessageOf(Failure::CannotRead, Quoted(error.folder), error.cause));
    for (const std::string& folder : list_.empty)
      say(findsOnly(options_.form) ? kAnalysed : kNothingToAnalyse,
          Say(Tr("%1 holds no source (%2)"), {Quoted(folder), profile_.sourceExtensions}));
    // The report: UTF-8 for a person at a UTF-8 terminal, else as the window exports it.
    if (options_.form == OutputForm::Report && !options_.formSaid && !options_.output && utf8Terminal())
      options_.form = OutputForm::Utf8Report;

    if (options_.output && !streams(options_.form)) {
      // A folder: named so by a trailing slash, or one that exists.
      std::error_code error;
      toFolder_ = list_.several || options_.output->ends_with('/') || fs::is_directory(*options_.output, error);
    }
    if (options_.form == OutputForm::Html && list_.several && !options_.output)
      return usage(Tr("several pages need a folder to go to: name it with -o"));
    if (toFolder_) {
      std::error_code error;
      if (fs::exists(*options_.output, error) && !fs::is_directory(*options_.output, error))
        return failWith(MessageOf(Failure::CannotCreate, Quoted(*options_.output), Tr("it is a file, not a folder")));
    } else if (options_.output) {
      // One file: never a source, never a folder.
      for (const Source& source : list_.sources)
        if (source.path != "-" && SameFile(source.path, *options_.output))
          return failWith(Say(Tr("%1 is the source %2: the report would replace it"),
                              {Quoted(*options_.output), Quoted(source.name)}));
      std::error_code error;
      if (fs::is_directory(*options_.output, error) || options_.output->ends_with('/'))
        return failWith(MessageOf(Failure::CannotCreate, Quoted(*options_.output),
                                  Tr("it is a folder, and this form of output is one file")));
    }
    if (list_.sources.empty() && options_.form != OutputForm::Sarif) return status_;
    if (options_.output && !toFolder_) return runToFile();
    if (!list_.several && !toFolder_ && options_.form != OutputForm::Sarif) return runToStandardOutput();
    StoppingOutput out(stdout_, stop_);
    runInOrder(out);
    if (!stdout_.flush()) failWithOutput();
    return status_;
  }

 private:
  // One source's report as it is made, to standard output.
  int runToStandardOutput() {
    Analyst analyst = makeAnalyst();
    StoppingOutput out(stdout_, stop_);
    const Outcome outcome = analyst.analyse(list_.sources.front(), out, stop_.get_token());
    if (!outcome.keep) stdout_.discard();
    if (stdout_.error() == 0) stdout_.write(outcome.extra);
    note(outcome);
    if (!stdout_.flush()) return failWithOutput();
    return status_;
  }

  // Every report into one file, replaced only once it is complete.
  int runToFile() {
    SafeFile file(*options_.output);
    if (!file.isOpen()) return failWith(commitError(file, *options_.output));
    if (!list_.several && options_.form != OutputForm::Sarif) {
      Analyst analyst = makeAnalyst();
      const Outcome outcome = analyst.analyse(list_.sources.front(), file);
      note(outcome);
      if (!outcome.keep && outcome.extra.empty()) return status_;  // nothing to write: the file is not put in place
      file.write(outcome.extra);
    } else {
      runInOrder(file);
    }
    if (!file.commit()) failWith(commitError(file, *options_.output));
    return status_;
  }

  // The sources analysed at once, as asked, or one on each processor.
  unsigned jobs() const { return options_.jobs != 0 ? options_.jobs : std::max(1u, std::thread::hardware_concurrency()); }

  Analyst makeAnalyst() { return Analyst(profile_, options_, list_.several, sarif_, colorsUsed_); }

  // Each source's report to `out` or to its own file in the folder, the
  // sources shared out over the cores; what they say is told in the order
  // of the sources.
  void runInOrder(ByteOutput& out) {
    const std::size_t count = list_.sources.size();
    const std::size_t workers = std::min<std::size_t>(jobs(), count);
    outcomes_.assign(count, std::nullopt);
    if (toFolder_) {
      takeSourcesAndReports(workers);
    }
    std::optional<SarifLog> sarif;
    if (options_.form == OutputForm::Sarif) sarif.emplace(out, sarif_);
    const auto tell = [&](std::size_t i) {
      Outcome outcome = std::move(*outcomes_[i]);
      outcomes_[i].reset();
      if (sarif) sarif->add(outcome.sarif);
      if (!outcome.extra.empty()) out.write(outcome.extra);
      note(outcome);
      showProgress(i + 1, count);
      return !stop_.stop_requested();
    };
    started_ = std::chrono::steady_clock::now();
    if (workers == 1) {
      Worker worker{makeAnalyst()};
      for (std::size_t i = 0; i < count; ++i) {
        outcomes_[i] = work(worker, i);
        if (!tell(i)) break;
      }
    } else {
      // Outcomes wait for their turn, but only a few when their output is held.
      const std::size_t waiting = toFolder_ ? count : 2 * workers;
      const std::vector<std::size_t> order = dispatchOrder();
      const auto takeSource = [this, count, &order]() -> std::optional<std::size_t> {
        const std::size_t taken = next_.fetch_add(1);
        if (taken >= count || stop_.stop_requested()) return std::nullopt;
        return order[taken];
      };
      std::vector<std::thread> threads;
      for (std::size_t w = 1; w < workers; ++w)
        threads.emplace_back([this, waiting, &takeSource] {
          Worker worker{makeAnalyst()};
          while (const std::optional<std::size_t> i = takeSource()) {
            Outcome outcome = work(worker, *i);
            std::unique_lock lock(mutex_);
            room_.wait(lock, [&] { return *i < told_ + waiting || stop_.stop_requested(); });
            outcomes_[*i] = std::move(outcome);
            ready_.notify_all();
          }
        });
      // This thread is a worker too: between its sources it tells the
      // outcomes that are ready, and once no source is left it waits for the
      // rest. So n jobs are n threads, and none is woken for each source.
      bool going = true;
      const auto tellReady = [&](bool wait) {
        std::unique_lock lock(mutex_);
        while (going && told_ < count) {
          if (wait) ready_.wait(lock, [&] { return outcomes_[told_].has_value(); });
          if (!outcomes_[told_]) return;
          const std::size_t i = told_;
          lock.unlock();
          going = tell(i);
          lock.lock();
          ++told_;
          room_.notify_all();
        }
      };
      Worker worker{makeAnalyst()};
      while (going) {
        const std::optional<std::size_t> i = takeSource();
        if (!i) break;
        // Its own outcome is never held back: it is the one that makes room.
        Outcome outcome = work(worker, *i);
        std::unique_lock lock(mutex_);
        outcomes_[*i] = std::move(outcome);
        lock.unlock();
        tellReady(false);
      }
      tellReady(true);
      stop_.request_stop();  // done, or stopping: the workers end
      room_.notify_all();
      for (std::thread& thread : threads) thread.join();
    }
    clearProgress();
    if (sarif && stdout_.error() == 0) sarif->finish();
  }

  // The order in which the workers take the sources. Reports that go to a
  // folder wait for nothing: the largest sources go first, so that no core
  // is left with a large one at the end while the other has nothing to do.
  // Reports held in memory to be written in order go in that order.
  std::vector<std::size_t> dispatchOrder() const {
    const std::size_t count = list_.sources.size();
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    if (!toFolder_) return order;
    const auto size = [&](std::size_t i) { return sourceSizes_[i].value_or(0); };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return size(a) > size(b); });
    return order;
  }

  // For a batch that goes to a folder, once, before any source is analysed:
  // each source's file and size, for work() to see that no report replaces a
  // source and for the order (std::nullopt for standard input and where it
  // cannot be had); and each report's path, two reports never landing on
  // one. Each lookup is a call to the system that walks the source's path,
  // and each report's path is taken apart to be made plain: both are shared
  // out over `jobs` threads.
  void takeSourcesAndReports(std::size_t jobs) {
    const std::size_t count = list_.sources.size();
    std::vector<std::optional<FileStatus>> statuses(count);
    std::vector<std::string> targets(count);
    const fs::path folder(*options_.output);
    const std::string extension(reportExtension(options_.form));
    const auto lookUp = [&](std::size_t first) {
      for (std::size_t i = first; i < count; i += jobs) {
        const Source& source = list_.sources[i];
        if (source.path != "-") statuses[i] = StatusOf(source.path);
        targets[i] = (folder / fs::path(source.reportName + extension)).lexically_normal().string();
      }
    };
    std::vector<std::thread> helpers;
    for (std::size_t first = 1; first < jobs; ++first) helpers.emplace_back(lookUp, first);
    lookUp(0);
    for (std::thread& helper : helpers) helper.join();
    sourceSizes_.assign(count, std::nullopt);
    reportNames_.assign(count, std::nullopt);
    reportClash_.assign(count, {});
    std::unordered_set<std::string_view> taken;
    for (std::size_t i = 0; i < count; ++i) {
      if (statuses[i]) {
        sourceFiles_.try_emplace(statuses[i]->identity, i);
        sourceSizes_[i] = statuses[i]->size;
      }
      if (!taken.insert(targets[i]).second) {
        reportClash_[i] = Say(Tr("the report of an earlier source, %1"), {Quoted(targets[i])});
        continue;
      }
      reportNames_[i] = targets[i];
    }
  }

  // Analyses source i: into its file in the folder, or into memory.
  Outcome work(Worker& worker, std::size_t i) {
    Analyst& analyst = worker.analyst;
    const Source& source = list_.sources[i];
    StringOutput& out = worker.report;
    out.bytes().clear();
    if (!toFolder_) {
      Outcome outcome = analyst.analyse(source, out);
      std::string extra = std::move(outcome.extra);
      outcome.extra.clear();
      if (outcome.keep) {
        if (!streams(options_.form) && list_.several) outcome.extra = header(source.name);
        outcome.extra += out.bytes();
      }
      outcome.extra += extra;
      return outcome;
    }
    if (!reportNames_[i])
      return analyst.fail(Say(Tr("%1: its report would replace %2"), {Quoted(source.name), reportClash_[i]}));
    const std::string& target = *reportNames_[i];
    // No report replaces a source.
    const std::optional<FileIdentity> existing = IdentityOf(target);
    if (existing)
      if (const auto replaced = sourceFiles_.find(*existing); replaced != sourceFiles_.end())
        return analyst.fail(Say(Tr("%1: its report would replace the source %2"),
                                {Quoted(source.name), Quoted(list_.sources[replaced->second].name)}));
    // Sources come folder by folder: each folder is made once, when a
    // report is about to go there. Many reports: each takes its place whole,
    // without waiting for the disk to hold it first, as a compiler writes
    // its many outputs.
    const SafeFile::Sync sync = list_.several ? SafeFile::Sync::No : SafeFile::Sync::BeforeReplacing;
    std::optional<SafeFile> file;
    HeldReport report(out.bytes(), [&]() -> SafeFile* {
      const fs::path folder = fs::path(target).parent_path();
      if (folder != worker.lastFolder) {
        MakeFolders(folder.string());
        worker.lastFolder = folder;
      }
      file.emplace(target, sync, existing ? SafeFile::Target::Unseen : SafeFile::Target::SeenMissing);
      return file->isOpen() ? &*file : nullptr;
    });
    Outcome outcome = analyst.analyse(source, report);
    if (!outcome.keep) return outcome;  // a file made is not put in place
    if (!report.passOn() || !file->commit()) return analyst.fail(commitError(*file, target));
    return outcome;
  }

  std::string header(const std::string& name) const {
    const std::string line = "==> " + name + " <==";
    return options_.form == OutputForm::Utf8Report ? line + "\n" : Utf8ToGb18030(line) + "\r\n";
  }

  // How far a batch has come, on a terminal, once it takes longer than a
  // second: "paslex-cli: 120/4893".
  void showProgress(std::size_t done, std::size_t count) {
    if (count < 2) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - started_ < kQuietBatch || (progressShown_ && now - lastProgress_ < std::chrono::milliseconds(100)))
      return;
    if (!errorsTerminal_) errorsTerminal_ = ::isatty(STDERR_FILENO) == 1;  // asked once
    if (!*errorsTerminal_) return;
    lastProgress_ = now;
    progressShown_ = true;
    std::fprintf(stderr, "\r%s: %s\033[K", profile_.consoleName.data(),
                 Say(Tr("%1 of %2 sources"), {std::to_string(done), std::to_string(count)}).c_str());
    std::fflush(stderr);
  }

  void clearProgress() {
    if (!progressShown_) return;
    std::fputs("\r\033[K", stderr);
    progressShown_ = false;
  }

  void note(const Outcome& outcome) {
    if (!outcome.messages.empty()) {
      clearProgress();
      std::fputs(outcome.messages.c_str(), stderr);
    }
    status_ = std::max(status_, outcome.status);
    // A batch in which every source is empty has analysed nothing.
    if (outcome.empty) ++empty_;
    if (empty_ == list_.sources.size() && !findsOnly(options_.form)) status_ = std::max(status_, kNothingToAnalyse);
  }

  void say(int status, const std::string& message) {
    Outcome outcome;
    outcome.status = status;
    outcome.messages = std::string(profile_.consoleName) + ": " + message + "\n";
    note(outcome);
  }

  int failWith(const std::string& message) {
    say(kFailed, message);
    return status_;
  }

  // Standard output could not take the report. A reader that went away (a
  // closed pipe) ends the run quietly, as it does grep's.
  int failWithOutput() {
    if (stdout_.error() == EPIPE) return status_;
    return failWith(MessageOf(Failure::CannotWrite, Tr("standard output"), std::strerror(stdout_.error())));
  }

  std::string commitError(const SafeFile& file, const std::string& path) const {
    if (file.folderTookNoFile())
      return MessageOf(file.failure(), Quoted(path),
                       Say(Tr("its folder takes no new file (%1)"), {file.cause()}));
    return MessageOf(file.failure(), Quoted(path), file.cause());
  }

  int usage(const std::string& message) {
    const std::string_view name = profile_.consoleName;
    std::fputs((std::string(name) + ": " + message + "\n" + Say(Tr("Try '%1 --help' for more information.\n"), {name}))
                   .c_str(),
               stderr);
    return kFailed;
  }

  const AnalyzerProfile& profile_;
  Options options_;
  SarifTool sarif_;
  std::optional<DiagnosticColors> colors_;
  const DiagnosticColors* colorsUsed_ = nullptr;
  SourceList list_;
  bool toFolder_ = false;
  std::vector<std::optional<std::string>> reportNames_;
  std::vector<std::string> reportClash_;
  std::map<FileIdentity, std::size_t> sourceFiles_;  // each source's file, and the first source it is
  int status_ = kAnalysed;
  std::size_t empty_ = 0;  // sources that held nothing but line breaks
  DescriptorOutput stdout_{STDOUT_FILENO};
  std::chrono::steady_clock::time_point started_, lastProgress_;
  bool progressShown_ = false;
  std::optional<bool> errorsTerminal_;  // standard error is a terminal
  std::vector<std::optional<std::uint64_t>> sourceSizes_;  // of a batch that goes to a folder

  // Shared with the workers.
  std::vector<std::optional<Outcome>> outcomes_;
  std::atomic<std::size_t> next_ = 0;
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::size_t told_ = 0;
  std::stop_source stop_;  // standard output failed, or all is told: no more work
};

}  // namespace

int RunConsole(const AnalyzerProfile& profile, int argc, char** argv) {
  StartMessages();
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is a write error, not a crash
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is seen where the write fails
  RemoveTemporaryFilesOnInterrupt();
  const std::variant<Options, int> options = ParseOptions(profile, argc, argv);
  if (const int* status = std::get_if<int>(&options)) return *status;
  return Console(profile, std::get<Options>(options)).run();
}
