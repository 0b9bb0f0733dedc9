#include "busy_work.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>

namespace {

// Work shorter than this shows no progress bar.
constexpr int kQuietMilliseconds = 330;

}  // namespace

BusyWork::BusyWork(QStatusBar* statusLine, std::vector<QWidget*> commands, std::vector<QPlainTextEdit*> editors)
    : statusLine_(statusLine), progressBar_(new QProgressBar(statusLine)) {
  for (QWidget* command : commands) commands_.emplace_back(command);
  for (QPlainTextEdit* editor : editors) editors_.emplace_back(editor);
  progressBar_->setObjectName("ProgressBar");
  progressBar_->setRange(0, 0);  // moves without saying how far
  progressBar_->setTextVisible(false);
  progressBar_->setMaximumWidth(200);
  progressBar_->hide();
  statusLine_->addPermanentWidget(progressBar_);
  showProgress_.setSingleShot(true);
  showProgress_.setInterval(kQuietMilliseconds);
  QObject::connect(&showProgress_, &QTimer::timeout, progressBar_, &QWidget::show);
}

BusyWork::~BusyWork() = default;

void BusyWork::begin() {
  busy_ = true;
  QApplication::setOverrideCursor(Qt::BusyCursor);
  for (const QPointer<QWidget>& command : commands_)
    if (command) command->setEnabled(false);
  wasReadOnly_.clear();
  for (const QPointer<QPlainTextEdit>& editor : editors_) {
    wasReadOnly_.push_back(editor && editor->isReadOnly());
    if (editor) editor->setReadOnly(true);
  }
  showProgress_.start();
}

void BusyWork::end() {
  showProgress_.stop();
  progressBar_->hide();
  for (const QPointer<QWidget>& command : commands_)
    if (command) command->setEnabled(true);
  for (std::size_t i = 0; i < editors_.size(); ++i)
    if (editors_[i]) editors_[i]->setReadOnly(wasReadOnly_[i]);
  QApplication::restoreOverrideCursor();
  busy_ = false;
}
