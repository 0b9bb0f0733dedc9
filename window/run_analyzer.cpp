/*
 * Starts the Qt application for one analyzer profile. The memory settings come first, before
 * QApplication exists. Then come the application's name and desktop file name from the profile's
 * UTF-8 id, its icon, the Chinese locale and Qt's translations, and the main window.
 */
#include "run_analyzer.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <csignal>

#include "app_icon.h"
#include "program_start.h"
#include "qt_text.h"
#include "tform1.h"
#include "user_dialogs.h"

bool SpeakChinese() {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  QLocale::setDefault(chinese);
  static QTranslator qtTexts;  // lives as long as the application
  return qtTexts.load(chinese, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
         QApplication::installTranslator(&qtTexts);
}

int RunAnalyzer(const AnalyzerProfile& profile, int argc, char** argv) {
  RestartWithHugePages(argv);
  ReturnLargeBlocksAtOnce();
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is a write error, not a crash
  QApplication application(argc, argv);
  const QString id = QStringOfUtf8(profile.id);
  QApplication::setApplicationName(id);
  QGuiApplication::setDesktopFileName(id);
  QApplication::setWindowIcon(AppIcon());

  SpeakChinese();
  QtDialogs dialogs;
  TForm1 Form1(profile, dialogs);
  Form1.show();
  const QStringList arguments = QApplication::arguments();
  // A zero-delay timer runs openFile only once the event loop has started, after the window is
  // shown. The file name is captured by value.
  if (arguments.size() > 1) QTimer::singleShot(0, &Form1, [&Form1, file = arguments[1]] { Form1.openFile(file); });
  return QApplication::exec();
}
