// The window while the text is worked on, tested by what it paints: marks
// that stay on the characters the user did not touch, results that lead to
// their tokens after edits elsewhere and to nothing in another document, a
// view that keeps its place, and commands that leave the window free while
// they work.
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QThreadPool>
#include <QToolTip>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "results_list.h"
#include "support.h"
#include "window_support.h"

namespace {

namespace fs = std::filesystem;

// Does to the editor what a step says, as a user does it:
//   "at N": the cursor to position N;  "select N M": [N, M) selected;
//   "type TEXT": TEXT typed, "\n" as Return;  "delete": the Delete key;
//   "paste TEXT": TEXT pasted with Ctrl+V;  "undo": Ctrl+Z;  "redo": Ctrl+Shift+Z;
//   "end": Ctrl+End;  "compose TEXT", "commit TEXT": an input method shows
//   TEXT being composed, then gives it.
void perform(SourceEditor* editor, const QString& step) {
  const QString verb = step.section(u' ', 0, 0);
  const QString rest = step.section(u' ', 1);
  QTextCursor cursor = editor->textCursor();
  if (verb == "at") {
    cursor.setPosition(rest.toInt());
    editor->setTextCursor(cursor);
  } else if (verb == "select") {
    cursor.setPosition(rest.section(u' ', 0, 0).toInt());
    cursor.setPosition(rest.section(u' ', 1, 1).toInt(), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
  } else if (verb == "type") {
    const QStringList lines = rest.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) QTest::keyClick(editor, Qt::Key_Return);
      QTest::keyClicks(editor, lines[i]);
    }
  } else if (verb == "delete") {
    QTest::keyClick(editor, Qt::Key_Delete);
  } else if (verb == "paste") {
    QApplication::clipboard()->setText(rest);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  } else if (verb == "undo") {
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
  } else if (verb == "redo") {
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  } else if (verb == "end") {
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
  } else if (verb == "compose" || verb == "commit") {
    QInputMethodEvent event(verb == "compose" ? rest : QString(), {});
    if (verb == "commit") event.setCommitString(rest);
    QApplication::sendEvent(editor, &event);
  } else {
    QFAIL(qPrintable("no such step: " + step));
  }
  QApplication::processEvents();
}

// The last n lines of a picture of the editor.
QString lastLines(const QString& picture, qsizetype n) {
  const QStringList lines = picture.split(u'|');
  return lines.mid(std::max<qsizetype>(0, lines.size() - n)).join(u'|');
}

// A picture of text shown without marks: every character black and regular.
QString plain(const QString& text) {
  QString picture;
  for (QChar c : text) picture += c == u'\n' ? u'|' : c.isSpace() ? u' ' : u'.';
  return picture;
}

// Puts the Results list's cursor on the last line that reads `line`.
QTextCursor lastLineOfResults(ResultsList* list, const QString& line) {
  QTextCursor end(list->document());
  end.movePosition(QTextCursor::End);
  QTextCursor found = list->document()->find(line, end, QTextDocument::FindBackward);
  found.clearSelection();
  return found;
}

// Where a result leads: double-clicked (or Enter pressed) on its line, what
// the editor then selects, as "TEXT@START"; empty when it selects nothing.
QString jumpFrom(TForm1& form, const QString& result, bool byEnter) {
  ResultsList* list = form.Memo2;
  SourceEditor* editor = form.RichEdit1;
  QTextCursor unselected = editor->textCursor();
  unselected.clearSelection();
  editor->setTextCursor(unselected);
  form.StatusBar1->clearMessage();
  const QTextCursor line = lastLineOfResults(list, result);
  if (line.isNull()) return "no result " + result;
  list->setTextCursor(line);
  if (byEnter) {
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
  } else {
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->cursorRect(line).center());
  }
  const QTextCursor selected = editor->textCursor();
  if (!selected.hasSelection()) return {};
  return selected.selectedText() + "@" + QString::number(selected.selectionStart());
}

// Lines of Pascal that a compile marks, many of them.
QString manyMarkedLines(int count) {
  QStringList lines;
  for (int i = 0; i < count; ++i) lines << "{c} x := 12;";
  return lines.join(u'\n');
}

// Conditions, one of them an assignment that the precise check finds.
const QString kConditions = "int a = 0, b = 1;\nif (a = b) a++;\nif (a <= b) b = 2;\nif ((a = b)) b++;";

