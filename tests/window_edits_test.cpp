// The window while the text is worked on: commands that leave the window
// free while they work.
#include <QApplication>
#include <QThreadPool>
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

QString importInto(Window& w, const TempDir& dir, const std::string& name, std::string_view bytes) {
  WriteFileBytes(dir.file(name), bytes);
  const QString path = QString::fromStdString(dir.file(name));
  w.dialogs.answer(path);
  press(w.form.Button1);
  return path;
}

// A scan that takes its time over each piece of the text it is given, and
// counts them: long work to cancel.
std::atomic<int> slowPiecesSeen = 0;
void slowScan(TextPieces& text, LineSink& lines, MarkSink&) {
  for (std::string_view piece = text.next(); !piece.empty(); piece = text.next()) {
    ++slowPiecesSeen;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  lines.addLine(kAnalysisComplete, {});
}

AnalyzerProfile slowProfile() {
  AnalyzerProfile profile = kPaslexProfile;
  profile.scan = &slowScan;
  return profile;
}

}  // namespace

class WindowEditsTest : public QObject {
  Q_OBJECT

 private slots:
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
    // A compile in progress, cancelled: the results before stay, and the
    // work stops at its next piece.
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
