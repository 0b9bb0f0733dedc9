#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <stop_token>
#include <type_traits>
#include <utility>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QShortcut;
class QStatusBar;
class QWidget;

// Long work that the window does without freezing and without waiting for
// it: start() hands the work to a worker thread and returns at once; the
// window goes on being shown and repainted, and takes the work's result in a
// continuation, called from its own event loop when the work is done. No
// handler waits for work, so none runs inside another.
//
// From the start the pointer is busy and the commands that could start more
// work are disabled, the editors read-only; after a third of a second a
// moving progress bar shows in the status line, and that Escape cancels.
// The work must not touch widgets. It is given a stop token, which it looks
// at between pieces of its work and gives up on: Escape (cancel()) and the
// window's end ask it to stop. The continuation of cancelled work is never
// called, so the window stays as it was before the command; it is free
// again at once, and the window's end does not wait for the work either.
class BusyWork : public QObject {
  Q_OBJECT

 public:
  // window: where Escape cancels; commands: the parts disabled while work
  // runs; editors: the text boxes that are read-only meanwhile, so that the
  // work's text stays as it was.
  BusyWork(QWidget* window, QStatusBar* statusLine, std::vector<QWidget*> commands,
           std::vector<QPlainTextEdit*> editors);
  ~BusyWork() override;
  BusyWork(const BusyWork&) = delete;
  BusyWork& operator=(const BusyWork&) = delete;

  bool busy() const { return busy_; }

  // Runs work(stop) on a worker; then, on the window's thread, done(what the
  // work returned), unless the work was cancelled meanwhile. Not while busy.
  template <typename Work, typename Done>
  void start(Work work, Done done) {
    using Result = std::invoke_result_t<Work&, const std::stop_token&>;
    begin();
    auto* watcher = new QFutureWatcher<Result>(this);
    watcher_ = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, done = std::move(done)]() mutable {
      watcher->deleteLater();
      if (watcher_.data() != watcher) return;  // cancelled
      end();
      if constexpr (std::is_void_v<Result>)
        done();
      else
        done(watcher->future().takeResult());
      emit finished();
    });
    watcher->setFuture(QtConcurrent::run([work = std::move(work), stop = stop_.get_token()]() mutable {
      return work(stop);
    }));
  }

  // Asks the work under way to stop, and frees the window at once.
  void cancel();

 signals:
  // The window is free again: the work's continuation has run, or the work
  // was cancelled.
  void finished();

 private:
  void begin();
  void end();

  QStatusBar* statusLine_;
  std::vector<QPointer<QWidget>> commands_;
  std::vector<QPointer<QPlainTextEdit>> editors_;
  std::vector<bool> wasReadOnly_;
  QProgressBar* progressBar_;
  QLabel* cancelHint_;
  QShortcut* cancelKey_;
  QTimer showProgress_;
  std::stop_source stop_;
  QPointer<QObject> watcher_;  // of the work under way
  bool busy_ = false;
};
