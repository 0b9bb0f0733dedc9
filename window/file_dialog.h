#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class UserDialogs;
class QWidget;

// A file dialog that keeps its settings from one showing to the next: title,
// filter, default extension and the last confirmed file name, which it shows
// filled in the next time it opens.
class FileDialog : public QObject {
  Q_OBJECT

 public:
  enum class Kind { Open, Save };

  FileDialog(Kind kind, UserDialogs& dialogs, QWidget* owner, const QString& objectName);

  Kind kind() const { return kind_; }
  QString title;
  QString filter;      // "description|pattern;pattern|description|pattern"
  QString defaultExt;  // as designed, such as "*.c"
  QString fileName;    // the last confirmed full file name

  // Shows the dialog modally. True when the user confirmed a name, which is
  // then in fileName; false when cancelled, with nothing changed.
  bool execute();

 private:
  Kind kind_;
  UserDialogs& dialogs_;
  QWidget* owner_;
};

// A filter in the name filters of a Qt file dialog:
//   "Lang C|*.c;*.cpp|ALl File|*.*"  ->  {"Lang C (*.c *.cpp)", "ALl File (*.*)"}
QStringList NameFiltersOf(const QString& filter);

// The suffix a Qt file dialog adds to a name typed without one, from a
// default extension written "*.c", ".c" or "c".
QString SuffixOf(const QString& defaultExt);
