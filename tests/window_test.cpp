/*
 * Checks the main window of both program profiles through Qt Test: layout, fonts, tab order,
 * status hints, splitter collapsing, compile output and marks, import decoding and failures,
 * export naming and bytes, and exit codes. Each test builds a Window from a profile, either by
 * name or as a constant, and acts on its TForm1 parts with presses, mouse moves and key clicks.
 * The test queues file-dialog answers on w.dialogs before the press that uses them, and w.dialogs
 * records every message box shown. Each data-driven test pairs a _data slot that adds typed
 * columns with a body that fetches them by the same names and types. The last two tests run the
 * event loop and expect QApplication::exec to return zero.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>

#include <filesystem>
#include <memory>

#include "ceqcheck_profile.h"
#include "collapsing_splitter.h"
#include "compile_work.h"
#include "paslex_profile.h"
#include "results_list.h"
#include "scripted_dialogs.h"
#include "source_editor.h"
#include "support.h"
#include "tform1.h"
#include "window_support.h"

// Keeps no state of its own. Every slot builds its own Window, so rows and tests never share a
// form, a dialog queue or a results list. Qt Test runs the private slots in the order they are
// declared, and each _data slot feeds the slot of the same name.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before any other slot, so keepSettingsApart is in effect before the first Window is
  // built.
  void initTestCase() { keepSettingsApart(); }

  void profiles_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QString>("paneTitle");
    // Position and client size are compared exactly with the form's pos, size and minimumSize, so
    // a row fails if its form is built at any other place or size.
    QTest::newRow("paslex") << "paslex" << "Pascal代码词法分析器" << QPoint(282, 108) << QSize(692, 533)
                            << "Pascal 源代码";
    QTest::newRow("ceqcheck") << "ceqcheck" << "C语言 == 错误分析器" << QPoint(313, 74) << QSize(692, 537)
                              << "源代码";
  }
  void profiles() {
    QFETCH(QString, program);
    QFETCH(QString, caption);
    QFETCH(QPoint, position);
    QFETCH(QSize, client);
    QFETCH(QString, paneTitle);
    // The Window lives on the stack and is destroyed at the end of each row, so every row starts
    // from a fresh form with empty panes.
    Window w(profileNamed(program));
    QCOMPARE(w.form.windowTitle(), caption);
    QCOMPARE(w.form.pos(), position);
    QCOMPARE(w.form.size(), client);
    // A minimum size equal to the designed size means the form cannot shrink below 692 pixels
    // wide, while the next check leaves it free to grow.
    QCOMPARE(w.form.minimumSize(), client);
    QVERIFY(w.form.maximumSize().width() > 10000);  // it may be maximised
    QCOMPARE(w.form.Panel4->text(), paneTitle);
    QCOMPARE(w.form.Panel5->text(), QString("分析结果"));
    QVERIFY(w.form.RichEdit1->document()->isEmpty());
    QVERIFY(w.form.Memo2->document()->isEmpty());
    QCOMPARE(w.form.StatusBar1->currentMessage(), QString());
  }

  void layout_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("paneHeight");
    // 487 and 491 are the client heights 533 and 537 from profiles, less the 27-pixel button bar
    // and the 19-pixel status line: 533 - 27 - 19 = 487.
    QTest::newRow("paslex") << "paslex" << 487;
    QTest::newRow("ceqcheck") << "ceqcheck" << 491;
  }
  void layout() {
    QFETCH(QString, program);
    QFETCH(int, paneHeight);
    Window w(profileNamed(program));
    TForm1& f = w.form;
    QCOMPARE(f.Panel1->geometry(), QRect(0, 0, 692, 27));
    const struct {
      QPushButton* button;
      QString caption;
      int x;
    } buttons[] = {{f.Button1, "导入", 0}, {f.Button3, "编译", 72}, {f.Button2, "导出", 144}, {f.Button4, "退出", 216}};
    // The buttons step 72 pixels apart but are 75 wide, so each overlaps the next by 3 pixels. All
    // of them sit at y=1 inside the 27-pixel bar, and the last one ends at x=291.
    for (const auto& b : buttons) {
      QCOMPARE(b.button->text(), b.caption);
      QCOMPARE(b.button->geometry(), QRect(b.x, 1, 75, 25));
      QCOMPARE(b.button->toolTip(), QString());
    }
    // The panes and handle fill 692 pixels: Panel2 takes 353, the 32-pixel handle follows, and
    // Panel3 starts at 353 + 32 = 385 with 692 - 385 = 307 left.
    QCOMPARE(f.Splitter1->geometry(), QRect(0, 27, 692, paneHeight));
    QCOMPARE(f.Splitter1->handleWidth(), 32);
    QCOMPARE(f.Panel2->geometry(), QRect(0, 0, 353, paneHeight));
    QCOMPARE(f.Panel3->geometry(), QRect(385, 0, 307, paneHeight));
    // Each pane has a 1-pixel border. Titles start at (1,1) and are 2 narrower than their panel,
    // 351 and 305. The text areas start at y=25 and are paneHeight - 26 high, which leaves the
    // bottom border row: 25 + 461 = 486 of 487.
    QCOMPARE(f.Panel4->geometry(), QRect(1, 1, 351, 24));
    QCOMPARE(f.RichEdit1->geometry(), QRect(1, 25, 351, paneHeight - 26));
    QCOMPARE(f.Panel5->geometry(), QRect(1, 1, 305, 24));
    QCOMPARE(f.Memo2->geometry(), QRect(1, 25, 305, paneHeight - 26));
    QCOMPARE(f.StatusBar1->geometry(), QRect(0, 27 + paneHeight, 692, 19));
    QCOMPARE(f.Panel4->alignment(), Qt::AlignCenter);

    // Fonts that show Chinese at the designed character heights.
    QCOMPARE(f.font().pixelSize(), 11);
    QCOMPARE(f.Button1->font().pixelSize(), 11);
    QCOMPARE(f.RichEdit1->font().pixelSize(), 17);
    QCOMPARE(f.Memo2->font().pixelSize(), 17);
    // inFont checks that the editor font and the form font each hold a glyph for a Chinese
    // character, not just that the pixel sizes match.
    QVERIFY(QFontMetrics(f.RichEdit1->font()).inFont(QChar(u'中')));
    QVERIFY(QFontMetrics(f.font()).inFont(QChar(u'导')));

    // Tooltips on the two panes' text only.
    QCOMPARE(f.RichEdit1->toolTip(), QString("源代码编辑区"));
    QCOMPARE(f.Memo2->toolTip(), QString("分析结果区"));
    // Neither pane wraps, so long lines scroll sideways. The results list always shows both scroll
    // bars, while the editor shows its horizontal bar only when needed.
    QCOMPARE(f.RichEdit1->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(f.Memo2->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(f.Memo2->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(f.Memo2->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(f.RichEdit1->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    // The parts can be found by their names.
    for (const char* name : {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5", "Button1", "Button2", "Button3",
                             "Button4", "RichEdit1", "Memo2", "Splitter1", "StatusBar1", "OpenDialog1",
                             "SaveDialog1", "ApplicationEvents1"})
      QVERIFY2(f.findChild<QObject*>(name) != nullptr, name);
  }

  void focusOrder() {
    Window w(kPaslexProfile);
    TForm1& f = w.form;
    // Tab key events move focus only inside an active window, so the form is activated and waited
    // for before any key is sent.
    QApplication::setActiveWindow(&f);
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.Button1->setFocus();
    // The cycle follows the buttons from left to right (x 0, 72, 144, 216), then goes to the
    // results list before the editor. The last step checks that focus wraps back to Button1. Each
    // key goes to whichever widget holds focus now, so one wrong step also breaks every later
    // comparison.
    const QWidget* order[] = {f.Button3, f.Button2, f.Button4, f.Memo2, f.RichEdit1, f.Button1};
    for (const QWidget* next : order) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
  }

  void hints() {
    Window w(kPaslexProfile);
    TForm1& f = w.form;
    const struct {
      const char* name;
      QWidget* part;
      // Hinted and unhinted parts are interleaved, so a hint left over from the previous part
      // shows up as a mismatch. The editor and the list are probed on their viewports, the widgets
      // that take the mouse inside a scroll area.
      QString status;
    } cases[] = {
        {"import", f.Button1, "导入源代码"},
        {"editor", f.RichEdit1->viewport(), "源代码编辑区"},
        {"splitter", f.Splitter1->handle(1), ""},
        {"compile", f.Button3, "词法编译"},
        {"export", f.Button2, "保存编译结果"},
        {"results", f.Memo2->viewport(), "分析结果区"},
        {"results scroll bar", f.Memo2->verticalScrollBar(), "分析结果区"},
        {"exit", f.Button4, "退出程序"},
        {"source pane title", f.Panel4, ""},
        {"results pane title", f.Panel5, ""},
        {"free part of the button bar", f.Panel1, ""},
        {"status line", f.StatusBar1, ""},
    };
    for (const auto& c : cases) {
      // Panel1 is probed at (600, 13): right of the last button, which ends at x=291, and inside
      // the 27-pixel bar.
      const QPoint centre = c.part == f.Panel1 ? QPoint(600, 13) : c.part->rect().center();
      QTest::mouseMove(c.part, centre);
      QVERIFY2(f.StatusBar1->currentMessage() == c.status, c.name);
    }
    // Back on a button, then out of the window.
    QTest::mouseMove(f.Button2, f.Button2->rect().center());
    QCOMPARE(f.StatusBar1->currentMessage(), QString("保存编译结果"));
    // (-50, -50) relative to the form lies outside the window, and leaving the window must clear
    // whatever hint was shown.
    QTest::mouseMove(&f, QPoint(-50, -50));
    QCOMPARE(f.StatusBar1->currentMessage(), QString());
  }

  void splitter() {
    Window w(kPaslexProfile);
    CollapsingSplitter* s = w.form.Splitter1;
    // The two panes share the form width less the 32-pixel handle: 692 - 32 = 660.
    const int total = 692 - 32;
    const struct {
      int x;
      // With 660 to share, a drag to 629 leaves the results pane 31 wide and it stays. A drag to
      // 630 would leave 30, so the pane closes to 0 instead. A drag to 10 holds the source pane at
      // 30. A drag to 680, past the end, closes the results pane.
      QList<int> sizes;
    } drags[] = {
        {total - 31, {total - 31, 31}},  // 31 pixels stay open
        {total - 30, {total, 0}},        // 30 close the results pane
        {300, {300, total - 300}},       // and it opens again
        {10, {30, total - 30}},          // the source pane keeps 30
        {total + 20, {total, 0}},
    };
    for (const auto& d : drags) {
      // Rows build on the state the previous drag left behind: the third row reopens the pane that
      // the second row closed. Reordering them changes what they prove.
      s->dragTo(d.x);
      QCOMPARE(s->sizes(), d.sizes);
    }
    // The same by the mouse, on the handle itself.
    s->dragTo(353);
    // The handle starts at 353 and is 32 wide, so x=16 is its middle. Moving 290 to the right
    // brings it to 643, which leaves the results pane 660 - 643 = 17 pixels. That is under 31, so
    // the pane closes.
    QSplitterHandle* handle = s->handle(1);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(16, 100));
    QTest::mouseMove(handle, QPoint(16 + 290, 100));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(16 + 290, 100));
    QCOMPARE(s->sizes(), QList<int>({total, 0}));
  }

  void compileRefusesSourceWithoutCharacters_data() {
    QTest::addColumn<QString>("text");
    // The rows hold zero, one and three line breaks, and no other character.
    QTest::newRow("empty") << "";
    QTest::newRow("one empty line") << "\n";
    QTest::newRow("several empty lines") << "\n\n\n";
  }
  void compileRefusesSourceWithoutCharacters() {
    QFETCH(QString, text);
    Window w(kPaslexProfile);
    // Earlier results are planted so the test sees the refused compile empty the list as well as
    // show the prompt.
    w.form.Memo2->setPlainText("results of an earlier compile");
    w.form.RichEdit1->setPlainText(text);
    press(w.form.Button3);
    QCOMPARE(w.dialogs.boxes.size(), 1u);
    QCOMPARE(w.dialogs.boxes[0].text, QString("请输入源代码"));
    QCOMPARE(w.dialogs.boxes[0].caption, QString("提示"));
    QVERIFY(!w.dialogs.boxes[0].error);
    QVERIFY(w.form.Memo2->document()->isEmpty());
  }

  void compileAnalysesAnythingElse_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("results");
    QTest::newRow("two characters") << "paslex" << "ab" << "ab   标识符\n分析完毕！";
    QTest::newRow("one character") << "paslex" << "x" << "x   标识符\n分析完毕！";
    // An unterminated quote puts the quoted text on its own line. The error description follows on
    // the next line, led by the same three-space separator that other results place between a
    // token and its category.
    QTest::newRow("wrongly quoted string shows as two lines")
        << "paslex" << "'abc\nx" << "'abc\n   错误引用的常量字符串\nx   标识符\n分析完毕！";
    // An identifier of 5000 units must come back whole on one result line, not cut or wrapped.
    QTest::newRow("long line is whole") << "paslex" << QString(5000, u'a') + "+b"
                                        << QString(5000, u'a') + "   标识符\n+   运算符\nb   标识符\n分析完毕！";
    // ceqcheck lists the source lines that hold an if, from the if to the end of the line, with no
    // category column. For "} else if (x = 1) {" it gives "if (x = 1) {".
    QTest::newRow("if lines end once") << "ceqcheck" << "if (a=b)\nif(a=b)\n} else if (x = 1) {"
                                       << "if (a=b)\nif(a=b)\nif (x = 1) {\n分析完毕！";
  }
  void compileAnalysesAnythingElse() {
    QFETCH(QString, program);
    QFETCH(QString, source);
    QFETCH(QString, results);
    Window w(profileNamed(program));
    w.form.RichEdit1->setPlainText(source);
    press(w.form.Button3);
    QCOMPARE(w.dialogs.boxes.size(), 0u);
    // Results join "token   category" lines with line breaks and end with the closing line, with
    // no break after it.
    QCOMPARE(w.form.Memo2->toPlainText(), results);
    // A second compile starts from an empty list.
    press(w.form.Button3);
    QCOMPARE(w.form.Memo2->toPlainText(), results);
    // Compiling does not change the editor's plain text, and a second press gives the same report,
    // not the first one twice.
    QCOMPARE(w.form.RichEdit1->toPlainText(), source);
  }

  // A compile takes the editor's text in pieces cut after a block's end,
  // whatever the document: lines of their own, lines joined into blocks, a
  // block longer than a piece, characters of two units.
  void theEditorsTextIsTakenInPieces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("joined");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("line breaks only") << "\n\n" << false;
    QTest::newRow("lines") << "begin\nx := 1;\nend." << false;
    QString many;
    // 25000 lines, each with Chinese and a character of two UTF-16 units, make a text that
    // MakeSourceDocument joins into fewer blocks. Here the block count must come out under 25000 +
    // 1 = 25001.
    for (int line = 0; line < 25000; ++line) many += QString("line %1 中文 \U0001F600\n").arg(line);
    QTest::newRow("lines joined into blocks") << many << true;
    // The first block is 3000 units, longer than the 1000-unit piece tried below. A piece may end
    // only after a block, so that piece must hold all 3001 units up to and including the
    // separator.
    QTest::newRow("one block longer than a piece") << QString(3000, u'x') + "\n" + QString(10, u'y') << false;
  }
  void theEditorsTextIsTakenInPieces() {
    QFETCH(QString, text);
    QFETCH(bool, joined);
    const std::unique_ptr<QTextDocument> document = MakeSourceDocument(text, {});
    // For rows not joined, the block count must equal the line breaks plus one; for "lines" that
    // is 2 + 1 = 3 blocks.
    QCOMPARE(document->blockCount() < text.count(u'\n') + 1, joined);
    // toRawText keeps block breaks as U+2029 paragraph separators, so the pieces are compared with
    // that form rather than with toPlainText.
    const QString raw = document->toRawText();
    // Three piece sizes: 1 unit, which forces a block per piece; 1000; and 1 << 20 = 1048576,
    // which can take the whole text in one piece.
    for (const qsizetype pieceUnits : {qsizetype{1}, qsizetype{1000}, qsizetype{1} << 20}) {
      const RawPieces pieces = RawPiecesOf(*document, pieceUnits);
      QString together;
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        together += pieces[i];
        // Every piece except the last must end on a paragraph separator. So no block, and no
        // two-unit character within it, is split between pieces.
        if (i + 1 < pieces.size()) QCOMPARE(pieces[i].back(), QChar(QChar::ParagraphSeparator));
      }
      QCOMPARE(together, raw);
      if (pieceUnits == 1) {  // a block a piece
        for (const QString& piece : pieces) QVERIFY(piece.count(QChar::ParagraphSeparator) <= 1);
        // The last block has no separator of its own, so pieces may number one fewer than blocks.
        // Empty text has one block and may give zero pieces, since 0 + 1 >= 1.
        QVERIFY(pieces.size() + 1 >= static_cast<std::size_t>(document->blockCount()));
      }
      // all_of on an empty range is true, so for empty text HoldsOnlyLineBreaks must also say
      // true.
      QCOMPARE(HoldsOnlyLineBreaks(pieces), std::all_of(raw.begin(), raw.end(), [](QChar c) {
                 return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
               }));
    }
  }

  void longResultsAreExactLines() {
    // More lines than the list keeps one to a block.
    Window w(kPaslexProfile);
    QString source;
    QString results;
    for (int i = 0; i < 40000; ++i) {
      source += QString("a%1 %2\n").arg(i).arg(i);
      results += QString("a%1   标识符\n%2   常数\n").arg(i).arg(i);
    }
    results += "分析完毕！";
    w.form.RichEdit1->setPlainText(source);
    press(w.form.Button3);
    // Lets pending layout run so the scroll bar has its final range before it is read.
    QApplication::processEvents();
    ResultsList* list = w.form.Memo2;
    QCOMPARE(list->toPlainText(), results);
    // Each source line gives two result lines, 40000 × 2 = 80000, and the closing line makes
    // 80001. The scroll bar counts lines, so its maximum lies between 80001 less a page less one
    // and 80000. With a 30-line page that is at least 79970.
    const int lines = 80001;
    const int page = list->verticalScrollBar()->pageStep();
    QVERIFY2(list->verticalScrollBar()->maximum() >= lines - page - 1,
             qPrintable(QString::number(list->verticalScrollBar()->maximum())));
    QVERIFY(list->verticalScrollBar()->maximum() < lines);

    // A new width lays the list out anew; the scroll bar still counts lines.
    w.form.Splitter1->dragTo(200);
    QApplication::processEvents();
    // After the width changes, the range must still be counted in lines, not in the height of
    // rewrapped text.
    QVERIFY(list->verticalScrollBar()->maximum() >= lines - list->verticalScrollBar()->pageStep() - 1);

    // The user's edit in the middle is saved with the rest.
    QTextCursor cursor(list->document());
    // The list's text equals results, so this offset puts the insertion just before the line for
    // a20000, in the middle of the list.
    cursor.setPosition(static_cast<int>(results.indexOf("a20000 ")));
    cursor.insertText("插入的一行\n");
    TempDir dir;
    w.dialogs.answer(QString::fromStdString(dir.file("r.txt")));
    press(w.form.Button2);
    QString want = results;
    want.insert(want.indexOf("a20000 "), "插入的一行\n");
    // The saved file uses CRLF line ends and GBK bytes. It gets a CRLF after the closing line even
    // though the list's text ends without a break.
    want.replace("\n", "\r\n");
    QCOMPARE(bytesOf(ReadFileBytes(dir.file("r.txt"))), bytesOf(Gbk(want.toStdString() + "\r\n")));
  }

  void marksLandOnCharacters_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("colors");
    QTest::addColumn<QString>("bold");
    // Each letter in colors and bold stands for one UTF-16 unit of the source, | stands for a
    // block break, and each string stops after its last marked unit. In the first row, {c} takes
    // nnn, 12 and 'a' take g, and begin and end take B.
    QTest::newRow("ASCII") << "{c}x:=12;\nbegin 'a'\nend" << "nnn...gg.|......ggg" << ".........|BBBBB....|BBB";
    // 中 and 文 take two bytes each, 😀 four bytes and two UTF-16 units.
    QTest::newRow("Chinese") << "{注释}x:='中文😀';\nbegin end" << "nnnn...gggggg" << "..............|BBBBB.BBB";
    // A comment that crosses a line break marks both blocks: (*注 takes three letters before the
    // break and 释*) three after it.
    QTest::newRow("comment over lines") << "(*注\n释*)x" << "nnn|nnn" << "";
    // The second byte of 亄 is "{": the comment opens inside the character.
    QTest::newRow("brace as a second byte") << "亄x}y" << "nnn" << "";
  }
  void marksLandOnCharacters() {
    QFETCH(QString, source);
    QFETCH(QString, colors);
    QFETCH(QString, bold);
    Window w(kPaslexProfile);
    w.form.RichEdit1->setPlainText(source);
    press(w.form.Button3);
    QCOMPARE(colorsOf(w.form.RichEdit1), colors);
    QCOMPARE(boldOf(w.form.RichEdit1), bold);
    // Marks change formatting only; the plain text stays as imported.
    QCOMPARE(w.form.RichEdit1->toPlainText(), source);
  }

  void selectionRestsOnTheLastMark() {
    Window w(kPaslexProfile);
    w.form.RichEdit1->setPlainText("begin {c}");
    press(w.form.Button3);
    // In "begin {c}" the last mark is the comment at 6..9, yet the selection covers only its last
    // unit, 8 to 9. In the second text the selection covers the whole keyword begin, which follows
    // the comment and the Chinese character.
    QCOMPARE(w.form.RichEdit1->textCursor().selectionStart(), 8);
    QCOMPARE(w.form.RichEdit1->textCursor().selectionEnd(), 9);
    w.form.RichEdit1->setPlainText("{c} 中begin;");
    press(w.form.Button3);
    QCOMPARE(w.form.RichEdit1->textCursor().selectedText(), QString("begin"));
  }

  void markUpIsNoEditToUndo() {
    // The mark-up lies over the text: a compile adds no undo step, and undoing
    // an edit made after it leaves none of the mark-up on other characters.
    Window w(kPaslexProfile);
    w.form.RichEdit1->setPlainText("{c} begin 'x'");
    press(w.form.Button3);
    QCOMPARE(colorsOf(w.form.RichEdit1), QString("nnn.......ggg"));
    // setPlainText leaves the editor with no undo history, so any undo step here could only come
    // from the compile.
    QVERIFY(!w.form.RichEdit1->document()->isUndoAvailable());
    QTextCursor cursor(w.form.RichEdit1->document());
    cursor.insertText("ab ");
    // Inserting three units at position 0 moves every mark three to the right: begin's bold goes
    // from 4 to 7. Undo must bring it back to 4.
    QCOMPARE(colorsOf(w.form.RichEdit1), QString("...nnn.......ggg"));
    QCOMPARE(boldOf(w.form.RichEdit1), QString(".......BBBBB"));
    w.form.RichEdit1->undo();
    QCOMPARE(w.form.RichEdit1->toPlainText(), QString("{c} begin 'x'"));
    QCOMPARE(colorsOf(w.form.RichEdit1), QString("nnn.......ggg"));
    QCOMPARE(boldOf(w.form.RichEdit1), QString("....BBBBB"));
  }

  void importDialogSettings_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("defaultExt");
    QTest::newRow("paslex") << "paslex" << "(.txt)|*.txt|Pascal 源程序|*.pas;*.pp;*.dpr;*.lpr;*.inc|所有文件|*" << "";
    // Filters are description|pattern pairs joined by |, and each profile has its own. The paslex
    // profile gives no default extension.
    QTest::newRow("ceqcheck") << "ceqcheck" << "Lang C|*.c;*.cpp|ALl File|*.*" << "*.c";
  }
  void importDialogSettings() {
    QFETCH(QString, program);
    QFETCH(QString, filter);
    QFETCH(QString, defaultExt);
    Window w(profileNamed(program));
    TempDir dir;
    WriteFileBytes(dir.file("a.src"), "a");
    w.dialogs.answer(QString::fromStdString(dir.file("a.src")));
    w.dialogs.answer(std::nullopt);
    // The first press imports a.src and the second is cancelled, but both showings are recorded
    // and compared.
    press(w.form.Button1);
    press(w.form.Button1);
    QCOMPARE(w.dialogs.shown.size(), 2u);
    for (const ScriptedDialogs::Shown& shown : w.dialogs.shown) {
      QCOMPARE(shown.kind, FileDialog::Kind::Open);
      QCOMPARE(shown.title, QString("选择原程序"));
      QCOMPARE(shown.filter, filter);
      QCOMPARE(shown.defaultExt, defaultExt);
    }
    // The second showing offers the name confirmed the first time.
    QCOMPARE(w.dialogs.shown[0].fileName, QString());
    // The cancelled second showing still leaves the text from the first import in the editor.
    QCOMPARE(w.dialogs.shown[1].fileName, QString::fromStdString(dir.file("a.src")));
    QCOMPARE(w.form.RichEdit1->toPlainText(), QString("a"));
  }

  void importDecodes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("GBK") << QByteArray("{\xD6\xD0\xCE\xC4}\r\nx") << "{中文}\nx";
    QTest::newRow("UTF-8") << QByteArray("{\xE4\xB8\xAD\xE6\x96\x87}\nx") << "{中文}\nx";
    QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBFx\ry") << "x\ny";
    // The length is given because the bytes hold NULs: built from a plain C string, the array
    // would stop at the first NUL. The rows also show CRLF and a lone CR each becoming one line
    // break.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE\x2D\x4E\r\0\n\0", 8) << "中\n";
    QTest::newRow("empty") << QByteArray() << "";
  }
  void importDecodes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    Window w(kPaslexProfile);
    TempDir dir;
    // The string_view carries an explicit size so embedded NULs reach the file.
    WriteFileBytes(dir.file("s.txt"), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // Planted text shows that importing leaves the results list alone.
    w.form.Memo2->setPlainText("untouched");
    w.dialogs.answer(QString::fromStdString(dir.file("s.txt")));
    press(w.form.Button1);
    QCOMPARE(w.dialogs.boxes.size(), 0u);
    QCOMPARE(w.form.RichEdit1->toPlainText(), text);
    QCOMPARE(w.form.Memo2->toPlainText(), QString("untouched"));
  }

  void importRichTextWithItsFormatting() {
    Window w(kPaslexProfile);
    TempDir dir;
    // Chinese in code page 936, a font table, a colour table, and each kind
    // of character formatting once.
    WriteFileBytes(dir.file("f.rtf"),
                   "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
                   "{\\f1\\fmodern Courier New;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                   "\\f0\\fs24 {\\b begin} {\\i x}{\\ul y}{\\strike z}{\\cf1 r}{\\f1\\fs40 c}\\par "
                   "{\\cf1 \\'d6\\'d0}{\\i\\cf1 \\{k\\}}\\par}");
    w.dialogs.answer(QString::fromStdString(dir.file("f.rtf")));
    press(w.form.Button1);
    QCOMPARE(w.dialogs.boxes.size(), 0u);
    QTextDocument* document = w.form.RichEdit1->document();
    QCOMPARE(w.form.RichEdit1->toPlainText(), QString("begin xyzrc\n中{k}\n"));
    // In "begin xyzrc\n中{k}\n", x, y, z, r and c sit at 6 to 10. 中 sits at 12, the braces at 13
    // and 15, and k at 14.
    auto format = [&](int position) { return w.form.RichEdit1->shownFormat(position); };
    QCOMPARE(format(0).fontWeight(), QFont::Bold);
    QVERIFY(format(6).fontItalic());
    QVERIFY(format(7).fontUnderline());
    QVERIFY(format(8).fontStrikeOut());
    QCOMPARE(format(9).foreground().color(), QColor(255, 0, 0));
    QCOMPARE(format(10).fontFamilies().toStringList(), QStringList({"Courier New"}));
    QCOMPARE(format(10).fontPointSize(), 20.0);
    QCOMPARE(format(5).fontWeight(), QFont::Normal);
    QVERIFY(!format(5).fontItalic());
    // Importing adds no undo step, so undo cannot bring back the text that was there before.
    QVERIFY(!document->isUndoAvailable());

    // The scan changes colour and bold only: the braces make a comment, navy
    // now, and stay italic.
    press(w.form.Button3);
    // xyzrc is one identifier even though its letters carry different formats. Neither the {k}
    // comment nor 中 gives a report line.
    QCOMPARE(w.form.Memo2->toPlainText(), QString("begin   关键字\nxyzrc   标识符\n分析完毕！"));
    QCOMPARE(format(14).foreground().color(), QColor(0, 0, 128));
    QVERIFY(format(14).fontItalic());
    QCOMPARE(format(12).foreground().color(), QColor(255, 0, 0));  // 中: no mark of the scan
    QVERIFY(format(6).fontItalic());
    QCOMPARE(format(10).fontPointSize(), 20.0);
  }

  void importedChineseGetsItsMarks_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString source = "{注释}s:='中文';\n(*说明*)begin end";
    // The same source in GBK and in UTF-8 must import to the same text and compile to the same
    // report and marks.
    QTest::newRow("GBK") << QByteArray::fromStdString(Gbk(source.toStdString()));
    QTest::newRow("UTF-8") << source.toUtf8();
  }
  void importedChineseGetsItsMarks() {
    QFETCH(QByteArray, bytes);
    Window w(kPaslexProfile);
    TempDir dir;
    WriteFileBytes(dir.file("p.txt"), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    w.dialogs.answer(QString::fromStdString(dir.file("p.txt")));
    press(w.form.Button1);
    QCOMPARE(w.form.RichEdit1->toPlainText(), QString("{注释}s:='中文';\n(*说明*)begin end"));
    press(w.form.Button3);
    // The report shows a string's contents without their quotes: 中文, not '中文'.
    QCOMPARE(w.form.Memo2->toPlainText(),
             QString("s   标识符\n:=   赋值运算符\n中文   常量字符串\n;   分隔符\nbegin   关键字\nend   关键字\n分析完毕！"));
    // Marks count UTF-16 units, so the two Chinese characters in {注释} take two of its four n's,
    // whatever bytes the file held.
    QCOMPARE(colorsOf(w.form.RichEdit1), QString("nnnn...gggg.|nnnnnn"));
    QCOMPARE(boldOf(w.form.RichEdit1), QString("............|......BBBBB.BBB"));
  }

  void everyRichTextSampleCompilesLikeItsText_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("text");
    QTest::newRow("word processor") << "word_verbose.rtf"
                                    << "第一章 Introduction\nPlain, italic, underlined, struck and red.\n中文测试，x := 1;\n";
    QTest::newRow("simple editor") << "editor_minimal.rtf" << "你好, world!\n蓝色\n";
    QTest::newRow("unicode") << "unicode.rtf" << "Café “quoted”\n中文—dash😀 end（\n";
    QTest::newRow("charsets") << "charset134_under_1252.rtf" << "Café 中文中文 naïve\n";
    QTest::newRow("pictures and fields") << "pictures_fields.rtf"
                                         << "Before after.\nBinary: done\nexample 链接 and 3.\nObject gone.\n";
    QTest::newRow("truncated") << "truncated.rtf" << "program Demo;\nbegin\n  writeln('你好');\nend.你\uFFFD";
    QTest::newRow("browser copy") << "browser_copy.rtf"
                                  << "Copied from a page: \n中文 测试\nif (a = b)\n“Quotes” — dash";
  }
  void everyRichTextSampleCompilesLikeItsText() {
    // Each sample shows its text, and compiles to the report of that text
    // imported as plain text.
    QFETCH(QString, sample);
    QFETCH(QString, text);
    Window rich(kPaslexProfile);
    rich.dialogs.answer(TEST_DATA_DIR "/rtf/" + sample);
    press(rich.form.Button1);
    QCOMPARE(rich.dialogs.boxes.size(), 0u);
    // toRawText gives U+2029 between blocks, which is turned into \n to match the row's text.
    QString shown = rich.form.RichEdit1->document()->toRawText();
    shown.replace(QChar::ParagraphSeparator, u'\n');
    QCOMPARE(shown, text);

    TempDir dir;
    // toStdString gives UTF-8, so the plain copy goes through the UTF-8 import path.
    WriteFileBytes(dir.file("plain.txt"), text.toStdString());
    Window plain(kPaslexProfile);
    plain.dialogs.answer(QString::fromStdString(dir.file("plain.txt")));
    press(plain.form.Button1);
    press(rich.form.Button3);
    press(plain.form.Button3);
    // More than one block means the report holds at least one token line besides the closing line,
    // so equal reports are not trivially equal.
    QVERIFY(rich.form.Memo2->document()->blockCount() > 1);
    QCOMPARE(rich.form.Memo2->toPlainText(), plain.form.Memo2->toPlainText());
  }

  void richTextCompilesLikeItsPlainText() {
    const QString data = TEST_DATA_DIR "/rtf/";
    Window rich(kPaslexProfile);
    rich.dialogs.answer(data + "word_pascal.rtf");
    press(rich.form.Button1);
    Window plain(kPaslexProfile);
    plain.dialogs.answer(data + "word_pascal.pas");
    press(plain.form.Button1);
    // Both checks make sure the files were imported and compiled at all before the two reports are
    // compared.
    QVERIFY(rich.form.RichEdit1->toPlainText().contains("这是一个注释"));
    press(rich.form.Button3);
    press(plain.form.Button3);
    QVERIFY(plain.form.Memo2->toPlainText().contains("相等   常量字符串"));
    QCOMPARE(rich.form.Memo2->toPlainText(), plain.form.Memo2->toPlainText());
  }

  void importFailuresKeepTheEditor() {
    TempDir dir;
    std::filesystem::create_directory(dir.file("folder"));
    // mkfifo returns 0 on success. Opening the FIFO must be refused as not a regular file, without
    // waiting for a writer.
    QCOMPARE(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    WriteFileBytes(dir.file("binary"), std::string("MZ\0\0", 4));
    WriteFileBytes(dir.file("utf16"), std::string("i\0f\0", 4));  // UTF-16 without a mark
    WriteFileBytes(dir.file("vanishing.c"), "if (a = b) x();");
    // Each link points at the other, so resolving either one runs into too many levels of symbolic
    // links.
    std::filesystem::create_symlink(dir.file("loop2"), dir.file("loop1"));
    std::filesystem::create_symlink(dir.file("loop1"), dir.file("loop2"));
    {
      std::ofstream sparse(dir.file("sparse.c"), std::ios::binary);
      // Seeking to 5 << 30 = 5368709120 before writing one byte makes a file just over 5 GiB that
      // holds a hole, so it costs little disk space.
      sparse.seekp(std::streamoff{5} << 30);
      sparse.put('x');
    }
    auto path = [&](const char* name) { return QString::fromStdString(dir.file(name)); };
    const struct {
      QString path;
      QString error;
      bool vanishes = false;  // deleted after it was chosen, before it is read
    } cases[] = {
        {path("missing.pas"), "Cannot open file \"" + path("missing.pas") + "\". No such file or directory."},
        {path("vanishing.c"), "Cannot open file \"" + path("vanishing.c") + "\". No such file or directory.", true},
        {path("folder"), "Cannot open file \"" + path("folder") + "\". Is a directory."},
        {path("fifo"), "Cannot open file \"" + path("fifo") + "\". Not a regular file."},
        {"/dev/zero", "Cannot open file \"/dev/zero\". Not a regular file."},
        {"/dev/urandom", "Cannot open file \"/dev/urandom\". Not a regular file."},
        {path("loop1"), "Cannot open file \"" + path("loop1") + "\". Too many levels of symbolic links."},
        {path("sparse.c"), "Cannot open file \"" + path("sparse.c") + "\". File too large."},
        {path("binary"), "Failed to Load Stream."},
        {path("utf16"), "Failed to Load Stream."},
    };
    for (const auto& c : cases) {
      // A fresh Window for each case keeps the box count at one per case.
      Window w(kCeqcheckProfile);
      w.form.RichEdit1->setPlainText("if (a = b) keep();");
      press(w.form.Button3);
      QTextCursor bold(w.form.RichEdit1->document());
      // In "if (a = b) keep();", positions 11 to 15 cover keep. The bold on them checks that
      // formatting survives a failed import, not only the text.
      bold.setPosition(11);
      bold.setPosition(15, QTextCursor::KeepAnchor);
      QTextCharFormat format;
      format.setFontWeight(QFont::Bold);
      bold.mergeCharFormat(format);
      w.dialogs.answer(c.path);
      if (c.vanishes) {
        QVERIFY(std::filesystem::exists(c.path.toStdString()));
        // afterConfirm runs between the dialog's confirmation and the read, so the file exists
        // when chosen and is gone when opened. The lambda refers to c, which stays alive until
        // press returns.
        w.dialogs.afterConfirm = [&] { std::filesystem::remove(c.path.toStdString()); };
      }
      press(w.form.Button1);
      QCOMPARE(w.dialogs.boxes.size(), 1u);
      QCOMPARE(w.dialogs.boxes[0].text, c.error);
      QCOMPARE(w.dialogs.boxes[0].caption, QString("C语言‘==’错误分析器"));
      QVERIFY(w.dialogs.boxes[0].error);
      // The editor keeps its text and its formatting; the results stay.
      QCOMPARE(w.form.RichEdit1->toPlainText(), QString("if (a = b) keep();"));
      QCOMPARE(boldOf(w.form.RichEdit1), QString("...........BBBB"));
      // The report from the compile before the failed import is still there: ceqcheck's line for
      // the if, then the closing line.
      QCOMPARE(w.form.Memo2->toPlainText(), QString("if (a = b) keep();\n分析完毕！"));
    }
  }

  void importReplacesWhatCannotBeDecoded_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("bytes that are no GBK") << QByteArray("a\x80\xFF" "b") << "a\uFFFD\uFFFDb";
    QTest::newRow("UTF-8 cut short, after a mark") << QByteArray("\xEF\xBB\xBF" "a\xE4\xB8") << "a\uFFFD";
    // The length is given because the bytes contain a NUL after x.
    QTest::newRow("UTF-16 with a lone surrogate") << QByteArray("\xFF\xFE\x3D\xD8x\0", 6) << "\uFFFDx";
  }
  void importReplacesWhatCannotBeDecoded() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    Window w(kPaslexProfile);
    TempDir dir;
    WriteFileBytes(dir.file("s.txt"), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    w.dialogs.answer(QString::fromStdString(dir.file("s.txt")));
    press(w.form.Button1);
    QCOMPARE(w.dialogs.boxes.size(), 0u);
    QCOMPARE(w.form.RichEdit1->toPlainText(), text);
  }

  void importHostileRichText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("truncated") << QByteArray("{\\rtf1\\ansi {\\b xyz") << "xyz";
    QTest::newRow("nested a million groups deep")
        << QByteArray("{\\rtf1 a") + QByteArray(1000000, '{') + "b" + QByteArray(1000000, '}') + "c\\par}"
        << "abc\n";
    QTest::newRow("huge binary data") << QByteArray("{\\rtf1 x{\\bin999999999999 abc}") << "x";
    QTest::newRow("bad hex byte") << QByteArray("{\\rtf1 a\\'zzb}") << "a\uFFFDzzb";
    QTest::newRow("unknown code page") << QByteArray("{\\rtf1\\ansicpg99999 x\\'41y}") << "xAy";
    QTest::newRow("unicode out of range") << QByteArray("{\\rtf1 \\u99999?}") << "\uFFFD";
  }
  void importHostileRichText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    Window w(kPaslexProfile);
    TempDir dir;
    WriteFileBytes(dir.file("s.rtf"), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    w.dialogs.answer(QString::fromStdString(dir.file("s.rtf")));
    press(w.form.Button1);
    QCOMPARE(w.dialogs.boxes.size(), 0u);
    QCOMPARE(w.form.RichEdit1->toPlainText(), text);
  }

  void chinesePathsInAndOut() {
    // A learner's folder and files named in Chinese, through both dialogs.
    Window w(kPaslexProfile);
    TempDir dir;
    const std::string folder = dir.file("作业");
    std::filesystem::create_directory(folder);
    WriteFileBytes(folder + "/程序.pas", Gbk("{注释} x := 1;"));
    w.dialogs.answer(QString::fromStdString(folder + "/程序.pas"));
    press(w.form.Button1);
    QCOMPARE(w.form.RichEdit1->toPlainText(), QString("{注释} x := 1;"));
    press(w.form.Button3);
    // No extension is chosen, so the paslex profile appends .txt and the report lands in 报告.txt.
    w.dialogs.answer(QString::fromStdString(folder + "/报告"));
    press(w.form.Button2);
    QCOMPARE(w.dialogs.boxes.size(), 0u);
    QCOMPARE(bytesOf(ReadFileBytes(folder + "/报告.txt")),
             bytesOf(Gbk("x   标识符\r\n:=   赋值运算符\r\n1   常数\r\n;   分隔符\r\n分析完毕！\r\n")));
  }

  void importCancelledChangesNothing() {
    Window w(kPaslexProfile);
    w.form.RichEdit1->setPlainText("x");
    w.form.OpenDialog1->fileName = "/somewhere/a.txt";
    w.dialogs.answer(std::nullopt);
    press(w.form.Button1);
    QCOMPARE(w.form.RichEdit1->toPlainText(), QString("x"));
    // A cancelled dialog keeps the file name set before it, and shows no box.
    QCOMPARE(w.form.OpenDialog1->fileName, QString("/somewhere/a.txt"));
    QCOMPARE(w.dialogs.boxes.size(), 0u);
  }

  void exportNames_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("paslex adds .txt") << "paslex" << "report" << "report.txt";
    QTest::newRow("paslex keeps .txt") << "paslex" << "report.txt" << "report.txt";
    // The .txt test is case-sensitive: REPORT.TXT does not end in .txt, so it gets REPORT.TXT.txt.
    // The ceqcheck profile writes the name exactly as chosen.
    QTest::newRow("paslex compares with case") << "paslex" << "REPORT.TXT" << "REPORT.TXT.txt";
    QTest::newRow("paslex other extension") << "paslex" << "notes.text" << "notes.text.txt";
    QTest::newRow("ceqcheck uses the name") << "ceqcheck" << "report" << "report";
  }
  void exportNames() {
    QFETCH(QString, program);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    Window w(profileNamed(program));
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path()) + "/";
    w.dialogs.answer(folder + chosen);
    press(w.form.Button2);
    QCOMPARE(w.dialogs.boxes.size(), 0u);
    QVERIFY(QFile::exists(folder + written));
    QCOMPARE(QFile(folder + written).size(), 0);  // an empty list gives an empty file
    // Exactly one file, hidden ones included, means the export leaves nothing else behind in the
    // folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // The dialog keeps the name as chosen, not the name with .txt appended.
    QCOMPARE(w.form.SaveDialog1->fileName, folder + chosen);
  }

  void exportFilterIsSetAfterTheFirstConfirmedSave() {
    Window w(kPaslexProfile);
    TempDir dir;
    w.dialogs.answer(std::nullopt);
    w.dialogs.answer(QString::fromStdString(dir.file("r")));
    w.dialogs.answer(std::nullopt);
    // Presses go cancel, confirm, cancel. Only the showing after the first confirmed save carries
    // the filter, and it offers the confirmed name.
    for (int i = 0; i < 3; ++i) press(w.form.Button2);
    QCOMPARE(w.dialogs.shown.size(), 3u);
    QCOMPARE(w.dialogs.shown[0].filter, QString());
    QCOMPARE(w.dialogs.shown[1].filter, QString());
    QCOMPARE(w.dialogs.shown[2].filter, QString("(.txt)|*.txt"));
    QCOMPARE(w.dialogs.shown[2].fileName, QString::fromStdString(dir.file("r")));
    QCOMPARE(w.dialogs.shown[0].kind, FileDialog::Kind::Save);
    QCOMPARE(w.dialogs.shown[0].title, QString());

    Window c(kCeqcheckProfile);
    c.dialogs.answer(QString::fromStdString(dir.file("c")));
    c.dialogs.answer(std::nullopt);
    press(c.form.Button2);
    press(c.form.Button2);
    // In the ceqcheck profile a confirmed save does not set a filter for the next showing.
    QCOMPARE(c.dialogs.shown[1].filter, QString());
  }

  void exportWritesTheReport() {
    Window w(kPaslexProfile);
    TempDir dir;
    WriteFileBytes(dir.file("r.txt"), "an older report that is longer than the new one");
    w.form.RichEdit1->setPlainText("{注释} s := 'abc\nbegin");
    press(w.form.Button3);
    w.dialogs.answer(QString::fromStdString(dir.file("r.txt")));
    press(w.form.Button2);
    const std::string want = Gbk(
        "s   标识符\r\n:=   赋值运算符\r\n'abc\r\n   错误引用的常量字符串\r\nbegin   关键字\r\n分析完毕！\r\n");
    // The older, longer file is replaced: its bytes must equal the new report exactly, with
    // nothing of the old tail left.
    QCOMPARE(bytesOf(ReadFileBytes(dir.file("r.txt"))), bytesOf(want));

    // What the user typed into the list is written as it stands.
    w.form.Memo2->setPlainText("手写的一行\nsecond line\n");
    w.dialogs.answer(QString::fromStdString(dir.file("r.txt")));
    press(w.form.Button2);
    // A list ending in a break gives one final CRLF, not two, while a list without a final break
    // still gets one added. So the empty last block adds nothing.
    QCOMPARE(bytesOf(ReadFileBytes(dir.file("r.txt"))), bytesOf(Gbk("手写的一行\r\nsecond line\r\n")));
  }

  void exportFailuresLoseNothing() {
    TempDir dir;
    std::filesystem::create_directory(dir.file("folder.txt"));
    WriteFileBytes(dir.file("keep.txt"), "keep");
    std::filesystem::create_symlink("/dev/full", dir.file("full.txt"));
    const QString missing = QString::fromStdString(dir.file("no/such/r.txt"));
    const QString folder = QString::fromStdString(dir.file("folder.txt"));
    const struct {
      QString name;
      QString error;
      // RLIM_INFINITY leaves writing unlimited except in the case that sets 4096 bytes.
      rlim_t fileSizeLimit = RLIM_INFINITY;
    } cases[] = {
        {missing, "Cannot create file \"" + missing + "\". No such file or directory."},
        {folder, "Cannot create file \"" + folder + "\". Is a directory."},
        {"/sys/r.txt", "Cannot create file \"/sys/r.txt\". Permission denied."},
        {QString::fromStdString(dir.file("full.txt")), "Stream write error."},
        {QString::fromStdString(dir.file("keep.txt")), "Stream write error.", 4096},
    };
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);  // as the programs do: a limit is a write error
    for (const auto& c : cases) {
      Window w(kPaslexProfile);
      w.form.Memo2->setPlainText(QString(100000, u'x'));
      w.dialogs.answer(c.name);
      rlimit before{};
      ::getrlimit(RLIMIT_FSIZE, &before);
      // Only the soft limit changes and the hard limit is kept, so restoring the old soft limit
      // right after the press is allowed, and later writes by the test are not capped.
      const rlimit limit{c.fileSizeLimit, before.rlim_max};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      press(w.form.Button2);
      ::setrlimit(RLIMIT_FSIZE, &before);
      QCOMPARE(w.dialogs.boxes.size(), 1u);
      QCOMPARE(w.dialogs.boxes[0].text, c.error);
      QCOMPARE(w.dialogs.boxes[0].caption, QString("词法分析器"));
      QVERIFY(w.dialogs.boxes[0].error);
      // 100000 characters cannot fit under a 4096-byte limit. The list must still hold all of them
      // after the failed export.
      QCOMPARE(w.form.Memo2->toPlainText(), QString(100000, u'x'));
    }
    // Failed exports create no file and leave no stray file in the folder; only the three entries
    // made above remain.
    QCOMPARE(QDir(QString::fromStdString(dir.path())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"folder.txt", "full.txt", "keep.txt"}));
    QVERIFY(QDir(folder).isEmpty());
    // The write that failed at the size limit must leave keep.txt with its old four bytes.
    QCOMPARE(bytesOf(ReadFileBytes(dir.file("keep.txt"))), QByteArray("keep"));
  }

  void errorBoxAddsAFullStop_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Stream write error" << "Stream write error.";
    QTest::newRow("digit") << "error 5" << "error 5.";
    QTest::newRow("Chinese") << "错误" << "错误.";
    QTest::newRow("full stop") << "done." << "done.";
    QTest::newRow("parenthesis") << "(x)" << "(x)";
    // A full stop follows a letter, a digit or a Chinese character, but not a full stop or a
    // closing parenthesis. Empty text stays empty.
    QTest::newRow("empty") << "" << "";
  }
  void errorBoxAddsAFullStop() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(text), shown);
  }

  void exitEndsTheProgramWithZero() {
    auto form = std::make_unique<Window>(kPaslexProfile);
    form->form.RichEdit1->setPlainText("never exported");
    // The click is queued until exec has started the event loop. exec must then return 0 even
    // though the editor holds text that was never exported.
    QTimer::singleShot(0, form->form.Button4, &QPushButton::click);
    QCOMPARE(QApplication::exec(), 0);
  }

  void closeBoxEndsTheProgramWithZero() {
    auto form = std::make_unique<Window>(kCeqcheckProfile);
    // Closing the form through its close box must also make exec return 0.
    QTimer::singleShot(0, &form->form, &QWidget::close);
    QCOMPARE(QApplication::exec(), 0);
  }
};

// QTEST_MAIN creates the QApplication and runs the slots. The .moc include gives the Q_OBJECT
// class defined in this source its meta-object code.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
