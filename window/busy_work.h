#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class QWidget;

// Long work that the window does without freezing: the work runs on a worker
// thread while the window goes on being shown and repainted. From the start
// the pointer is busy and the commands that could start more work are
// disabled; after a third of a second a moving progress bar shows in the
// status line. The work must not touch widgets.
class BusyWork {
 public:
  // commands: the parts disabled while work runs; editors: the text boxes
  // that are read-only meanwhile, so that the work's text stays as it was.
  BusyWork(QStatusBar* statusLine, std::vector<QWidget*> commands, std::vector<QPlainTextEdit*> editors);
  ~BusyWork();
  BusyWork(const BusyWork&) = delete;
  BusyWork& operator=(const BusyWork&) = delete;

  bool busy() const { return busy_; }

  // Runs work() on a worker and returns what it returns, once it is done.
  template <typename Work>
  std::invoke_result_t<Work> run(Work work) {
    using Result = std::invoke_result_t<Work>;
    QFuture<Result> future = QtConcurrent::run(std::move(work));
    waitFor(future);
    if constexpr (!std::is_void_v<Result>) return future.takeResult();
  }

 private:
  void begin();
  void end();
  template <typename Result>
  void waitFor(QFuture<Result>& future) {
    begin();
    QFutureWatcher<Result> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished()) loop.exec();
    future.waitForFinished();  // also when the application was told to quit meanwhile
    end();
  }

  QStatusBar* statusLine_;
  std::vector<QPointer<QWidget>> commands_;
  std::vector<QPointer<QPlainTextEdit>> editors_;
  std::vector<bool> wasReadOnly_;
  QProgressBar* progressBar_;
  QTimer showProgress_;
  bool busy_ = false;
};
