/*
 * Keeps a dialog's settings on a QObject owned by its window and leaves the showing to
 * UserDialogs. Two helpers turn the designed filter and default extension into the forms a Qt file
 * dialog takes.
 */
#include "file_dialog.h"

#include <QWidget>

#include "user_dialogs.h"

FileDialog::FileDialog(Kind kind, UserDialogs& dialogs, QWidget* owner, const QString& objectName)
    : QObject(owner), kind_(kind), dialogs_(dialogs), owner_(owner) {
  setObjectName(objectName);
}

bool FileDialog::execute() { return dialogs_.execute(*this, owner_); }

QStringList NameFiltersOf(const QString& filter) {
  QStringList filters;
  const QStringList parts = filter.split(u'|');
  // Parts pair up as description and patterns, so a trailing description with no patterns after it
  // is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    filters << QString("%1 (%2)").arg(parts[i], patterns.join(u' '));
  }
  return filters;
}

QString SuffixOf(const QString& defaultExt) {
  QString suffix = defaultExt;
  if (suffix.startsWith(u'*')) suffix.remove(0, 1);
  if (suffix.startsWith(u'.')) suffix.remove(0, 1);
  return suffix;
}
