#pragma once

// What the window's tests share: a window with scripted dialogs, and
// pictures of the editor's text as it is shown.

#include <QByteArray>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QTextCharFormat>
#include <QtTest>

#include <string>

#include "ceqcheck_profile.h"
#include "paslex_profile.h"
#include "scripted_dialogs.h"
#include "source_editor.h"
#include "tform1.h"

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

inline QByteArray bytesOf(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

