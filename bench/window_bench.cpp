// The real window, headless: how long import and compile take in paslex on a
// large Pascal file, from the click to a window that has painted again.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <filesystem>
#include <fstream>

#include "corpus.h"
#include "paslex_profile.h"
#include "results_list.h"
#include "scripted_dialogs.h"
#include "source_editor.h"
#include "tform1.h"

namespace {

namespace fs = std::filesystem;

void importAndCompile(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
  const fs::path file = fs::temp_directory_path() / "window-bench.pas";
  {
    const std::string text = GeneratedPascal(bytes);
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  double importSeconds = 0;
  double compileSeconds = 0;
  for (auto _ : state) {
    ScriptedDialogs dialogs;
    TForm1 form(kPaslexProfile, dialogs);
    form.show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    dialogs.answer(QString::fromStdString(file.string()));
    form.Button1->click();
    QApplication::processEvents();
    const double imported = static_cast<double>(timer.nsecsElapsed()) / 1e9;

    timer.restart();
    form.Button3->click();
    QApplication::processEvents();
    const double compiled = static_cast<double>(timer.nsecsElapsed()) / 1e9;

    if (form.Memo2->document()->blockCount() < 2) state.SkipWithError("nothing was analysed");
    state.SetIterationTime(imported + compiled);
    importSeconds += imported;
    compileSeconds += compiled;
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["import_s"] = importSeconds / runs;
  state.counters["compile_s"] = compileSeconds / runs;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  fs::remove(file);
}

}  // namespace

// Sizes in MB: the goals are under 1 s for 1 MB and under 10 s for 10 MB.
BENCHMARK(importAndCompile)->Name("PaslexImportAndCompile")->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
