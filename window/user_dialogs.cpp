#include "user_dialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "file_dialog.h"

namespace {

// A window manager shortens a caption that does not fit its title bar, and a
// message box is only as wide as its text: a short text ("请输入源代码") would
// show its caption cut to "…". The box is made wide enough for the caption,
// the title bar's buttons and icon besides.
void widenForCaption(QMessageBox& box) {
  constexpr int kTitleBarExtras = 160;
  const int wanted = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 3 / 2 + kTitleBarExtras;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

bool QtDialogs::execute(FileDialog& settings, QWidget* parent) {
  QFileDialog dialog(parent, settings.title);
  const bool open = settings.kind() == FileDialog::Kind::Open;
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // A typed name of a file that does not exist is returned as it is: the
  // failure, if any, comes when the file is opened.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  // Qt's own dialog, which speaks the program's language, not the desktop's.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  const QStringList filters = NameFiltersOf(settings.filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(SuffixOf(settings.defaultExt));
  if (!settings.fileName.isEmpty()) dialog.selectFile(settings.fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  settings.fileName = dialog.selectedFiles().constFirst();
  return true;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString& text, const QString& caption,
                                            QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(icon, caption, text, QMessageBox::Ok, parent);
  widenForCaption(*box);
  return box;
}

void QtDialogs::message(const QString& text, const QString& caption, QWidget* parent) {
  MakeMessageBox(QMessageBox::NoIcon, text, caption, parent)->exec();
}

void QtDialogs::error(const QString& text, const QString& caption, QWidget* parent) {
  MakeMessageBox(QMessageBox::Critical, text, caption, parent)->exec();
}
