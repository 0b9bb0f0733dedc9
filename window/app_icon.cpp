/*
 * Paints the icon with QPainter at any size, each length a fraction of the side, and AppIcon
 * gathers one pixmap for each size in kAppIconSizes into a QIcon.
 */
#include "app_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QImage PaintAppIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;

  // The square.
  QLinearGradient background(0, 0, 0, s);
  background.setColorAt(0, QColor(40, 60, 170));
  background.setColorAt(1, QColor(0, 0, 110));
  QPainterPath square;
  // Inset 3% on every side, with corners of radius 18% of the side.
  square.addRoundedRect(QRectF(0, 0, s, s).adjusted(s * 0.03, s * 0.03, -s * 0.03, -s * 0.03), s * 0.18, s * 0.18);
  painter.fillPath(square, background);

  // The sheet.
  const QRectF sheet(s * 0.2, s * 0.14, s * 0.6, s * 0.72);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(250, 250, 245));
  painter.drawRoundedRect(sheet, s * 0.05, s * 0.05);

  // Lines of source: a keyword, a comment, a constant, a keyword.
  struct Line {
    qreal indent, length;
    QColor color;
    qreal thickness;
  };
  const Line lines[] = {
      {0.00, 0.55, QColor(20, 20, 20), 0.075},
      {0.10, 0.75, QColor(0, 0, 128), 0.05},
      {0.10, 0.50, QColor(0, 128, 0), 0.05},
      {0.00, 0.40, QColor(20, 20, 20), 0.075},
  };
  const qreal margin = sheet.width() * 0.14;
  // Four lines at a fifth of the sheet's height apart, centred on 1/5 to 4/5 of it, since y takes
  // off half the thickness.
  const qreal step = sheet.height() / 5;
  for (int i = 0; i < 4; ++i) {
    const Line& line = lines[i];
    // At least one pixel, so that thin lines still show: at 16 pixels, 16 × 0.05 = 0.8 becomes 1.
    const qreal thickness = std::max<qreal>(1.0, s * line.thickness);
    const qreal y = sheet.top() + step * (i + 1) - thickness / 2;
    const qreal x = sheet.left() + margin + sheet.width() * line.indent;
    // Length is a fraction of the width inside the margins: at 256 pixels the sheet is 153.6 wide,
    // the margins 21.5 each, leaving 110.6, so the first line is about 60.8 long.
    const qreal width = (sheet.width() - 2 * margin) * line.length;
    painter.setBrush(line.color);
    // A radius of half the thickness rounds the ends.
    painter.drawRoundedRect(QRectF(x, y, width, thickness), thickness / 2, thickness / 2);
  }
  return image;
}

QIcon AppIcon() {
  QIcon icon;
  for (int size : kAppIconSizes) icon.addPixmap(QPixmap::fromImage(PaintAppIcon(size)));
  return icon;
}
