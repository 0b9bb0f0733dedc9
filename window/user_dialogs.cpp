#include "user_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "file_dialog.h"

bool QtDialogs::execute(FileDialog& settings, QWidget* parent) {
  QFileDialog dialog(parent, settings.title);
  const bool open = settings.kind() == FileDialog::Kind::Open;
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // A typed name of a file that does not exist is returned as it is: the
  // failure, if any, comes when the file is opened.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  const QStringList filters = NameFiltersOf(settings.filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(SuffixOf(settings.defaultExt));
  if (!settings.fileName.isEmpty()) dialog.selectFile(settings.fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  settings.fileName = dialog.selectedFiles().constFirst();
  return true;
}

void QtDialogs::message(const QString& text, const QString& caption, QWidget* parent) {
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
  box.exec();
}

void QtDialogs::error(const QString& text, const QString& caption, QWidget* parent) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
  box.exec();
}