// A scan that takes its time over each piece of the text it is given, and
// counts them: long work to cancel.
std::atomic<int> slowPiecesSeen = 0;
class SlowScanner final : public Scanner {
 public:
  explicit SlowScanner(const ScanOutput& output) : lines_(output.lines) {}
  void read(std::string_view, std::size_t) override {
    ++slowPiecesSeen;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  void finish() override { lines_.addLine(kAnalysisComplete, {}); }
  OpenState open() const override { return {}; }
  void reopen(OpenState) override {}

 private:
  LineSink& lines_;
};
// paslex's window running a scanner of the test's own.
template <typename TestScanner>
AnalyzerProfile profileScanningWith() {
  static const Scan scan{
      .start = [](const ScanOutput& output) -> std::unique_ptr<Scanner> { return std::make_unique<TestScanner>(output); },
      .cuttable = false,
      .linesAreFindings = false,
      .rules = {},
  };
  AnalyzerProfile profile = kPaslexProfile;
  profile.scan = &scan;
  return profile;
}

AnalyzerProfile slowProfile() { return profileScanningWith<SlowScanner>(); }

// A scan that finds every "?" and every character of two bytes (a Chinese
// one), and tells them, last first, at the end: findings that no report line
// points at, as a lexical scan's errors are.
class QueryScanner final : public Scanner {
 public:
  explicit QueryScanner(const ScanOutput& output) : output_(output) {}
  void read(std::string_view piece, std::size_t base) override {
    for (std::size_t i = 0; i < piece.size(); ++i) {
      const auto byte = static_cast<unsigned char>(piece[i]);
      if (byte == '?') {
        found_.push_back({{base + i, 1}, Rule::IllegalCharacter});
      } else if (byte >= 0x80) {
        found_.push_back({{base + i, 2}, Rule::UnclosedString});
        ++i;
      }
    }
  }
  void finish() override {
    for (auto finding = found_.rbegin(); finding != found_.rend(); ++finding) output_.findings.addFinding(*finding);
    output_.lines.addLine(kAnalysisComplete, {});
  }
  OpenState open() const override { return {}; }
  void reopen(OpenState) override {}

 private:
  ScanOutput output_;
  std::vector<Finding> found_;
};
AnalyzerProfile queryProfile() { return profileScanningWith<QueryScanner>(); }

// The item "精确检查" of the Results list's context menu, or null.
QAction* preciseItemOf(TForm1& form) {
  const std::unique_ptr<QMenu> menu = form.Memo2->makeContextMenu(QPoint(1, 1));
  for (QAction* action : menu->actions())
    if (action->text() == "精确检查") return action;
  return nullptr;
}

// Checks or unchecks "精确检查" in the Results list's context menu, as a user
// does: by choosing the item when it is not as wanted.
void choosePrecise(TForm1& form, bool on) {
  QAction* item = preciseItemOf(form);
  QVERIFY(item != nullptr);
  if (item->isChecked() != on) item->trigger();
  QCOMPARE(item->isChecked(), on);
}

// A picture of text with red waves under the characters at `waved`, as
// paintedWaves() tells it.
QString wavesAt(const QString& text, const QList<int>& waved) {
  QString picture;
  for (int i = 0; i < text.size(); ++i) picture += text[i] == u'\n' ? u'|' : waved.contains(i) ? u'~' : u'.';
  return picture;
}

// The tooltip shown when the pointer rests over the character at `position`.
QString tooltipOver(SourceEditor* editor, int position) {
  QToolTip::hideText();
  QTextCursor at(editor->document());
  at.setPosition(position);
  const QRect before = editor->cursorRect(at);
  at.setPosition(position + 1);
  const QPoint middle((before.left() + editor->cursorRect(at).left()) / 2, before.center().y());
  QHelpEvent help(QEvent::ToolTip, middle, editor->viewport()->mapToGlobal(middle));
  QApplication::sendEvent(editor->viewport(), &help);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace

class WindowEditsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { keepSettingsApart(); }

  void init() { forgetSettings(); }

  void preciseCheckInTheMenu_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("offered");
    QTest::newRow("ceqcheck") << "ceqcheck" << true;
    QTest::newRow("paslex, which has no precise check") << "paslex" << false;
  }
  void preciseCheckInTheMenu() {
    QFETCH(QString, program);
    QFETCH(bool, offered);
    Window w(profileNamed(program));
    QAction* item = preciseItemOf(w.form);
    QCOMPARE(item != nullptr, offered);
    if (!item) return;
    QVERIFY(item->isCheckable());
    QVERIFY(!item->isChecked());  // the heuristic, until the user chooses otherwise
    QVERIFY(item->isEnabled());
  }

  void findingsLandOnCharacters() {
    // a 中 😀 b \n x: bytes a 0, 中 1-2, 😀 3-6, b 7, CR LF 8-9, x 10;
    // characters a 0, 中 1, 😀 2-3 (two units), b 4, the break 5, x 6.
    PositionMap map;
    AnalysedTextBuilder builder(&map);
    builder.append(u"a中\U0001F600b\nx");
    QCOMPARE(builder.finish().size(), 13u);
    constexpr Rule I = Rule::IllegalCharacter;
    constexpr Rule S = Rule::UnclosedString;
    const struct {
      const char* name;
      std::vector<Finding> findings;
      QString want;  // "[start,end)" and I or S, for each
    } cases[] = {
        {"one byte", {{{0, 1}, I}}, "[0,1)I"},
        {"the second byte of a GBK character", {{{2, 1}, I}}, "[1,2)I"},
        {"a character of four bytes, two units", {{{3, 4}, S}}, "[2,4)S"},
        {"no bytes", {{{7, 0}, I}}, "[4,5)I"},
        {"a line break", {{{8, 2}, I}}, "[5,6)I"},
        {"out of order", {{{10, 1}, S}, {{0, 1}, I}}, "[0,1)I [6,7)S"},
        {"overlapping", {{{0, 3}, I}, {{1, 7}, S}}, "[0,2)I [2,5)S"},
        {"inside another", {{{0, 8}, I}, {{3, 1}, S}}, "[0,5)I"},
    };
    for (const auto& c : cases) {
      QStringList got;
      for (const DocFinding& finding : FindingsInEditor(c.findings, map))
        got << QString("[%1,%2)%3").arg(finding.span.start).arg(finding.span.end).arg(finding.rule == I ? "I" : "S");
      QVERIFY2(got.join(u' ') == c.want, qPrintable(QString("%1: %2").arg(c.name, got.join(u' '))));
    }
  }

