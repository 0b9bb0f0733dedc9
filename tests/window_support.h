#pragma once

// What the window's tests share: a window with scripted dialogs, and
// pictures of the editor's text as it is shown.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QtTest>

#include <algorithm>
#include <string>

#include "ceqcheck_profile.h"
#include "paslex_profile.h"
#include "scripted_dialogs.h"
#include "source_editor.h"
#include "tform1.h"

// Keeps the settings that the windows read and write (精确检查) in a folder
// of the test's own, gone at its end: none of the user's are read, and every
// run starts with none. Called before the first window is made.
inline void keepSettingsApart() {
  static QTemporaryDir folder;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
}

// Forgets every setting that a window of either program keeps.
inline void forgetSettings() {
  for (const AnalyzerProfile* profile : {&kPaslexProfile, &kCeqcheckProfile}) {
    const QString name = QString::fromUtf8(profile->id.data(), static_cast<qsizetype>(profile->id.size()));
    QSettings(name, name).clear();
  }
}

inline const AnalyzerProfile& profileNamed(const QString& name) {
  return name == "paslex" ? kPaslexProfile : kCeqcheckProfile;
}

// A window with scripted dialogs, shown.
struct Window {
  explicit Window(const AnalyzerProfile& profile) : form(profile, dialogs) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
  }
  ScriptedDialogs dialogs;
  TForm1 form;
};

// Waits until the window's command has done its work, which it does away
// from the window; true unless that took more than a minute.
inline bool workDone(TForm1& form) {
  if (!form.busy()) return true;
  QSignalSpy finished(&form, &TForm1::workFinished);
  return finished.wait(60000) || !form.busy();
}

// Clicks a command button, as a user does, and waits until its work is done.
inline void press(QPushButton* button) {
  button->click();
  auto* form = qobject_cast<TForm1*>(button->window());
  QVERIFY(form != nullptr);
  QVERIFY(workDone(*form));
}

// Imports a file of these bytes, made in `dir`, as the user does: 导入, the
// name in the open dialog, and the work finished. Returns its path.
inline QString importInto(Window& w, const TempDir& dir, const std::string& name, std::string_view bytes) {
  WriteFileBytes(dir.file(name), bytes);
  const QString path = QString::fromStdString(dir.file(name));
  w.dialogs.answer(path);
  press(w.form.Button1);
  return path;
}

// One character per position of the editor's text as it is shown: '|' for a
// line break, else '.', 'n' navy or 'g' green for colours, and '.' or 'B' for
// bold.
inline QString pictureOf(const SourceEditor* editor, QChar (*describe)(const QTextCharFormat&)) {
  const QString raw = editor->document()->toRawText();
  QString picture;
  for (int i = 0; i < raw.size(); ++i)
    picture += raw[i] == QChar::ParagraphSeparator ? QChar(u'|') : describe(editor->shownFormat(i));
  while (picture.endsWith(u'.') || picture.endsWith(u'|')) picture.chop(1);
  return picture;
}

inline QString colorsOf(const SourceEditor* editor) {
  return pictureOf(editor, [](const QTextCharFormat& format) {
    if (!format.hasProperty(QTextFormat::ForegroundBrush)) return QChar(u'.');
    const QColor color = format.foreground().color();
    return QChar(color == QColor(0, 0, 128) ? u'n' : color == QColor(0, 128, 0) ? u'g' : u'?');
  });
}

inline QString boldOf(const SourceEditor* editor) {
  return pictureOf(editor,
                   [](const QTextCharFormat& format) { return QChar(format.fontWeight() == QFont::Bold ? u'B' : u'.'); });
}

// How a character is painted, told by its pixels.
struct PaintedCharacter {
  double ink = 0;    // the sum, over its pixels, of how far red is from white
  double navy = 0;   // of how far blue is above red: a navy pixel's is half its ink
  double green = 0;  // of how far green is above red
};

// The pixels of one character's place in a picture.
inline PaintedCharacter paintedIn(const QImage& image, const QRect& box) {
  PaintedCharacter painted;
  const QRect inside = box & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      painted.ink += 255 - qRed(pixel);
      painted.navy += std::max(0, qBlue(pixel) - qRed(pixel));
      painted.green += std::max(0, qGreen(pixel) - qRed(pixel));
    }
  }
  return painted;
}

