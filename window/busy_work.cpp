/*
 * Locks and frees the window around work run by the start template. begin sets the busy cursor,
 * disables the commands, makes the editors read-only, enables Escape and starts the progress
 * timer; end undoes each of these. cancel asks the work to stop, replaces the stop source and
 * drops the watcher, so the continuation of the cancelled work sees that it is no longer current
 * and only deletes its watcher.
 */
#include "busy_work.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>

namespace {

// Work shorter than this shows no progress bar.
constexpr int kQuietMilliseconds = 330;

}  // namespace

BusyWork::BusyWork(QWidget* window, QStatusBar* statusLine, std::vector<QWidget*> commands,
                   std::vector<QPlainTextEdit*> editors)
    : QObject(window),
      statusLine_(statusLine),
      progressBar_(new QProgressBar(statusLine)),
      cancelHint_(new QLabel("Esc 取消", statusLine)),
      cancelKey_(new QShortcut(QKeySequence(Qt::Key_Escape), window)) {
  // Held as QPointer, so that a widget deleted while work runs is skipped rather than used.
  for (QWidget* command : commands) commands_.emplace_back(command);
  for (QPlainTextEdit* editor : editors) editors_.emplace_back(editor);
  progressBar_->setObjectName("ProgressBar");
  progressBar_->setRange(0, 0);  // moves without saying how far
  progressBar_->setTextVisible(false);
  progressBar_->setMaximumWidth(200);
  progressBar_->hide();
  cancelHint_->setObjectName("CancelHint");
  cancelHint_->hide();
  statusLine_->addPermanentWidget(cancelHint_);
  statusLine_->addPermanentWidget(progressBar_);
  showProgress_.setSingleShot(true);
  // Single shot: the bar and hint show only when work lasts past 330 ms, and end stops the timer,
  // so short work never shows them.
  showProgress_.setInterval(kQuietMilliseconds);
  connect(&showProgress_, &QTimer::timeout, this, [this] {
    progressBar_->show();
    cancelHint_->show();
  });
  cancelKey_->setEnabled(false);
  connect(cancelKey_, &QShortcut::activated, this, &BusyWork::cancel);
}

BusyWork::~BusyWork() {
  // The work's token sees the request; nothing waits for the work to end.
  stop_.request_stop();
  // Balances the override cursor that begin set, when the window ends while busy.
  if (busy_) QApplication::restoreOverrideCursor();
}

void BusyWork::cancel() {
  if (!busy_) return;
  stop_.request_stop();
  // A fresh source, so that the token handed to the next start is not already stopped.
  stop_ = std::stop_source();
  // The finished handler compares watcher_ with its own watcher; nulling it makes them differ.
  watcher_ = nullptr;  // its continuation is not called
  end();
  emit finished();
}

void BusyWork::begin() {
  busy_ = true;
  QApplication::setOverrideCursor(Qt::BusyCursor);
  for (const QPointer<QWidget>& command : commands_)
    if (command) command->setEnabled(false);
  wasReadOnly_.clear();
  for (const QPointer<QPlainTextEdit>& editor : editors_) {
    // An editor that was already read-only stays so after end; a deleted one records false,
    // keeping the indices in step with editors_.
    wasReadOnly_.push_back(editor && editor->isReadOnly());
    if (editor) editor->setReadOnly(true);
  }
  cancelKey_->setEnabled(true);
  showProgress_.start();
}

void BusyWork::end() {
  showProgress_.stop();
  progressBar_->hide();
  cancelHint_->hide();
  cancelKey_->setEnabled(false);
  for (const QPointer<QWidget>& command : commands_)
    if (command) command->setEnabled(true);
  for (std::size_t i = 0; i < editors_.size(); ++i)
    if (editors_[i]) editors_[i]->setReadOnly(wasReadOnly_[i]);
  // One restore for the one setOverrideCursor in begin.
  QApplication::restoreOverrideCursor();
  busy_ = false;
}
