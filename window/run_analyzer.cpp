#include "run_analyzer.h"

#include <QApplication>

#include <csignal>

#include "app_icon.h"
#include "tform1.h"
#include "user_dialogs.h"

int RunAnalyzer(const AnalyzerProfile& profile, int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is a write error, not a crash
  QApplication application(argc, argv);
  const QString id = QString::fromUtf8(profile.id.data(), static_cast<qsizetype>(profile.id.size()));
  QApplication::setApplicationName(id);
  QGuiApplication::setDesktopFileName(id);
  QApplication::setWindowIcon(AppIcon());

  QtDialogs dialogs;
  TForm1 Form1(profile, dialogs);
  Form1.show();
  return QApplication::exec();
}