  void findingsFollowEdits_data() {
    QTest::addColumn<QStringList>("steps");  // after 精确检查 and 编译; also "precise on|off", "compile"
    QTest::addColumn<QString>("text");       // the editor's text then
    QTest::addColumn<QList<int>>("waved");   // where red waves show then
    QTest::addColumn<QString>("results");

    // int a = 0, b = 1;     positions 0 to 16, the break 17
    // if (a = b) a++;       18 to 32 (the "=" 24), 33
    // if (a <= b) b = 2;    34 to 51, 52
    // if ((a = b)) b++;     53 to 69
    const QString precise = "if (a = b) a++;\n分析完毕！";
    const QString heuristic = "if (a = b) a++;\nif (a <= b) b = 2;\nif ((a = b)) b++;\n分析完毕！";
    QTest::newRow("compiled") << QStringList{} << kConditions << QList<int>{24} << precise;
    QTest::newRow("a keystroke before")
        << QStringList{"at 0", "type x"} << "x" + kConditions << QList<int>{25} << precise;
    QTest::newRow("a keystroke after, on the same line")
        << QStringList{"at 30", "type +"} << QString(kConditions).insert(30, u'+') << QList<int>{24} << precise;
    QTest::newRow("typed right after the =")
        << QStringList{"at 25", "type ="} << QString(kConditions).insert(25, u'=') << QList<int>{24} << precise;
    QTest::newRow("typed over the =") << QStringList{"select 24 25", "type +"}
                                      << QString(kConditions).replace(24, 1, u'+') << QList<int>{} << precise;
    QTest::newRow("typed over the =, undone")
        << QStringList{"select 24 25", "type +", "undo"} << kConditions << QList<int>{24} << precise;
    QTest::newRow("the line before deleted")
        << QStringList{"select 0 18", "delete"} << kConditions.mid(18) << QList<int>{6} << precise;
    QTest::newRow("precise off, compiled")
        << QStringList{"precise off", "compile"} << kConditions << QList<int>{} << heuristic;
    QTest::newRow("precise off and on, compiled")
        << QStringList{"precise off", "compile", "precise on", "compile"} << kConditions << QList<int>{24} << precise;
    QTest::newRow("a line added, compiled")
        << QStringList{"at 53", "type if (b = a) b++;\n", "compile"}
        << QString(kConditions).insert(53, "if (b = a) b++;\n") << QList<int>{24, 59}
        << "if (a = b) a++;\nif (b = a) b++;\n分析完毕！";
  }
  void findingsFollowEdits() {
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(QList<int>, waved);
    QFETCH(QString, results);
    TempDir dir;
    Window w(kCeqcheckProfile);
    importInto(w, dir, "conditions.c", kConditions.toStdString());
    choosePrecise(w.form, true);
    press(w.form.Button3);
    SourceEditor* editor = w.form.RichEdit1;
    editor->setFocus();
    for (const QString& step : steps) {
      if (step.startsWith("precise "))
        choosePrecise(w.form, step == "precise on");
      else if (step == "compile")
        press(w.form.Button3);
      else
        perform(editor, step);
    }
    QCOMPARE(editor->toPlainText(), text);
    const PaintedWaves painted = paintedWaves(editor);
    QCOMPARE(painted.picture, wavesAt(text, waved));
    QCOMPARE(painted.elsewhere, 0);
    QCOMPARE(w.form.Memo2->toPlainText(), results);
    // The waves are drawn over the text, not kept in it.
    for (int position = 1; position <= text.size(); ++position) {
      QTextCursor after(editor->document());
      after.setPosition(position);
      QCOMPARE(after.charFormat().underlineStyle(), QTextCharFormat::NoUnderline);
    }
  }

