#pragma once

#include <QMessageBox>
#include <QString>

#include <memory>

class FileDialog;
class QWidget;

// The modal dialogs and message boxes the window shows. Tests put their own
// answers in place of the real ones.
class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // Shows a file dialog with its settings; on confirm sets its fileName.
  virtual bool execute(FileDialog& dialog, QWidget* parent) = 0;
  // A message box: text, caption, one OK button, no icon.
  virtual void message(const QString& text, const QString& caption, QWidget* parent) = 0;
  // The error box: stop icon, caption, text, one OK button.
  virtual void error(const QString& text, const QString& caption, QWidget* parent) = 0;
};

// The message box the real dialogs show: text, caption, one OK button, the
// icon given; wide enough that its caption shows whole.
std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString& text, const QString& caption,
                                            QWidget* parent);

// The real dialogs of Qt.
class QtDialogs final : public UserDialogs {
 public:
  bool execute(FileDialog& dialog, QWidget* parent) override;
  void message(const QString& text, const QString& caption, QWidget* parent) override;
  void error(const QString& text, const QString& caption, QWidget* parent) override;
};