// The ink of a character painted alone in black, in the regular weight of
// a font: what a character that is not bold shows.
inline double regularInk(const QFont& font, QChar character) {
  static QHash<QPair<QString, QChar>, double> known;
  const auto key = qMakePair(font.toString(), character);
  if (const auto found = known.find(key); found != known.end()) return *found;
  QFont regular = font;
  regular.setWeight(QFont::Normal);
  const QFontMetrics metrics(regular);
  QImage image(metrics.horizontalAdvance(character) + 8, metrics.height() + 8, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(regular);
  painter.setPen(Qt::black);
  painter.drawText(QPointF(4, 4 + metrics.ascent()), QString(character));
  painter.end();
  return known[key] = paintedIn(image, image.rect()).ink;
}

// The editor's viewport grabbed once shown, as a user sees its text: the
// selection left off first (the cursor stays where it was) and the cursor
// not painted, the view staying where it is.
inline QImage grabUnselected(SourceEditor* editor) {
  QTextCursor cursor = editor->textCursor();
  if (cursor.hasSelection()) {
    const int top = editor->verticalScrollBar()->value();
    const int left = editor->horizontalScrollBar()->value();
    cursor.clearSelection();
    editor->setTextCursor(cursor);
    editor->verticalScrollBar()->setValue(top);
    editor->horizontalScrollBar()->setValue(left);
  }
  const int cursorWidth = editor->cursorWidth();
  editor->setCursorWidth(0);
  const QImage image = editor->viewport()->grab().toImage();
  editor->setCursorWidth(cursorWidth);
  return image;
}

// Calls visit(character, box) for each character of the lines that show
// whole in the editor's viewport, in order, with the box of its place, and
// visit(QChar::ParagraphSeparator, {}) at the end of each such line.
template <typename Visit>
void forEachCharacterInView(SourceEditor* editor, Visit visit) {
  const QTextDocument* document = editor->document();
  const int last = document->characterCount() - 1;
  const QRect view = editor->viewport()->rect();
  const auto placeOf = [&](int position) {
    QTextCursor at(editor->document());
    at.setPosition(position);
    return editor->cursorRect(at);
  };
  for (int position = editor->cursorForPosition(QPoint(0, 0)).block().position(); position < last; ++position) {
    const QRect place = placeOf(position);
    if (place.top() < 0) continue;
    if (place.bottom() > view.bottom()) break;
    const QChar character = document->characterAt(position);
    if (character == QChar::ParagraphSeparator || character == QChar::LineSeparator) {
      visit(QChar(QChar::ParagraphSeparator), QRect());
      continue;
    }
    const QRect box(QPoint(place.left(), place.top()), QPoint(placeOf(position + 1).left() - 1, place.bottom()));
    if (box.left() < 0 || box.right() > view.right()) continue;  // scrolled sideways out of view
    visit(character, box);
  }
}

// The editor as it is painted (see grabUnselected): for each character of
// the lines that show whole, in order, one letter told by the pixels of its
// place: 'n' navy, 'g' green, 'B' black and bold (half again as much ink as
// the character has in the regular weight), '.' black and regular, ' ' a
// space or nothing painted; '|' ends a line. Ink is told on the red channel,
// which black, navy and green all leave at 0: text in a colour with much red
// (a rich-text file's red, a finding's red wave) shows as nothing.
//   "{c} x := 12;" compiled in paslex  ->  "nnn . .. gg."
inline QString paintedMarks(SourceEditor* editor) {
  const QImage image = grabUnselected(editor);
  QString picture;
  forEachCharacterInView(editor, [&](QChar character, const QRect& box) {
    if (character == QChar::ParagraphSeparator) {
      picture += u'|';
      return;
    }
    const PaintedCharacter painted = paintedIn(image, box);
    if (character.isSpace() || painted.ink < 3 * 255)
      picture += u' ';  // nothing of its own; what shows there is its neighbours' overhang
    else if (painted.navy > 0.3 * painted.ink)
      picture += u'n';
    else if (painted.green > 0.3 * painted.ink)
      picture += u'g';
    else
      picture += painted.ink > 1.25 * regularInk(editor->font(), character) ? u'B' : u'.';
  });
  return picture;
}

// A pixel of a finding's red wave, or of its smoothed edge: red well above
// green and blue. Black, grey, navy, green and white have none such.
inline bool isWaveRed(QRgb pixel) { return qRed(pixel) - std::max(qGreen(pixel), qBlue(pixel)) >= 48; }

// Where the editor paints red waves (see grabUnselected): for each character
// of the lines that show whole, '~' when at least half the columns of its
// place have red in them, '.' when at most two have (a neighbour's wave may
// reach a pixel into it), '?' between; '|' ends a line. `elsewhere` counts
// the red pixels in the viewport that lie neither under a '~' nor within two
// pixels beside one.
//   "if (a = b) x();" with a finding on "="  ->  "......~........", elsewhere 0
struct PaintedWaves {
  QString picture;
  int elsewhere = 0;
};
inline PaintedWaves paintedWaves(SourceEditor* editor) {
  const QImage image = grabUnselected(editor);
  PaintedWaves waves;
  QList<QRect> waved;
  forEachCharacterInView(editor, [&](QChar character, const QRect& box) {
    if (character == QChar::ParagraphSeparator) {
      waves.picture += u'|';
      return;
    }
    int redColumns = 0;
    for (int x = box.left(); x <= box.right(); ++x) {
      bool red = false;
      for (int y = box.top(); y <= box.bottom() && !red; ++y) red = isWaveRed(image.pixel(x, y));
      redColumns += red ? 1 : 0;
    }
    if (2 * redColumns >= box.width()) {
      waves.picture += u'~';
      waved.append(box.adjusted(-2, 0, 2, 0));
    } else {
      waves.picture += redColumns <= 2 ? u'.' : u'?';
    }
  });
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!isWaveRed(image.pixel(x, y))) continue;
      if (std::none_of(waved.begin(), waved.end(), [&](const QRect& box) { return box.contains(x, y); }))
        ++waves.elsewhere;
    }
  }
  return waves;
}

inline QByteArray bytesOf(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

