// The Results list's document as a compile makes it away from the window:
// its text, how its lines are joined into blocks, and where each line leads,
// the same whatever the sizes its lines are gathered and taken in.
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "analysed_text.h"
#include "results_document.h"

namespace {

// A compile's lines, and what the list must show for them: line i is the
// token "a<i>" labelled "  标识符" from bytes [10i, 10i + 5), except that
// every seventh token is "中<i>", every 400th line is labelled "  关键字",
// and every 1000th line is a scan line with a break of its own, shown as two
// lines that lead nowhere.
struct Compile {
  std::vector<QString> shown;  // the list's lines
  std::vector<DocSpan> spans;  // where each leads
};

const std::string kIdentifier = "  \xB1\xEA\xCA\xB6\xB7\xFB";  // "  标识符" in GB18030
const std::string kKeyword = "  \xB9\xD8\xBC\xFC\xD7\xD6";     // "  关键字"
const std::string kChinese = "\xD6\xD0";                         // "中"

Compile feed(LineSink& lines, int count) {
  Compile want;
  for (int i = 0; i < count; ++i) {
    if (i % 1000 == 999) {
      lines.addLine("'ab\r   ...", SourceSpan{});
      want.shown.push_back("'ab");
      want.shown.push_back("   ...");
      want.spans.insert(want.spans.end(), 2, DocSpan{});
      continue;
    }
    const bool chinese = i % 7 == 3;
    const bool keyword = i % 400 == 17;
    const std::string token = (chinese ? kChinese : std::string("a")) + std::to_string(i);
    lines.addLabelledLine(token, keyword ? kKeyword : kIdentifier,
                          SourceSpan{static_cast<std::size_t>(i) * 10, 5});
    want.shown.push_back((chinese ? QString("中") : QString("a")) + QString::number(i) +
                         (keyword ? QString("  关键字") : QString("  标识符")));
    want.spans.push_back({i * 10, i * 10 + 5});
  }
  return want;
}

}  // namespace

class ResultsDocumentTest : public QObject {
  Q_OBJECT

 private slots:
  void theDocumentShowsEveryLineAndWhereItLeads_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<int>("firstRunUnits");
    QTest::addColumn<int>("runUnits");
    QTest::addColumn<int>("perBlock");
    // 0: the sizes a compile uses, where every test text is one piece and
    // one run.
    QTest::newRow("a few lines, one to a block") << 30 << 0 << 0 << 0 << 1;
    QTest::newRow("a few lines in small pieces and runs") << 30 << 16 << 40 << 10 << 1;
    QTest::newRow("three lines to a block") << 25003 << 0 << 0 << 0 << 3;
    // Pieces of a few lines, runs that end in the middle of a block.
    QTest::newRow("three to a block, in small pieces and runs") << 25003 << 64 << 1000 << 70 << 3;
    QTest::newRow("runs of one line") << 25003 << 1 << 1 << 1 << 3;
  }

  void theDocumentShowsEveryLineAndWhereItLeads() {
    QFETCH(int, lines);
    QFETCH(int, pieceBytes);
    QFETCH(int, firstRunUnits);
    QFETCH(int, runUnits);
    QFETCH(int, perBlock);
    ResultsPieceSizes sizes;
    if (pieceBytes > 0) sizes = {static_cast<std::size_t>(pieceBytes), static_cast<std::size_t>(firstRunUnits),
                                 static_cast<std::size_t>(runUnits)};
    const PositionMap map;  // every byte one unit
    ResultsDocumentBuilder builder(map, 1000, sizes);
    const Compile want = feed(builder, lines);
    const std::unique_ptr<QTextDocument> document = MakeResultsDocument(std::move(builder));

    QStringList shown;
    for (const QString& line : want.shown) shown << line;
    QCOMPARE(document->toPlainText(), shown.join('\n'));

    const auto shownCount = static_cast<int>(want.shown.size());
    QCOMPARE(document->blockCount(), (shownCount + perBlock - 1) / perBlock);
    std::size_t line = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      const auto* made = dynamic_cast<const ResultBlock*>(block.userData());
      QVERIFY(made != nullptr);
      const int inBlock = std::min(perBlock, shownCount - static_cast<int>(line));
      QCOMPARE(made->lines, inBlock);
      QCOMPARE(made->length, block.length());
      QCOMPARE(block.text().count(QChar::LineSeparator), inBlock - 1);
      for (int inLine = 0; inLine < inBlock; ++inLine) {
        QVERIFY2(made->span(static_cast<std::size_t>(inLine)) == want.spans[line],
                 qPrintable(QString("line %1").arg(line)));
        ++line;
      }
    }
    QCOMPARE(line, want.spans.size());
  }

  // Stretches in any order and of any size, from nowhere among them, each
  // found again whatever its place among the 64 lines of its entry.
  void lineSpansKeepEveryStretch() {
    std::vector<DocSpan> stretches = {
        {0, 1},        {0, 1},         {}, {5, 9},     {3, 4},   {}, {}, {1000, 1003}, {999, 1000},
        {2'000'000'000, 2'000'000'001}, {0, 2'000'000'000}, {7, 8}, {1 << 20, (1 << 20) + 200},
    };
    for (int i = 0; i < 300; ++i)  // lines of tokens, in order, with one from nowhere now and then
      stretches.push_back(i % 50 == 49 ? DocSpan{} : DocSpan{10 * i, 10 * i + 1 + i % 130});
    for (int i = 300; i > 0; --i) stretches.push_back({3 * i, 3 * i + 2});  // backwards
    LineSpans spans;
    spans.reserve(10);  // outgrown
    for (const DocSpan& span : stretches) spans.push_back(span);
    QCOMPARE(spans.size(), stretches.size());
    for (std::size_t line = 0; line < stretches.size(); ++line)
      QVERIFY2(spans[line] == stretches[line], qPrintable(QString("line %1").arg(line)));
  }

  void aStoppedCompileMakesNoDocument() {
    // Small pieces and runs, so that the stop is seen between two of them.
    const PositionMap map;
    ResultsDocumentBuilder builder(map, 1000, {64, 32, 32});
    feed(builder, 200);
    std::stop_source stop;
    stop.request_stop();
    QVERIFY(MakeResultsDocument(std::move(builder), stop.get_token()) == nullptr);
  }
};

QTEST_MAIN(ResultsDocumentTest)
#include "results_document_test.moc"