  void preciseCheckIsRemembered() {
    TempDir dir;
    {
      Window first(kCeqcheckProfile);
      choosePrecise(first.form, true);
    }
    Window second(kCeqcheckProfile);
    QVERIFY(second.form.PreciseCheck->isChecked());
    importInto(second, dir, "conditions.c", kConditions.toStdString());
    press(second.form.Button3);
    QCOMPARE(second.form.Memo2->toPlainText(), QString("if (a = b) a++;\n分析完毕！"));
    QCOMPARE(paintedWaves(second.form.RichEdit1).picture, wavesAt(kConditions, {24}));
    choosePrecise(second.form, false);
    Window third(kCeqcheckProfile);
    QVERIFY(!third.form.PreciseCheck->isChecked());
  }

  void findingsSayWhatTheyAreInTooltips() {
    TempDir dir;
    Window w(kCeqcheckProfile);
    importInto(w, dir, "conditions.c", kConditions.toStdString());
    choosePrecise(w.form, true);
    press(w.form.Button3);
    SourceEditor* editor = w.form.RichEdit1;
    QCOMPARE(tooltipOver(editor, 24), QString("赋值被用作条件的真假值"));
    QCOMPARE(tooltipOver(editor, 23), QString("源代码编辑区"));  // the blank before
    QCOMPARE(tooltipOver(editor, 60), QString("源代码编辑区"));  // the "=" that is meant
    perform(editor, "select 24 25");
    perform(editor, "type +");
    QCOMPARE(tooltipOver(editor, 24), QString("源代码编辑区"));
    perform(editor, "undo");
    QCOMPARE(tooltipOver(editor, 24), QString("赋值被用作条件的真假值"));
  }

  void pascalLexicalErrorsAreWaved() {
    // x := 'ab;      positions 0 to 8 (the quote 5), the break 9
    // ? {open        10 to 16 (the "?" 10, the "{" 12)
    TempDir dir;
    Window w(kPaslexProfile);
    const QString text = "x := 'ab;\n? {open";
    importInto(w, dir, "errors.pas", text.toStdString());
    press(w.form.Button3);
    SourceEditor* editor = w.form.RichEdit1;
    PaintedWaves painted = paintedWaves(editor);
    QCOMPARE(painted.picture, wavesAt(text, {5, 6, 7, 8, 10, 12}));
    QCOMPARE(painted.elsewhere, 0);
    QCOMPARE(tooltipOver(editor, 6), QString("字符串常量没有在本行结束"));
    QCOMPARE(tooltipOver(editor, 10), QString("非法字符"));
    QCOMPARE(tooltipOver(editor, 12), QString("注释直到文件末尾都没有结束"));
    QCOMPARE(tooltipOver(editor, 14), QString("源代码编辑区"));
    // Mended and compiled again: no wave is left.
    perform(editor, "select 10 11");
    perform(editor, "type ;");
    perform(editor, "at 17");
    perform(editor, "type }");
    perform(editor, "at 9");
    perform(editor, "type '");
    press(w.form.Button3);
    painted = paintedWaves(editor);
    QCOMPARE(painted.picture, wavesAt(editor->toPlainText(), {}));
    QCOMPARE(painted.elsewhere, 0);
  }

  void everyFindingOfAScanShows() {
    // A scan's findings in any order, on characters of one or two bytes.
    // a?b        positions 0 to 2, the break 3
    // 中文 ?     4 to 7
    TempDir dir;
    const AnalyzerProfile profile = queryProfile();
    Window w(profile);
    QVERIFY(w.form.PreciseCheck == nullptr);
    const QString text = "a?b\n中文 ?";
    importInto(w, dir, "query.txt", "a?b\n\xD6\xD0\xCE\xC4 ?");
    press(w.form.Button3);
    QCOMPARE(w.form.RichEdit1->toPlainText(), text);
    const PaintedWaves painted = paintedWaves(w.form.RichEdit1);
    QCOMPARE(painted.picture, wavesAt(text, {1, 4, 5, 7}));
    QCOMPARE(painted.elsewhere, 0);
    QCOMPARE(tooltipOver(w.form.RichEdit1, 1), QString("非法字符"));
    QCOMPARE(tooltipOver(w.form.RichEdit1, 5), QString("字符串常量没有在本行结束"));
    QCOMPARE(tooltipOver(w.form.RichEdit1, 2), QString("源代码编辑区"));
  }

  void marksAndResultsFollowEdits_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("painted");  // the last lines in view, as paintedMarks() tells them
    QTest::addColumn<QString>("first");    // a result, double-clicked
    QTest::addColumn<QString>("firstLeadsTo");
    QTest::addColumn<QString>("second");  // another, Enter pressed on it
    QTest::addColumn<QString>("secondLeadsTo");

