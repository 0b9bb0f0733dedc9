// The window used again and again: imports after compiles, edits between
// compiles, results that lead back to the source, files from outside, a
// window made larger, long work.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "busy_work.h"
#include "qt_text.h"
#include "collapsing_splitter.h"
#include "file_dialog.h"
#include "results_list.h"
#include "run_analyzer.h"
#include "support.h"
#include "user_dialogs.h"
#include "window_support.h"

namespace {

// Right-clicks the editor `area`, reads the items of its context menu and
// chooses `choice` among them, if given. The menu is modal: it is read, then
// closed, once it shows.
QStringList rightClick(QAbstractScrollArea* area, const QString& choice = {}) {
  // Returns the menu's item texts in their order, or an empty list if no popup showed.
  // QApplication::sendEvent below does not return while the modal menu is open, so a 10 ms timer
  // polls from inside the menu's own event loop. It collects every item, triggers the match for a
  // non-empty `choice`, closes the menu and stops itself. If `choice` names no item, nothing is
  // triggered.
  QStringList actions;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* action : menu->actions()) {
      actions << action->text();
      if (!choice.isEmpty() && action->text() == choice) action->trigger();
    }
    menu->close();
    poll.stop();
  });
  poll.start(10);
  // The point is in area coordinates, so (5,5) lies inside the viewport that receives the event.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), area->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(area->viewport(), &event);
  return actions;
}

namespace fs = std::filesystem;

// Everything a character is shown with that an import or a compile may set.
QString describe(const QTextCharFormat& format) {
  // Seven space-separated fields. The colour is "-" when no foreground is set at all, so an unset
  // colour and an explicit default colour compare as different.
  return QString("%1 %2 %3 %4 %5 %6 %7")
      .arg(format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color().name() : "-")
      .arg(format.fontWeight())
      .arg(format.fontItalic())
      .arg(format.fontUnderline())
      .arg(format.fontStrikeOut())
      .arg(format.fontFamilies().toStringList().join(","))
      .arg(format.fontPointSize());
}

// The editor's text and how each of its characters is shown.
QStringList shownText(const SourceEditor* editor) {
  // toRawText keeps the block separators, so every character, including each line break, yields
  // one entry that pairs it with shownFormat at the same raw index.
  const QString raw = editor->document()->toRawText();
  QStringList shown;
  for (int i = 0; i < raw.size(); ++i) shown << QString(raw[i]) + " " + describe(editor->shownFormat(i));
  return shown;
}

// Puts the Results list's cursor on the line that reads `line`.
QTextCursor lineOfResults(ResultsList* list, const QString& line) {
  // QTextDocument::find returns a cursor selecting the first match, or a null cursor if there is
  // none. Clearing the selection leaves the position at the end of the match, which is still on
  // that line.
  QTextCursor cursor = list->document()->find(line);
  cursor.clearSelection();
  return cursor;
}

}  // namespace

class WindowUseTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before any test slot.
  void initTestCase() { keepSettingsApart(); }

  void everyImportStartsClean() {
    Window w(kPaslexProfile);
    TempDir dir;
    // "begin {c} x := 'y'; end" is 23 characters, and the compile marks bold only 0–4 and 20–22
    // ("begin" and "end"), giving "BBBBB...............BBB".
    importInto(w, dir, "a.pas", "begin {c} x := 'y'; end");
    press(w.form.Button3);
    QCOMPARE(boldOf(w.form.RichEdit1), QString("BBBBB...............BBB"));
    // The same file again, then another: no mark-up, no bold, nothing typed in bold.
    for (const char* name : {"a.pas", "b.pas"}) {
      importInto(w, dir, name, "begin {c} x := 'y'; end");
      QCOMPARE(colorsOf(w.form.RichEdit1), QString());
      QCOMPARE(boldOf(w.form.RichEdit1), QString());
      // The cursor is put after "end", whose bold was just cleared. The inserted " z" would pick
      // up any format still left on that character.
      QTextCursor end(w.form.RichEdit1->document());
      end.movePosition(QTextCursor::End);
      w.form.RichEdit1->setTextCursor(end);
      w.form.RichEdit1->insertPlainText(" z");
      QCOMPARE(boldOf(w.form.RichEdit1), QString());
    }
  }

  void plainTextAfterRichTextShowsNoneOfItsFormatting() {
    Window w(kPaslexProfile);
    TempDir dir;
    // \fs40 is in half-points (20 pt). "red" is bold, italic and colour 1 of the table, in Courier
    // New.
    importInto(w, dir, "r.rtf",
               "{\\rtf1{\\fonttbl{\\f0 Courier New;}}{\\colortbl;\\red255\\green0\\blue0;}"
               "\\f0\\fs40{\\b\\i\\cf1 red} rest\\par}");
    QCOMPARE(w.form.RichEdit1->shownFormat(0).foreground().color(), QColor(255, 0, 0));
    w.form.RichEdit1->moveCursor(QTextCursor::Start);  // the cursor on the red word
    importInto(w, dir, "p.txt", "plain text");
    // A window that never held the RTF gives the reference; the per-character formats and the
    // typing format must both match it.
    Window fresh(kPaslexProfile);
    importInto(fresh, dir, "p.txt", "plain text");
    QCOMPARE(shownText(w.form.RichEdit1), shownText(fresh.form.RichEdit1));
    QCOMPARE(describe(w.form.RichEdit1->currentCharFormat()), describe(fresh.form.RichEdit1->currentCharFormat()));
  }

  void staleMarkUpGoesWithTheNextCompile() {
    Window w(kPaslexProfile);
    // Indices: "12" is 5–6 and "{ note }" is 9–16, so one compile shows ".....gg..nnnnnnnn" and
    // "begin" (18–22) is the only bold.
    w.form.RichEdit1->setPlainText("x := 12; { note } begin");
    press(w.form.Button3);
    QCOMPARE(colorsOf(w.form.RichEdit1), QString(".....gg..nnnnnnnn"));
    QTextCursor brace(w.form.RichEdit1->document());
    brace.setPosition(9);
    // With the brace gone the text is "x := 12;  note } begin": "note" becomes a plain word, "}" a
    // lone character, and "begin" now starts at 17.
    brace.deleteChar();  // the "{"
    press(w.form.Button3);
    QVERIFY(w.form.Memo2->toPlainText().contains("note   标识符\n}特殊字符"));
    // The old comment colour on 9–16 must be gone. Only "12" keeps its colour, and bold moves with
    // "begin" to 17–21.
    QCOMPARE(colorsOf(w.form.RichEdit1), QString(".....gg"));
    QCOMPARE(boldOf(w.form.RichEdit1), QString(".................BBBBB"));
  }

  void editsThenACompileLookLikeAFreshImport_data() {
    // Each row is a source, then the span [position, position+removed) that is replaced by
    // `typed`. For example, "replace Chinese" turns "{注释} '中文' end" into "{说明x}} '中文' end".
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("typed");
    // Typing "{" at 0 opens a comment over text that was already coloured by the first compile.
    QTest::newRow("open a comment") << "x := 1; y := 'a';\nbegin end" << 0 << 0 << "{";
    QTest::newRow("close a string") << "s := 'abc\nbegin" << 9 << 0 << "'";
    // Removing the "\n" at index 3 joins "{a}" and "begin" into one line.
    QTest::newRow("delete a line break") << "{a}\nbegin\n(* b *) 12" << 3 << 1 << "";
    QTest::newRow("type inside a keyword") << "begin end" << 2 << 0 << "x";
    QTest::newRow("replace Chinese") << "{注释} '中文' end" << 1 << 2 << "说明x}";
    QTest::newRow("paste lines") << "a b c" << 2 << 1 << "{\n\n}12\n'x'";
  }
  void editsThenACompileLookLikeAFreshImport() {
    QFETCH(QString, source);
    QFETCH(int, position);
    QFETCH(int, removed);
    QFETCH(QString, typed);
    TempDir dir;
    // The window is edited after a compile, then compiled again. A second window imports the same
    // final text and compiles once; the per-character display, the results and the selection must
    // all be the same.
    Window w(kPaslexProfile);
    importInto(w, dir, "s.pas", source.toStdString());
    press(w.form.Button3);
    QTextCursor cursor(w.form.RichEdit1->document());
    // Selecting and then inserting replaces the span. When `removed` is 0 it is a plain insertion.
    cursor.setPosition(position);
    cursor.setPosition(position + removed, QTextCursor::KeepAnchor);
    cursor.insertText(typed);
    press(w.form.Button3);

    Window fresh(kPaslexProfile);
    // The edited text is written under another file name, so the fresh window starts from exactly
    // that text.
    importInto(fresh, dir, "edited.pas", w.form.RichEdit1->toPlainText().toStdString());
    press(fresh.form.Button3);
    QCOMPARE(shownText(w.form.RichEdit1), shownText(fresh.form.RichEdit1));
    QCOMPARE(w.form.Memo2->toPlainText(), fresh.form.Memo2->toPlainText());
    QCOMPARE(w.form.RichEdit1->textCursor().selectedText(), fresh.form.RichEdit1->textCursor().selectedText());
  }

  void richTextKeepsItsFormattingWhereNoMarkLies() {
    Window w(kPaslexProfile);
    TempDir dir;
    // The document text is "abc {x} def 12". The escaped braces are literal characters, and "abc
    // {x} def" carries red italic from the file.
    importInto(w, dir, "r.rtf", "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}{\\i\\cf1 abc \\{x\\} def} 12\\par}");
    press(w.form.Button3);
    QTextCursor cursor(w.form.RichEdit1->document());
    cursor.setPosition(0);
    // Inserting at 0 shifts everything by 2: "a" is at 2, "{" at 6 and "12" at 14–15.
    cursor.insertText("q ");  // typed in the red italic's format
    press(w.form.Button3);
    SourceEditor* e = w.form.RichEdit1;
    QCOMPARE(e->shownFormat(2).foreground().color(), QColor(255, 0, 0));  // "a": the file's red
    QVERIFY(e->shownFormat(2).fontItalic());
    // Where a compile mark falls on the file's red italic, the mark's colour replaces the red
    // while the italic stays.
    QCOMPARE(e->shownFormat(6).foreground().color(), QColor(0, 0, 128));  // "{": a comment now
    QVERIFY(e->shownFormat(6).fontItalic());                               // and still italic
    QCOMPARE(e->shownFormat(15).foreground().color(), QColor(0, 128, 0));  // "12"
  }

  void exportOverAnImportedFileIsRefused_data() {
    // `program` picks the profile. `target` is relative to the temporary directory.
    // "sub/../demo.c" and "link.c" both name the imported source by another path.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("source");  // imported first
    QTest::addColumn<QString>("later");   // imported after it, if anything
    QTest::addColumn<QString>("target");  // as typed into the save dialogs
    QTest::newRow("ceqcheck, the same name") << "ceqcheck" << "demo.c" << "" << "demo.c";
    QTest::newRow("ceqcheck, another path") << "ceqcheck" << "demo.c" << "" << "sub/../demo.c";
    QTest::newRow("ceqcheck, a link") << "ceqcheck" << "demo.c" << "" << "link.c";
    QTest::newRow("ceqcheck, an earlier import") << "ceqcheck" << "demo.c" << "other.c" << "demo.c";
    QTest::newRow("paslex, .txt added") << "paslex" << "prog.txt" << "" << "prog";
    // victim.txt is imported before prog.txt. Typing "victim" still aims at it once ".txt" is
    // added.
    QTest::newRow("paslex, an earlier import, .txt added") << "paslex" << "victim.txt" << "prog.txt" << "victim";
  }
  void exportOverAnImportedFileIsRefused() {
    // Neither the report nor the web page ever replaces a source imported
    // since the start.
    QFETCH(QString, program);
    QFETCH(QString, source);
    QFETCH(QString, later);
    QFETCH(QString, target);
    Window w(profileNamed(program));
    TempDir dir;
    // The sub directory makes "sub/../demo.c" resolve inside the temporary directory.
    fs::create_directory(dir.file("sub"));
    // The link is created before the import and points at the source's path.
    fs::create_symlink(dir.file(source.toStdString()), dir.file("link.c"));
    const std::string original = "if (a = b) x();\n";
    importInto(w, dir, source.toStdString(), original);
    if (!later.isEmpty()) importInto(w, dir, later.toStdString(), "if (c = d) y();\n");
    // A compile comes before the two exports, so both have a result to write.
    press(w.form.Button3);
    const QString typed = QString::fromStdString(dir.path()) + "/" + target;
    // The answer is queued for the save dialog that Button2 opens.
    w.dialogs.answer(typed);
    press(w.form.Button2);
    // In the paslex rows the refusal names the path with ".txt" appended, for example "…/prog"
    // becomes "…/prog.txt", and the web page is offered that same name.
    const QString written = program == "paslex" ? typed + ".txt" : typed;
    w.dialogs.answer(written);
    w.form.exportHtml();
    QVERIFY(workDone(w.form));
    // Exactly two boxes: the report's, then the page's. Both are errors, and the source bytes must
    // be unchanged.
    QCOMPARE(w.dialogs.boxes.size(), 2u);
    QCOMPARE(w.dialogs.boxes[0].text,
             "Cannot create file \"" + written + "\". The report would replace the source that was imported.");
    QCOMPARE(w.dialogs.boxes[1].text,
             "Cannot create file \"" + written + "\". The page would replace the source that was imported.");
    QVERIFY(w.dialogs.boxes[0].error && w.dialogs.boxes[1].error);
    QCOMPARE(ReadFileBytes(dir.file(source.toStdString())), original);
  }

  void aFileNamedOnTheCommandLineIsImported() {
    Window w(kCeqcheckProfile);
    TempDir dir;
    WriteFileBytes(dir.file("given.c"), "if (a = b) x();\n");
    // The path is given relative to the current directory, as a command line would give it.
    const QString relative = QDir::current().relativeFilePath(QString::fromStdString(dir.file("given.c")));
    w.form.openFile(relative);
    QVERIFY(workDone(w.form));
    QCOMPARE(w.form.RichEdit1->toPlainText(), QString("if (a = b) x();\n"));
    // The open dialog offers it the next time, as after an import.
    w.dialogs.answer(std::nullopt);
    press(w.form.Button1);
    QCOMPARE(w.dialogs.shown.back().fileName, QString::fromStdString(dir.file("given.c")));
    // Errors show as an import's.
    w.form.openFile(QString::fromStdString(dir.file("missing.c")));
    QVERIFY(workDone(w.form));
    QCOMPARE(w.dialogs.boxes.size(), 1u);
    QCOMPARE(w.dialogs.boxes[0].text,
             "Cannot open file \"" + QString::fromStdString(dir.file("missing.c")) + "\". No such file or directory.");
  }

  void aDroppedFileIsImported() {
    Window w(kPaslexProfile);
    TempDir dir;
    WriteFileBytes(dir.file("dropped.pas"), "begin end");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.file("dropped.pas")))});
    // The file is dropped on the results, on the compile button and on the editor. Each must
    // accept the drag and import the file.
    for (QWidget* target : {static_cast<QWidget*>(w.form.Memo2->viewport()), static_cast<QWidget*>(w.form.Button3),
                            static_cast<QWidget*>(w.form.RichEdit1->viewport())}) {
      // The text is reset on each pass, so "begin end" can only come from this drop.
      w.form.RichEdit1->setPlainText("before");
      const QPoint at = target->rect().center();
      QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &drop);
      // While it is imported, the window takes no other file.
      QVERIFY(w.form.busy());
      QDragEnterEvent again(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &again);
      QVERIFY(!again.isAccepted());
      QVERIFY(workDone(w.form));
      QCOMPARE(w.form.RichEdit1->toPlainText(), QString("begin end"));
    }
    // The open dialog remembers the last dropped file, as it does after an import.
    QCOMPARE(w.form.OpenDialog1->fileName, QString::fromStdString(dir.file("dropped.pas")));
    // Dropped text is text, as before.
    QMimeData text;
    text.setText("typed");
    // Mime data with only text goes through the editor's usual text drop, so "typed" is inserted
    // and nothing is imported.
    w.form.RichEdit1->setPlainText("");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.form.RichEdit1->viewport(), &enter);
    QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.form.RichEdit1->viewport(), &move);
    QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.form.RichEdit1->viewport(), &drop);
    QCOMPARE(w.form.RichEdit1->toPlainText(), QString("typed"));
  }

  void partsKeepTheirPlacesWhenTheWindowGrows() {
    Window w(kPaslexProfile);
    TForm1& f = w.form;
    for (const QSize size : {QSize(1200, 800), QSize(692, 533)}) {
      f.resize(size);
      QTest::qWait(10);
      QCOMPARE(f.size(), size);
      // The top panel is 27 high and the status bar 19. At 1200×800 the panes get 754, so the
      // status bar sits at y=781.
      const int paneHeight = size.height() - 27 - 19;
      QCOMPARE(f.Panel1->geometry(), QRect(0, 0, size.width(), 27));
      QCOMPARE(f.StatusBar1->geometry(), QRect(0, 27 + paneHeight, size.width(), 19));
      // The right panel keeps a width of 307 at the right edge, 893 at width 1200. The left panel
      // fills the rest minus 32 (861 at width 1200).
      QCOMPARE(f.Panel3->geometry(), QRect(size.width() - 307, 0, 307, paneHeight));
      QCOMPARE(f.Panel2->geometry(), QRect(0, 0, size.width() - 307 - 32, paneHeight));
      // Button4 keeps a fixed place at (216,1), whatever the width.
      QCOMPARE(f.Button4->geometry(), QRect(216, 1, 75, 25));
    }
    // A smaller request is clamped to 692×533, the second size tested.
    f.resize(300, 200);  // no smaller than designed
    QCOMPARE(f.size(), QSize(692, 533));
  }

  void resultsLeadBackToTheSource() {
    Window w(kPaslexProfile);
    // Indices: ":=" is 2–3, "begin" 12–16, "y" 18 and "end" 20–22. "中" is one character at 10.
    w.form.RichEdit1->setPlainText("x := 1;\n  中 begin y\nend");
    press(w.form.Button3);
    ResultsList* list = w.form.Memo2;
    SourceEditor* editor = w.form.RichEdit1;
    // The list's scroll position is kept, so Enter can be checked to leave it alone.
    const int scroll = list->verticalScrollBar()->value();

    // A double click on a line selects its token.
    QTextCursor line = lineOfResults(list, "begin   关键字");
    // The click lands at the middle of the cursor rectangle at the end of "begin   关键字", which is
    // on that result line.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->cursorRect(line).center());
    QCOMPARE(editor->textCursor().selectedText(), QString("begin"));
    QCOMPARE(editor->textCursor().selectionStart(), 12);
    // Enter on another: its token; the list stays where it was.
    list->setFocus();
    list->setTextCursor(lineOfResults(list, ":=   赋值运算符"));
    // Return on a result line must select its token, not insert a line break into the list.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(editor->textCursor().selectionStart(), 2);
    QCOMPARE(editor->textCursor().selectedText(), QString(":="));
    QCOMPARE(list->verticalScrollBar()->value(), scroll);
    QVERIFY(list->toPlainText().startsWith("x   标识符\n:=   赋值运算符\n"));  // Enter typed nothing

    // After an edit before it, the same characters.
    QTextCursor before(editor->document());
    // Seven characters are inserted before every token, so "y" moves from 18 to 25.
    before.insertText("var z;\n");
    list->setTextCursor(lineOfResults(list, "y   标识符"));
    QTest::keyClick(list, Qt::Key_Enter);
    QCOMPARE(editor->textCursor().selectedText(), QString("y"));
    QCOMPARE(editor->textCursor().selectionStart(), 25);

    // Nothing for the last line, nor for a token that was deleted.
    QTextCursor y = editor->textCursor();
    // "y" is deleted and the cursor goes back to 0. From then on, neither the final line nor the
    // line for "y" may move or select anything.
    y.removeSelectedText();
    editor->moveCursor(QTextCursor::Start);
    for (const QString& text : {QString("分析完毕！"), QString("y   标识符")}) {
      list->setTextCursor(lineOfResults(list, text));
      QTest::keyClick(list, Qt::Key_Return);
      QCOMPARE(editor->textCursor().position(), 0);
      QVERIFY(!editor->textCursor().hasSelection());
    }
    // The next compile's lines lead to the text as it now is.
    press(w.form.Button3);
    list->setTextCursor(lineOfResults(list, "end   关键字"));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(editor->textCursor().selectionStart(), 26);
  }

  void linesOfALongListLeadBackToo() {
    // More lines than the list keeps one to a block, and a C check's lines.
    Window w(kCeqcheckProfile);
    QString source;
    // Each of the 60000 lines is its own statement. The list ends up with fewer blocks than that,
    // so one block holds several result lines.
    for (int i = 0; i < 60000; ++i) source += QString("  if (a%1 = b) x();\n").arg(i);
    w.form.RichEdit1->setPlainText(source);
    press(w.form.Button3);
    ResultsList* list = w.form.Memo2;
    QVERIFY(list->document()->blockCount() < 60000);
    // The jump must select the statement without its two leading spaces, in editor block 54321,
    // the line it came from.
    list->setTextCursor(lineOfResults(list, "if (a54321 = b) x();"));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(w.form.RichEdit1->textCursor().selectedText(), QString("if (a54321 = b) x();"));
    QCOMPARE(w.form.RichEdit1->textCursor().block().blockNumber(), 54321);
  }

  void aLongImportedSourceIsTheSameSource() {
    // More lines than the editor keeps one to a block: imported, several
    // share a block; shown, scrolled, compiled, jumped to and edited, they
    // are the lines of the same text typed in.
    QString source;
    // 25000 lines of comment, identifier, assignment and string. The imported editor must end up
    // with fewer than 10000 blocks.
    for (int i = 0; i < 25000; ++i) source += QString("{c%1} v%1 := 'x';\n").arg(i);
    TempDir dir;
    Window imported(kPaslexProfile);
    importInto(imported, dir, "long.pas", source.toStdString());
    Window typed(kPaslexProfile);
    typed.form.RichEdit1->setPlainText(source);
    SourceEditor* editor = imported.form.RichEdit1;
    QVERIFY(editor->document()->blockCount() < 10000);
    QCOMPARE(editor->toPlainText(), typed.form.RichEdit1->toPlainText());
    // Both editors must have the same scroll range. At the same scroll value, the same point must
    // map to the same character.
    QCOMPARE(editor->verticalScrollBar()->maximum(), typed.form.RichEdit1->verticalScrollBar()->maximum());
    for (Window* w : {&imported, &typed}) w->form.RichEdit1->verticalScrollBar()->setValue(20000);
    QCOMPARE(editor->cursorForPosition({5, 5}).position(), typed.form.RichEdit1->cursorForPosition({5, 5}).position());

    // Both windows are compiled, and their results must match line for line.
    const auto compileBoth = [&] {
      press(imported.form.Button3);
      press(typed.form.Button3);
      QCOMPARE(imported.form.Memo2->toPlainText(), typed.form.Memo2->toPlainText());
    };
    // indexOf finds the first occurrence of `text` and the colour is read there. An unset
    // foreground gives an invalid QColor, so "v12345" shows no colour at all.
    const auto colorAt = [](SourceEditor* in, const QString& text) {
      const QTextCharFormat format = in->shownFormat(static_cast<int>(in->toPlainText().indexOf(text)));
      return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor();
    };
    compileBoth();
    QCOMPARE(colorAt(editor, "{c12345}"), QColor(0, 0, 128));
    QCOMPARE(colorAt(editor, "'x';\n{c12346}"), QColor(0, 128, 0));
    QCOMPARE(colorAt(editor, "v12345"), QColor());

    ResultsList* list = imported.form.Memo2;
    list->setTextCursor(lineOfResults(list, "v12345   标识符"));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(editor->textCursor().selectedText(), QString("v12345"));
    // The selection must start at the identifier's offset in the plain source, even though several
    // lines share a block.
    QCOMPARE(editor->textCursor().selectionStart(), source.indexOf("v12345 "));

    // An edit inside a block of several lines, then a compile.
    for (Window* w : {&imported, &typed}) {
      QTextCursor cursor(w->form.RichEdit1->document());
      cursor.setPosition(static_cast<int>(source.indexOf("{c12345}")));
      // "begin\n" is six characters, inserted in the middle of a shared block. The comment
      // produces no result line, so "begin" is listed right before "v12345", whose offset moves by
      // 6.
      cursor.insertText("begin\n");
    }
    compileBoth();
    QVERIFY(list->toPlainText().contains("begin   关键字\nv12345   标识符"));
    list->setTextCursor(lineOfResults(list, "v12345   标识符"));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(editor->textCursor().selectionStart(), source.indexOf("v12345 ") + 6);
  }

  void longWorkShowsItself() {
    Window w(kPaslexProfile);
    // The form owns the BusyWork. Button1 and Button3 are the buttons to disable, and RichEdit1 is
    // the editor to make read-only while work runs.
    auto* busy = new BusyWork(&w.form, w.form.StatusBar1, {w.form.Button1, w.form.Button3}, {w.form.RichEdit1});
    // The last progress bar and hint label under the status bar are taken, the newest of each.
    auto* bar = w.form.StatusBar1->findChildren<QProgressBar*>().last();
    auto* escape = w.form.StatusBar1->findChildren<QLabel*>("CancelHint").last();
    QSignalSpy finished(busy, &BusyWork::finished);
    bool duringShown = false, duringDisabled = false, duringBusyPointer = false, duringReadOnly = false;
    // Queued before start(). It runs at 500 ms inside finished.wait, while the 900 ms work is
    // still going, and records what is shown then.
    QTimer::singleShot(500, [&] {
      duringShown = bar->isVisible() && escape->isVisible() && escape->text() == "Esc 取消";
      duringDisabled = !w.form.Button1->isEnabled() && !w.form.Button3->isEnabled();
      duringBusyPointer = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
      duringReadOnly = w.form.RichEdit1->isReadOnly();
    });
    int answer = 0;
    // The first lambda runs off the GUI thread. Its result is passed to the second only after it
    // returns, so `answer` is still 0 right after start().
    busy->start(
        [](const std::stop_token&) {
          std::this_thread::sleep_for(std::chrono::milliseconds(900));
          return 42;
        },
        [&](int result) { answer = result; });
    QVERIFY(busy->busy());  // the work goes on while start() has returned
    QCOMPARE(answer, 0);
    QVERIFY(finished.wait(10000));
    QCOMPARE(answer, 42);
    QVERIFY(duringShown && duringDisabled && duringBusyPointer && duringReadOnly);
    // Once finished, every busy sign is undone: bar and hint hidden, buttons enabled, editor
    // writable, no override cursor.
    QVERIFY(!bar->isVisible() && !escape->isVisible());
    QVERIFY(w.form.Button1->isEnabled() && !w.form.RichEdit1->isReadOnly());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // Short work shows no bar.
    bool shortShown = true;
    // A 200 ms job is sampled at 100 ms; the bar must not be visible by then.
    QTimer::singleShot(100, [&] { shortShown = bar->isVisible(); });
    busy->start([](const std::stop_token&) { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }, [] {});
    QVERIFY(finished.wait(10000));
    QVERIFY(!shortShown);
  }

  void escapeCancelsWork() {
    // Work that goes on until it is told to stop: Escape frees the window at
    // once, the work stops, and what it would have done is never done.
    Window w(kPaslexProfile);
    // The parent form keeps ownership, as above.
    auto* busy = new BusyWork(&w.form, w.form.StatusBar1, {w.form.Button1}, {w.form.RichEdit1});
    std::atomic<bool> stopped = false;
    bool continued = false;
    busy->start(
        [&stopped](const std::stop_token& stop) {
          while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
          stopped = true;
        },
        [&] { continued = true; });
    QTest::qWait(50);
    QVERIFY(busy->busy() && w.form.RichEdit1->isReadOnly());
    // Escape must give the window back at once, before the worker has seen the stop.
    QTest::keyClick(w.form.RichEdit1, Qt::Key_Escape);
    QVERIFY(!busy->busy());
    QVERIFY(w.form.Button1->isEnabled() && !w.form.RichEdit1->isReadOnly());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // QTRY_VERIFY keeps processing events until the worker has stopped. The 50 ms wait after it
    // lets any late completion run, and `continued` must stay false.
    QTRY_VERIFY(stopped);
    QTest::qWait(50);
    QVERIFY(!continued);
  }

  void statusLineIsEmptyAfterADragEndingOverTheSplitter() {
    Window w(kPaslexProfile);
    TForm1& f = w.form;
    QSplitterHandle* handle = f.Splitter1->handle(1);
    // Hovering the editor sets that status message, which must be cleared by the press and release
    // on the handle below.
    QTest::mouseMove(f.RichEdit1->viewport(), QPoint(50, 50));
    QCOMPARE(f.StatusBar1->currentMessage(), QString("源代码编辑区"));
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(16, 100));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(16, 100));
    QCOMPARE(f.StatusBar1->currentMessage(), QString());
  }

  void dialogsAndBoxesSpeakChinese() {
    // SpeakChinese must succeed before the dialogs are built, so their texts are checked in
    // Chinese.
    QVERIFY(SpeakChinese());
    for (const auto& [mode, accept] :
         {std::pair{QFileDialog::AcceptOpen, "打开"}, std::pair{QFileDialog::AcceptSave, "保存"}}) {
      QFileDialog dialog;
      // Qt's own dialog is used, so its QDialogButtonBox can be found and read.
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setAcceptMode(mode);
      QDialogButtonBox* buttons = dialog.findChild<QDialogButtonBox*>();
      QVERIFY(buttons != nullptr);
      QStringList texts;
      // "&" mnemonic markers are removed before the texts are compared.
      for (QAbstractButton* button : buttons->buttons()) texts << button->text().remove(u'&');
      // Each may name its key in brackets: "打开(O)".
      const QString all = texts.join(",");
      QVERIFY2(all.contains(QString::fromUtf8(accept)) && all.contains("取消"), qPrintable(all));
    }
    // The boxes from MakeMessageBox use the same language; the OK button text starts with "确定".
    const auto box = MakeMessageBox(QMessageBox::NoIcon, "请输入源代码", "提示", nullptr);
    QVERIFY(box->button(QMessageBox::Ok)->text().startsWith("确定"));
  }

  void theHintBoxIsWideEnoughForItsCaption() {
    const auto box = MakeMessageBox(QMessageBox::NoIcon, "请输入源代码", "提示", nullptr);
    box->show();
    // The box must be wider than its caption by at least 150 pixels.
    QVERIFY(box->width() >= box->fontMetrics().horizontalAdvance("提示") + 150);
  }

  void theSourceAsAWebPage() {
    // The page of the editor's text is the page the console tool writes of
    // the file, title and all.
    Window w(kPaslexProfile);
    TempDir dir;
    // The file name is in Chinese and the content is GBK-encoded. The "<b>" tags must come out
    // escaped in the page.
    importInto(w, dir, "页.pas", Gbk("{<b>注释</b>} x := 'a&b'; begin end"));
    // The menu is read without choosing anything, only to see that the export item is there.
    const QStringList actions = rightClick(w.form.RichEdit1);
    QVERIFY2(actions.contains("导出为 HTML…"), qPrintable(actions.join(",")));

    w.dialogs.answer(QString::fromStdString(dir.file("page.html")));
    w.form.exportHtml();
    QVERIFY(workDone(w.form));
    QCOMPARE(w.dialogs.shown.back().title, QString("导出为 HTML"));
    QCOMPARE(w.dialogs.boxes.size(), 0u);
    // The console tool is run on the same file, and its output must equal the exported page byte
    // for byte.
    const RunResult cli = RunProgram(PASLEX_CLI, {"--html", dir.file("页.pas")});
    QCOMPARE(cli.status, 0);
    QVERIFY(ReadFileBytes(dir.file("page.html")) == cli.out);
    QVERIFY(cli.out.find("&lt;b&gt;") != std::string::npos);

    // Not over the imported source.
    w.dialogs.answer(QString::fromStdString(dir.file("页.pas")));
    w.form.exportHtml();
    QVERIFY(workDone(w.form));
    QCOMPARE(w.dialogs.boxes.size(), 1u);
    QVERIFY(w.dialogs.boxes[0].text.endsWith("The page would replace the source that was imported."));
  }

  void thePreciseCheckFromTheResultsMenu() {
    // A right click on the results, 精确检查 chosen in the menu; then 编译
    // and the page are the precise check's, as the console tool's.
    Window w(kCeqcheckProfile);
    TempDir dir;
    const std::string source = "int a = 0, b = 1;\nif (a = b) a++;\nif (a <= b) b = 2;\n";
    importInto(w, dir, "c.c", source);
    // Choosing the item from the results' context menu must turn on PreciseCheck.
    const QStringList actions = rightClick(w.form.Memo2, "精确检查");
    QVERIFY2(actions.contains("精确检查"), qPrintable(actions.join(",")));
    QVERIFY(w.form.PreciseCheck->isChecked());

    press(w.form.Button3);
    // In precise mode only the "a = b" line is reported, and "a <= b" is not.
    QCOMPARE(w.form.Memo2->toPlainText(), QString("if (a = b) a++;\n分析完毕！"));
    w.dialogs.answer(QString::fromStdString(dir.file("page.html")));
    w.form.exportHtml();
    QVERIFY(workDone(w.form));
    const RunResult cli = RunProgram(CEQCHECK_CLI, {"--html", "--precise", dir.file("c.c")});
    QCOMPARE(cli.status, 0);
    QVERIFY(ReadFileBytes(dir.file("page.html")) == cli.out);
    // Without --precise the console tool writes a different page, so the equality above depends on
    // the precise mode.
    QVERIFY(RunProgram(CEQCHECK_CLI, {"--html", dir.file("c.c")}).out != cli.out);
  }

  void pascalSourcesCanBeChosen() {
    // Each profile's filter string is split into entries and compared exactly, in order.
    QCOMPARE(NameFiltersOf(QStringOfUtf8(kPaslexProfile.importFilter)),
             QStringList({"(.txt) (*.txt)", "Pascal 源程序 (*.pas *.pp *.dpr *.lpr *.inc)", "所有文件 (*)"}));
    QCOMPARE(NameFiltersOf(QStringOfUtf8(kCeqcheckProfile.openFilter)),
             QStringList({"Lang C (*.c *.cpp)", "ALl File (*.*)"}));
  }
};

// QTEST_MAIN supplies main and the QApplication. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(WindowUseTest)
#include "window_use_test.moc"
