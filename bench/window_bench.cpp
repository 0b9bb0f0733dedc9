// The real window, headless: how long import and compile take in paslex on
// the first 1, 10 and 50 MB of the Free Pascal sources, and in ceqcheck on
// the C library's (then on generated text), from the click to a window that
// waits for the next event with the visible part of the editor and of the
// list painted; the peak memory of each; and a bare
// QPlainTextEdit::setPlainText of the same text, painted likewise (in a
// process of its own), beside which the import and compile are measured.
// Then the edits of a learner after 编译 on 50 MB: a keystroke where the
// compile left the view, one at the top, one at the end again, and an undo,
// each from the key to a window that has painted again and waits for the
// next event; and how long the work of a 50 MB compile goes on once Escape
// has cancelled it. The benchmark starts as the window's programs do (see
// program_start.h).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QThreadPool>

#include <filesystem>
#include <fstream>
#include <string>

#include "corpus.h"
#include "decoding.h"
#include "figures.h"
#include "program_start.h"
#include "ceqcheck_profile.h"
#include "paslex_profile.h"
#include "qt_text.h"
#include "results_list.h"
#include "scripted_dialogs.h"
#include "source_editor.h"
#include "tform1.h"

namespace {

namespace fs = std::filesystem;

// The process's peak memory from here on, in bytes: what earlier runs freed
// is handed back to the system, the high-water mark is reset (Linux:
// clear_refs 5), and read from /proc/self/status.
void resetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// A figure of /proc/self/status in bytes: "VmHWM:" the peak, "VmRSS:" now.
double statusBytes(const char* name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(name, 0) == 0) return std::stod(line.substr(6)) * 1024;
  return 0;
}

double peakBytes() { return statusBytes("VmHWM:"); }

// The lines of the Results list, joined into blocks or not.
double linesOf(const QPlainTextEdit& list) {
  const QString text = list.document()->toRawText();
  return static_cast<double>(text.count(QChar::ParagraphSeparator) + text.count(QChar::LineSeparator) + 1);
}

double seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

// Until nothing waits: every posted event delivered and handled, those that
// handling posted too.
void untilIdle() {
  QCoreApplication::sendPostedEvents();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents();
}