    // {note} x := 12;          positions 0 to 14, the break 15
    // begin y := 'abc' end.    positions 16 to 36
    const QString pascal = "{note} x := 12;\nbegin y := 'abc' end.";
    const QString compiled = "nnnnnn . .. gg.|BBBBB . .. ggggg BBB.";
    const QString twelve = "12   常数";
    const QString end = "end   关键字";
    QTest::newRow("paslex, compiled") << "paslex" << pascal << QStringList{} << compiled << twelve << "12@12" << end
                                      << "end@33";
    QTest::newRow("paslex, typed before a mark")
        << "paslex" << pascal << QStringList{"at 12", "type 3"} << "nnnnnn . .. .gg.|BBBBB . .. ggggg BBB." << twelve
        << "12@13" << end << "end@34";
    QTest::newRow("paslex, typed inside a mark")
        << "paslex" << pascal << QStringList{"at 3", "type XY"} << "nnn..nnn . .. gg.|BBBBB . .. ggggg BBB."
        << twelve << "12@14" << end << "end@35";
    QTest::newRow("paslex, typed after a mark")
        << "paslex" << pascal << QStringList{"at 14", "type 5"} << "nnnnnn . .. gg..|BBBBB . .. ggggg BBB." << twelve
        << "12@12" << end << "end@34";
    QTest::newRow("paslex, typed inside a keyword")
        << "paslex" << pascal << QStringList{"at 18", "type x"} << "nnnnnn . .. gg.|BB.BBB . .. ggggg BBB."
        << "begin   关键字" << "" << end << "end@34";
    QTest::newRow("paslex, typed after the last character")
        << "paslex" << pascal << QStringList{"end", "type ;"} << "nnnnnn . .. gg.|BBBBB . .. ggggg BBB.." << twelve
        << "12@12" << end << "end@33";
    QTest::newRow("paslex, a line deleted")
        << "paslex" << pascal << QStringList{"select 0 16", "delete"} << "BBBBB . .. ggggg BBB." << twelve << ""
        << end << "end@17";
    QTest::newRow("paslex, a line deleted, then undone")
        << "paslex" << pascal << QStringList{"select 0 16", "delete", "undo"} << compiled << twelve << "12@12" << end
        << "end@33";
    QTest::newRow("paslex, lines pasted")
        << "paslex" << pascal << QStringList{"at 16", "paste var z;\n\n"}
        << "nnnnnn . .. gg.|... ..||BBBBB . .. ggggg BBB."
        << twelve << "12@12" << end << "end@41";
    QTest::newRow("paslex, pasted over a mark, then undone")
        << "paslex" << pascal << QStringList{"select 27 32", "paste 7", "undo"} << compiled << twelve << "12@12" << end
        << "end@33";
    QTest::newRow("paslex, typed inside a mark, undone, redone")
        << "paslex" << pascal << QStringList{"at 3", "type XY", "undo", "redo"}
        << "nnn..nnn . .. gg.|BBBBB . .. ggggg BBB." << twelve << "12@14" << end << "end@35";
    QTest::newRow("paslex, a keyword deleted, undone, redone")
        << "paslex" << pascal << QStringList{"select 33 36", "delete", "undo", "redo"}
        << "nnnnnn . .. gg.|BBBBB . .. ggggg ." << twelve << "12@12" << end << "";
    QTest::newRow("paslex, the start of a mark replaced")
        << "paslex" << pascal << QStringList{"select 0 2", "type ("} << ".nnnn . .. gg.|BBBBB . .. ggggg BBB." << twelve
        << "12@11" << end << "end@32";
    QTest::newRow("paslex, Chinese through an input method")
        << "paslex" << pascal << QStringList{"at 7", "compose zhongwen", "commit 中文"}
        << "nnnnnn ... .. gg.|BBBBB . .. ggggg BBB." << twelve << "12@14" << end << "end@35";
    // 20000 lines, two to a block: typed at the top, looked at the end.
    const int lastLine = 19999 * 13 + 1;
    QTest::newRow("paslex, an edit far outside the view")
        << "paslex" << manyMarkedLines(20000) << QStringList{"at 0", "type x", "end"}
        << "nnn . .. gg.|nnn . .. gg.|nnn . .. gg.|nnn . .. gg.|nnn . .. gg.|nnn . .. gg." << "x   标识符"
        << QString("x@%1").arg(lastLine + 4) << twelve << QString("12@%1").arg(lastLine + 9);

