#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QStringList>
#include <QWidget>

#include "analyzer_profile.h"
#include "failure.h"
#include "edit_tracker.h"

class ApplicationEvents;
class QAction;
class BusyWork;
class CollapsingSplitter;
class FileDialog;
class ResultsList;
class SourceEditor;
class UserDialogs;
struct WrittenFile;

// The main window that both programs share: a bar of four command buttons
// along the top, the Source editor on the left, the Results list on the
// right, a status line along the bottom. Its profile sets it apart.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  TForm1(const AnalyzerProfile& profile, UserDialogs& dialogs, QWidget* parent = nullptr);
  ~TForm1() override;

  const AnalyzerProfile& profile() const { return profile_; }

  // True while a command's work runs away from the window (see BusyWork):
  // the commands wait, and Escape cancels it.
  bool busy() const;

  // The parts of the window, in the order of their making.
  QFrame* Panel1;  // the button bar
  QPushButton* Button1;  // "导入": import
  QPushButton* Button2;  // "导出": export
  FileDialog* OpenDialog1;
  FileDialog* SaveDialog1;
  QPushButton* Button3;  // "编译": compile
  QFrame* Panel2;  // the source pane
  QFrame* Panel3;  // the results pane
  CollapsingSplitter* Splitter1;
  SourceEditor* RichEdit1;
  ResultsList* Memo2;
  QStatusBar* StatusBar1;
  ApplicationEvents* ApplicationEvents1;
  QPushButton* Button4;  // "退出": exit
  QLabel* Panel4;  // the source pane's title
  QLabel* Panel5;  // the results pane's title
  FileDialog* SavePageDialog;  // where "导出为 HTML…" writes its page
  // "精确检查" in the Results list's context menu: when checked, 编译 runs the
  // profile's precise scan. Remembered between runs. Null when the program
  // has no precise scan: then the menu has no such item.
  QAction* PreciseCheck = nullptr;

  // Imports a file as the import command does once its dialog is confirmed,
  // the dialog remembering the name: for a file named on the command line or
  // dropped on the window.
  void openFile(const QString& path);

 signals:
  // A command's work is done and the window free again (also when it was
  // cancelled).
  void workFinished();

 public slots:
  void Button1Click();  // import a source file into the editor
  void Button2Click();  // export the Results list to a report file
  void Button3Click();  // compile: analyse the editor's text into the Results list
  void Button4Click();  // exit
  void ApplicationEvents1Hint(const QString& hint);  // the hint to the status line
  void exportHtml();    // the source and its results as a web page

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createButtonBar();
  void createPanes();
  void createStatusLine();
  void createPreciseCheck();
  // The scan that 编译 runs now: the precise one when it is chosen.
  const Scan& chosenScan() const;
  void setTabOrder();
  QPushButton* createButton(const char* objectName, const QString& caption, const QString& hint, int x);
  QFrame* createPane(const char* objectName, QLabel*& title, const char* titleName, const QString& caption,
                     QWidget* content);
  void importFile(const QString& path);
  // Shows in the editor where a line of the Results list comes from, or says
  // in the status line why it cannot.
  void showSourceOf(DocSpan span);
  // True when writing `name` would replace a source imported in this run.
  bool replacesImportedSource(const QString& name) const;
  void showWriteFailure(const WrittenFile& written, const QString& name);

  // Shows an error the way every command does: stop icon, the application
  // title as caption, a full stop added when the text ends in a letter,
  // digit or Chinese character.
  void showError(const QString& text);

  const AnalyzerProfile& profile_;
  UserDialogs& dialogs_;
  BusyWork* busy_;
  // Every file imported since the start, the last one last: no report or page
  // ever replaces one of them.
  QStringList imported_;
};

// What the error box says of a failure with a file, in the file commands'
// words, as the platform says them ("Cannot open file "a.pas". No such file or
// directory", "Failed to Load Stream", "Cannot create file ...", "Stream write
// error"); `cause` is the system's description, when there is one.
QString ErrorTextOf(Failure failure, const QString& name, const QString& cause);

// The text of an error box: a full stop is added when the last character
// sorts after ".".   "Failed to Load Stream" -> "Failed to Load Stream."
QString ErrorBoxText(const QString& text);
