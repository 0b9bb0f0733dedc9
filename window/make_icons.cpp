// Writes the programs' icon as PNG files, one per size, for installing:
//   make_icons FOLDER NAME  ->  FOLDER/16x16/apps/NAME.png ... 256x256
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

#include "app_icon.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icons FOLDER NAME\n");
    return 2;
  }
  for (int size : kAppIconSizes) {
    const QString folder = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (!QDir().mkpath(folder) ||
        !PaintAppIcon(size).save(QString("%1/%2.png").arg(folder, QString::fromLocal8Bit(argv[2])))) {
      std::fprintf(stderr, "make_icons: cannot write the %dx%d icon\n", size, size);
      return 1;
    }
  }
  return 0;
}