    // int a;              positions 0 to 5, the break 6
    // if (a = 1) x();     7 to 21, 22
    // if (b == 2) y();    23 to 38, 39
    // if (c = 3) z();     40 to 54
    const QString c = "int a;\nif (a = 1) x();\nif (b == 2) y();\nif (c = 3) z();";
    const QString a1 = "if (a = 1) x();";
    const QString c3 = "if (c = 3) z();";
    QTest::newRow("ceqcheck, compiled") << "ceqcheck" << c << QStringList{} << plain(c) << a1 << "if (a = 1) x();@7"
                                        << c3 << "if (c = 3) z();@40";
    QTest::newRow("ceqcheck, a line typed before")
        << "ceqcheck" << c << QStringList{"at 7", "type b = 2;\n"}
        << plain("int a;\nb = 2;\nif (a = 1) x();\nif (b == 2) y();\nif (c = 3) z();") << a1 << "if (a = 1) x();@14"
        << c3 << "if (c = 3) z();@47";
    QTest::newRow("ceqcheck, typed inside an if line")
        << "ceqcheck" << c << QStringList{"at 45", "type c"}
        << plain("int a;\nif (a = 1) x();\nif (b == 2) y();\nif (cc = 3) z();") << a1 << "if (a = 1) x();@7" << c3
        << "";
    QTest::newRow("ceqcheck, a line deleted")
        << "ceqcheck" << c << QStringList{"select 7 23", "delete"}
        << plain("int a;\nif (b == 2) y();\nif (c = 3) z();") << a1 << "" << c3 << "if (c = 3) z();@24";
    QTest::newRow("ceqcheck, a line deleted, then undone")
        << "ceqcheck" << c << QStringList{"select 7 23", "delete", "undo"} << plain(c) << a1 << "if (a = 1) x();@7"
        << c3 << "if (c = 3) z();@40";
    QTest::newRow("ceqcheck, pasted at the end, undone, redone")
        << "ceqcheck" << c << QStringList{"end", "paste \nif (d = 4) w();", "undo", "redo"}
        << plain(c + "\nif (d = 4) w();") << a1 << "if (a = 1) x();@7" << c3 << "if (c = 3) z();@40";
  }
  void marksAndResultsFollowEdits() {
    QFETCH(QString, program);
    QFETCH(QString, source);
    QFETCH(QStringList, steps);
    QFETCH(QString, painted);
    QFETCH(QString, first);
    QFETCH(QString, firstLeadsTo);
    QFETCH(QString, second);
    QFETCH(QString, secondLeadsTo);
    Window w(profileNamed(program));
    TempDir dir;
    importInto(w, dir, "source.txt", source.toStdString());
    press(w.form.Button3);
    SourceEditor* editor = w.form.RichEdit1;
    editor->setFocus();
    for (const QString& step : steps) perform(editor, step);
    QCOMPARE(lastLines(paintedMarks(editor), painted.count(u'|') + 1), painted);

    const QString results = w.form.Memo2->toPlainText();
    const struct {
      QString result, leadsTo;
      bool byEnter;
    } jumps[] = {{first, firstLeadsTo, false}, {second, secondLeadsTo, true}};
    for (const auto& jump : jumps) {
      QCOMPARE(jumpFrom(w.form, jump.result, jump.byEnter), jump.leadsTo);
      QCOMPARE(w.form.StatusBar1->currentMessage(), jump.leadsTo.isEmpty() ? "该结果所指的源代码已被修改" : "");
    }
    QCOMPARE(w.form.Memo2->toPlainText(), results);  // a jump changes nothing in the list
  }

  void theNextCompileShowsWhatAFreshOneShows() {
    // Edits, then 编译: the editor looks as the same text imported afresh and
    // compiled, pixel for pixel.
    TempDir dir;
    Window w(kPaslexProfile);
    importInto(w, dir, "s.pas", "{note} x := 12;\nbegin y := 'abc' end.");
    press(w.form.Button3);
    w.form.RichEdit1->setFocus();
    for (const char* step : {"at 7", "type 'q' ", "select 16 19", "paste {(*", "undo", "at 0", "type end "})
      perform(w.form.RichEdit1, step);
    press(w.form.Button3);
    const QString painted = paintedMarks(w.form.RichEdit1);
    QCOMPARE(painted, QString("BBB nnnnnn ggg . .. gg.|BBBBB . .. ggggg BBB."));

    Window fresh(kPaslexProfile);
    importInto(fresh, dir, "edited.pas", w.form.RichEdit1->toPlainText().toStdString());
    press(fresh.form.Button3);
    QCOMPARE(paintedMarks(fresh.form.RichEdit1), painted);
    for (SourceEditor* editor : {w.form.RichEdit1, fresh.form.RichEdit1}) editor->setCursorWidth(0);
    QCOMPARE(w.form.RichEdit1->viewport()->grab().toImage(), fresh.form.RichEdit1->viewport()->grab().toImage());
  }

  void resultsOfAnotherDocumentLeadNowhere_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("source");    // imported as first.txt and compiled
    QTest::addColumn<QString>("nextName");  // then imported
    QTest::addColumn<QString>("next");      // its content; none for a file that is missing
    QTest::addColumn<QString>("result");    // a result of the compile
    QTest::addColumn<QString>("leadsTo");   // after the second import
    QTest::addColumn<QString>("painted");   // the editor after the second import
    QTest::addColumn<QString>("status");

    const QString pascal = "{note} x := 12;\nbegin y := 'abc' end.";
    const QString other = "x := 1; y := 2;\nwriteln(x, y);";
    const QString gone = "该结果属于之前的文件";
    QTest::newRow("paslex, another file") << "paslex" << pascal << "second.txt" << other << "12   常数" << ""
                                          << plain(other) << gone;
    QTest::newRow("paslex, the same file again") << "paslex" << pascal << "first.txt" << pascal << "12   常数" << ""
                                                 << plain(pascal) << gone;
    // Its own bold shows, and nothing of the compile.
    QTest::newRow("paslex, a rich-text file") << "paslex" << pascal << "second.rtf" << "{\\rtf1 {\\b x} := 12;\\par}"
                                              << "12   常数" << "" << "B .. ...|" << gone;
    // A file that cannot be imported leaves the editor as it was: the results
    // still lead into it.
    QTest::newRow("paslex, a failed import") << "paslex" << pascal << "missing.pas" << "" << "12   常数" << "12@12"
                                             << "nnnnnn . .. gg.|BBBBB . .. ggggg BBB." << "";
    const QString c = "int a;\nif (a = 1) x();";
    const QString otherC = "if (b = 2) y();\nint a;";
    QTest::newRow("ceqcheck, another file") << "ceqcheck" << c << "second.c" << otherC << "if (a = 1) x();" << ""
                                            << plain(otherC) << gone;
    QTest::newRow("ceqcheck, the same file again") << "ceqcheck" << c << "first.txt" << c << "if (a = 1) x();" << ""
                                                   << plain(c) << gone;
    QTest::newRow("ceqcheck, a failed import") << "ceqcheck" << c << "missing.c" << "" << "if (a = 1) x();"
                                               << "if (a = 1) x();@7" << plain(c) << "";
  }
  void resultsOfAnotherDocumentLeadNowhere() {
    QFETCH(QString, program);
    QFETCH(QString, source);
    QFETCH(QString, nextName);
    QFETCH(QString, next);
    QFETCH(QString, result);
    QFETCH(QString, leadsTo);
    QFETCH(QString, painted);
    QFETCH(QString, status);
    Window w(profileNamed(program));
    TempDir dir;
    importInto(w, dir, "first.txt", source.toStdString());
    press(w.form.Button3);
    const QString results = w.form.Memo2->toPlainText();
    if (next.isEmpty()) {
      w.dialogs.answer(QString::fromStdString(dir.file(nextName.toStdString())));
      press(w.form.Button1);
      QCOMPARE(w.dialogs.boxes.size(), 1u);
    } else {
      importInto(w, dir, nextName.toStdString(), next.toStdString());
      QCOMPARE(w.dialogs.boxes.size(), 0u);
    }
    QCOMPARE(w.form.Memo2->toPlainText(), results);  // the results stay
    QCOMPARE(paintedMarks(w.form.RichEdit1), painted);
    for (const bool byEnter : {false, true}) {
      QCOMPARE(jumpFrom(w.form, result, byEnter), leadsTo);
      QCOMPARE(w.form.StatusBar1->currentMessage(), status);
    }
    // The next compile's results lead into the text now shown.
    press(w.form.Button3);
    const QString line = w.form.Memo2->document()->firstBlock().text();
    QVERIFY(!jumpFrom(w.form, line, true).isEmpty());
    QCOMPARE(w.form.StatusBar1->currentMessage(), QString());
  }

  void theViewKeepsItsPlaceAfterACompile_data() {
    QTest::addColumn<int>("line");     // the first line in view
    QTest::addColumn<int>("sideways");  // how far the view is scrolled sideways
    QTest::newRow("at the top") << 0 << 0;
    QTest::newRow("in the middle") << 1500 << 0;
    QTest::newRow("in the middle, sideways") << 1500 << 80;
  }
  void theViewKeepsItsPlaceAfterACompile() {
    QFETCH(int, line);
    QFETCH(int, sideways);
    Window w(kPaslexProfile);
    TempDir dir;
    QString source = manyMarkedLines(3000);
    source += "\n" + QString(300, u'y') + " begin end.";
    importInto(w, dir, "long.pas", source.toStdString());
    SourceEditor* editor = w.form.RichEdit1;
    editor->verticalScrollBar()->setValue(line);
    editor->horizontalScrollBar()->setValue(sideways);
    QApplication::processEvents();
    QCOMPARE(editor->cursorForPosition(QPoint(0, 0)).blockNumber(), line);
    press(w.form.Button3);
    // The selection is on the last mark, the view where it was.
    QCOMPARE(editor->textCursor().selectedText(), QString("end"));
    QCOMPARE(editor->verticalScrollBar()->value(), line);
    QCOMPARE(editor->horizontalScrollBar()->value(), sideways);
    QCOMPARE(editor->cursorForPosition(QPoint(0, 0)).blockNumber(), line);
    if (sideways == 0) QCOMPARE(paintedMarks(editor).section(u'|', 0, 0), QString("nnn . .. gg."));
  }

  void enterPressesTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }
  void enterPressesTheFocusedButton() {
    QFETCH(int, key);
    Window w(kPaslexProfile);
    w.form.RichEdit1->setPlainText("x");
    QApplication::setActiveWindow(&w.form);
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    w.form.Button3->setFocus();
    QTest::keyClick(w.form.Button3, Qt::Key(key));
    QVERIFY(workDone(w.form));
    QCOMPARE(w.form.Memo2->toPlainText(), QString("x   标识符\n分析完毕！"));
    // 导入, and its dialog opens.
    w.form.Button1->setFocus();
    w.dialogs.answer(std::nullopt);
    QTest::keyClick(w.form.Button1, Qt::Key(key));
    QCOMPARE(w.dialogs.shown.size(), 1u);
    QCOMPARE(w.dialogs.shown[0].title, QString("选择原程序"));
  }

  void commandsReturnBeforeTheirWorkIsDone() {
    // Each command's handler starts its work and returns; the window takes
    // the work's end from its event loop, so no handler runs inside another.
    Window w(kPaslexProfile);
    TempDir dir;
    WriteFileBytes(dir.file("s.pas"), "x := 1;");
    w.dialogs.answer(QString::fromStdString(dir.file("s.pas")));
    w.form.Button1->click();
    QVERIFY(w.form.busy());
    QCOMPARE(w.form.RichEdit1->toPlainText(), QString());
    QVERIFY(workDone(w.form));
    QCOMPARE(w.form.RichEdit1->toPlainText(), QString("x := 1;"));

    w.form.Button3->click();
    QVERIFY(w.form.busy());
    QVERIFY(w.form.Memo2->document()->isEmpty());
    QVERIFY(!w.form.Button1->isEnabled() && !w.form.Button2->isEnabled() && !w.form.Button3->isEnabled());
    QVERIFY(w.form.RichEdit1->isReadOnly());
    w.form.Button3->click();  // a command that waits does nothing
    QVERIFY(workDone(w.form));
    QCOMPARE(w.form.Memo2->toPlainText(), QString("x   标识符\n:=   赋值运算符\n1   常数\n;   分隔符\n分析完毕！"));

    w.dialogs.answer(QString::fromStdString(dir.file("r")));
    w.form.Button2->click();
    QVERIFY(w.form.busy());
    QVERIFY(workDone(w.form));
    QCOMPARE(ReadFileBytes(dir.file("r.txt")), Gbk("x   标识符\r\n:=   赋值运算符\r\n1   常数\r\n;   分隔符\r\n分析完毕！\r\n"));

    w.dialogs.answer(QString::fromStdString(dir.file("p.html")));
    w.form.exportHtml();
    QVERIFY(w.form.busy());
    QVERIFY(workDone(w.form));
    QVERIFY(fs::file_size(dir.file("p.html")) > 0);
    QVERIFY(w.form.Button1->isEnabled() && !w.form.RichEdit1->isReadOnly());
    QCOMPARE(w.dialogs.boxes.size(), 0u);
  }

  void escapeLeavesTheWindowAsItWas() {
    // A compile in progress, cancelled: the results and the marks of the
    // compile before stay, and the work stops at its next piece.
    const AnalyzerProfile slow = slowProfile();
    Window w(slow);
    TempDir dir;
    QString source = "{c} x := 12;\n";
    source += QString("y := 1;\n").repeated(400000);  // three pieces of the analysed text
    importInto(w, dir, "long.pas", source.toStdString());
    w.form.Memo2->setPlainText("the results before");
    slowPiecesSeen = 0;
    w.form.Button3->click();
    QTRY_COMPARE(slowPiecesSeen.load(), 1);
    QTest::keyClick(w.form.RichEdit1, Qt::Key_Escape);
    QVERIFY(!w.form.busy());
    QVERIFY(w.form.Button3->isEnabled() && !w.form.RichEdit1->isReadOnly() && !w.form.Memo2->isReadOnly());
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    QCOMPARE(slowPiecesSeen.load(), 1);
    QCOMPARE(w.form.Memo2->toPlainText(), QString("the results before"));
    QCOMPARE(paintedMarks(w.form.RichEdit1).section(u'|', 0, 1), QString("... . .. ...|. .. .."));
  }

  void escapeLeavesNoReportBehind() {
    Window w(kPaslexProfile);
    TempDir dir;
    WriteFileBytes(dir.file("r.txt"), "the report before");
    w.form.Memo2->setPlainText(QString("a line of the results\n").repeated(500000));
    w.dialogs.answer(QString::fromStdString(dir.file("r.txt")));
    w.form.Button2->click();
    QVERIFY(w.form.busy());
    QTest::keyClick(w.form.Memo2, Qt::Key_Escape);
    QVERIFY(!w.form.busy());
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(ReadFileBytes(dir.file("r.txt")), std::string("the report before"));
    QCOMPARE(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden), QStringList({"r.txt"}));
    QCOMPARE(w.dialogs.boxes.size(), 0u);
  }

  void quittingDoesNotWaitForTheWork() {
    const AnalyzerProfile slow = slowProfile();
    auto w = std::make_unique<Window>(slow);
    TempDir dir;
    importInto(*w, dir, "long.pas", QString("y := 1;\n").repeated(400000).toStdString());
    slowPiecesSeen = 0;
    w->form.Button3->click();
    QTRY_COMPARE(slowPiecesSeen.load(), 1);
    QTimer::singleShot(0, w->form.Button4, &QPushButton::click);
    QCOMPARE(QApplication::exec(), 0);
    w.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(slowPiecesSeen.load(), 1);
  }
};

QTEST_MAIN(WindowEditsTest)
#include "window_edits_test.moc"