// Until the window has done what it was asked, its work away from the
// window included, waits for the next event, and has painted what shows of
// the editor and of the list.
void settle(TForm1& form) {
  QApplication::processEvents();
  while (form.busy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  untilIdle();
  form.RichEdit1->viewport()->repaint();
  form.Memo2->viewport()->repaint();
}

// Presses a key on the editor as a user does, and returns the seconds until
// the window answers again: the key handled, the editor painted, no event
// left waiting.
double press(TForm1& form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
  QElapsedTimer timer;
  timer.start();
  QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(form.RichEdit1, &down);
  QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(form.RichEdit1, &up);
  settle(form);
  return seconds(timer);
}

// Seconds that a plain editor takes to show the text of `file`, decoded, as
// it stands: setPlainText, painted, idle.
double timeBareSetPlainText(const QString& file) {
  QFile source(file);
  source.open(QIODevice::ReadOnly);
  const QByteArray bytes = source.readAll();
  const QString decoded =
      QStringOf(DecodeSourceText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
                    .value_or(std::u16string()));
  QPlainTextEdit bare;
  bare.show();
  QApplication::processEvents();
  QElapsedTimer timer;
  timer.start();
  bare.setPlainText(decoded);
  untilIdle();
  bare.viewport()->repaint();
  return seconds(timer);
}

constexpr char kBareOption[] = "--bare-set-plain-text";

// The same, in a process of its own (this program with kBareOption), so that
// what the plain editor leaves in memory is not counted in the window's
// peaks of the rows after it.
double bareSetPlainText(const fs::path& file) {
  QProcess bare;
  bare.start(QCoreApplication::applicationFilePath(), {kBareOption, QString::fromStdString(file.string())});
  bare.waitForFinished(-1);
  return bare.readAllStandardOutput().trimmed().toDouble();
}

// The text is given up once it is in the file: the peak is the window's, not
// the window's and the benchmark's own copy of the source.
void importAndCompile(benchmark::State& state, const AnalyzerProfile& profile, const char* suffix, std::string text) {
  if (text.empty()) {
    state.SkipWithError("no such sources on this machine");
    return;
  }
  const fs::path file = fs::temp_directory_path() / (std::string("window-bench") + suffix);
  std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  const auto sourceBytes = static_cast<double>(text.size());
  std::string().swap(text);  // its memory goes (an empty string assigned would keep it)
  double importSeconds = 0, compileSeconds = 0, bareSeconds = 0, peak = 0, importPeak = 0, compilePeak = 0,
         peakPerLine = 0, heldPerLine = 0;
  for (auto _ : state) {
    resetPeak();
    {
      ScriptedDialogs dialogs;
      TForm1 form(profile, dialogs);
      form.show();
      QApplication::processEvents();

      QElapsedTimer timer;
      timer.start();
      dialogs.answer(QString::fromStdString(file.string()));
      form.Button1->click();
      settle(form);
      const double imported = seconds(timer);
      importPeak = std::max(importPeak, peakBytes());

      // The compile's own peak, and what it keeps, over what the import left.
      resetPeak();
      const double before = statusBytes("VmRSS:");
      timer.restart();
      form.Button3->click();
      settle(form);
      const double compiled = seconds(timer);
      const double compiledPeak = peakBytes(), after = statusBytes("VmRSS:");
      const double lines = linesOf(*form.Memo2);  // after the figures: it takes a copy of the text
      compilePeak = std::max(compilePeak, compiledPeak);
      peakPerLine = std::max(peakPerLine, (compiledPeak - before) / lines);
      heldPerLine = std::max(heldPerLine, (after - before) / lines);

      if (form.Memo2->document()->blockCount() < 2) state.SkipWithError("nothing was analysed");
      state.SetIterationTime(imported + compiled);
      importSeconds += imported;
      compileSeconds += compiled;
    }
    peak = std::max({peak, importPeak, compilePeak});

    bareSeconds += bareSetPlainText(file);
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["import_s"] = importSeconds / runs;
  state.counters["compile_s"] = compileSeconds / runs;
  state.counters["total_s"] = (importSeconds + compileSeconds) / runs;
  state.counters["bare_setPlainText_s"] = bareSeconds / runs;
  state.counters["per_bare"] = (importSeconds + compileSeconds) / bareSeconds;
  state.counters["source_MB"] = sourceBytes / 1e6;
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["peak_per_source"] = peak / sourceBytes;
  state.counters["import_peak_MB"] = importPeak / 1e6;
  state.counters["compile_peak_MB"] = compilePeak / 1e6;
  state.counters["compile_peak_B_per_line"] = peakPerLine;
  state.counters["compile_kept_B_per_line"] = heldPerLine;
  fs::remove(file);
}

// Import and compile, then the edits; the figures in milliseconds.
void editAfterCompile(benchmark::State& state, const std::string& text) {
  if (text.empty()) {
    state.SkipWithError("no such sources on this machine");
    return;
  }
  const fs::path file = fs::temp_directory_path() / "window-bench-edit.pas";
  std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  double typed = 0, typedAtTop = 0, typedAfterScroll = 0, undone = 0;
  for (auto _ : state) {
    ScriptedDialogs dialogs;
    TForm1 form(kPaslexProfile, dialogs);
    form.show();
    QApplication::processEvents();
    dialogs.answer(QString::fromStdString(file.string()));
    form.Button1->click();
    settle(form);
    form.Button3->click();
    settle(form);
    if (form.Memo2->document()->blockCount() < 2) state.SkipWithError("nothing was analysed");
    form.RichEdit1->setFocus();

    press(form, Qt::Key_Right);  // off the selection the compile left
    const double atView = press(form, Qt::Key_X, Qt::NoModifier, "x");
    press(form, Qt::Key_Home, Qt::ControlModifier);
    const double atTop = press(form, Qt::Key_X, Qt::NoModifier, "x");
    press(form, Qt::Key_End, Qt::ControlModifier);  // back to the end, having seen the top
    const double afterScroll = press(form, Qt::Key_X, Qt::NoModifier, "x");
    const double undo = press(form, Qt::Key_Z, Qt::ControlModifier);
    state.SetIterationTime(atView + atTop + afterScroll + undo);
    typed += atView;
    typedAtTop += atTop;
    typedAfterScroll += afterScroll;
    undone += undo;
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["keystroke_ms"] = typed / runs * 1e3;
  state.counters["keystroke_at_top_ms"] = typedAtTop / runs * 1e3;
  state.counters["keystroke_at_end_after_top_ms"] = typedAfterScroll / runs * 1e3;
  state.counters["undo_ms"] = undone / runs * 1e3;
  state.counters["source_MB"] = static_cast<double>(text.size()) / 1e6;
  fs::remove(file);
}

// A compile of the text cancelled with Escape at several moments of its work:
// the window is free at once; how long the worker still takes to give up,
// which is as long as quitting would wait for it.
void cancelCompile(benchmark::State& state, const std::string& text) {
  if (text.empty()) {
    state.SkipWithError("no such sources on this machine");
    return;
  }
  const fs::path file = fs::temp_directory_path() / "window-bench-cancel.pas";
  std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  double longest = 0;
  for (auto _ : state) {
    ScriptedDialogs dialogs;
    TForm1 form(kPaslexProfile, dialogs);
    form.show();
    dialogs.answer(QString::fromStdString(file.string()));
    form.Button1->click();
    settle(form);
    for (const int after : {200, 1000, 2000, 3000}) {
      form.Button3->click();
      QElapsedTimer timer;
      timer.start();
      while (timer.elapsed() < after && form.busy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
      if (!form.busy()) continue;  // done before
      timer.restart();
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(form.RichEdit1, &escape);
      if (form.busy()) state.SkipWithError("Escape did not free the window");
      QThreadPool::globalInstance()->waitForDone();
      longest = std::max(longest, seconds(timer));
    }
    state.SetIterationTime(longest);
  }
  state.counters["worker_gives_up_ms"] = longest * 1e3;
  fs::remove(file);
}

}  // namespace

int main(int argc, char** argv) {
  RestartWithHugePages(argv);  // as the window's programs start
  ReturnLargeBlocksAtOnce();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc == 3 && std::string_view(argv[1]) == kBareOption) {
    std::printf("%.6f\n", timeBareSetPlainText(QString::fromLocal8Bit(argv[2])));
    return 0;
  }
  const struct {
    const char* name;
    std::size_t megabytes;
  } sizes[] = {{"1MB", 1}, {"10MB", 10}, {"50MB", 50}};
  const struct {
    const char* name;
    const AnalyzerProfile* profile;
    const char* extension;
    std::string (*prefix)(std::size_t bytes);
  } languages[] = {{"FreePascal", &kPaslexProfile, ".pas", FreePascalPrefix}, {"C", &kCeqcheckProfile, ".c", CPrefix}};
  for (const auto& language : languages) {
    for (const auto& size : sizes) {
      const std::size_t bytes = size.megabytes << 20;
      benchmark::RegisterBenchmark(
          (std::string("ImportAndCompile/") + language.name + size.name).c_str(),
          [language, bytes](benchmark::State& s) {
            importAndCompile(s, *language.profile, language.extension, language.prefix(bytes));
          })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(size.megabytes >= 50 ? 1 : 3);
    }
  }
  benchmark::RegisterBenchmark("ImportAndCompile/Generated10MB", [](benchmark::State& s) {
    // Generated as an analysed text: its CR LF lines are a source as good as any.
    importAndCompile(s, kPaslexProfile, ".pas", GeneratedPascal(std::size_t{10} << 20));
  })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

  benchmark::RegisterBenchmark("EditAfterCompile/FreePascal50MB", [](benchmark::State& s) {
    editAfterCompile(s, FreePascalPrefix(std::size_t{50} << 20));
  })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

  benchmark::RegisterBenchmark("CancelCompile/FreePascal50MB", [](benchmark::State& s) {
    cancelCompile(s, FreePascalPrefix(std::size_t{50} << 20));
  })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

  benchmark::Initialize(&argc, argv);
  Figures figures;
  benchmark::RunSpecifiedBenchmarks(&figures);
  benchmark::Shutdown();

  for (const char* language : {"FreePascal", "C"}) {
    const std::string name = std::string("ImportAndCompile/") + language;
    std::printf("\nImport and compile of real %s in the window, click to idle and painted, beside the floors:\n",
                language[0] == 'C' ? "C" : "Pascal");
    figures.floor("1 MB, seconds", figures.value(name + "1MB", "total_s"), 0.25, true);
    figures.floor("10 MB, seconds", figures.value(name + "10MB", "total_s"), 1.0, true);
    figures.floor("50 MB, seconds", figures.value(name + "50MB", "total_s"), 3, true);
    figures.floor("50 MB, peak memory / the source", figures.value(name + "50MB", "peak_per_source"), 8, true);
    for (const char* size : {"1MB", "10MB", "50MB"})
      figures.floor(std::string(size) + ", import and compile / bare setPlainText (aim)",
                    figures.value(name + size, "per_bare"), 2.5, true);
  }
  std::printf("\nAn edit after 编译 on 50 MB, from the key to a window that answers again:\n");
  for (const char* figure : {"keystroke_ms", "keystroke_at_top_ms", "keystroke_at_end_after_top_ms", "undo_ms"})
    figures.floor(std::string(figure) + ", milliseconds", figures.value("EditAfterCompile/FreePascal50MB", figure), 100,
                  true);
  std::printf("\nA compile of 50 MB cancelled with Escape, the longest the worker went on:\n");
  figures.floor("milliseconds", figures.value("CancelCompile/FreePascal50MB", "worker_gives_up_ms"), 1000, true);
  return 0;
}
