#include "results_list.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include "encoding.h"
#include "report.h"
#include "qt_text.h"

ResultsList::ResultsList(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

namespace {

// What a block of several lines knows of itself: how many lines it held, and
// its length then. A block the user has since changed counts afresh.
struct Chunk final : QTextBlockUserData {
  Chunk(int lineCount, int blockLength) : lines(lineCount), length(blockLength) {}
  int lines;
  int length;
};

}  // namespace

void ResultsList::addLines(std::string_view lines) {
  if (lines.empty()) return;
  if (lines.back() == '\n') lines.remove_suffix(1);  // the last line's end is the document's end
  std::u16string text;
  DecodeGb18030(lines, text);

  // Lines per block: one, unless that would make too many blocks.
  const auto lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n')) + 1;
  const std::size_t perBlock = (lineCount + kMaxBlocks - 1) / kMaxBlocks;
  if (perBlock > 1) {
    std::size_t line = 0;
    for (char16_t& unit : text)
      if (unit == u'\n' && ++line % perBlock != 0) unit = QChar::LineSeparator;
  }

  const int firstNewBlock = document()->isEmpty() ? 0 : document()->blockCount();
  const QString shown = QStringOf(text);
  if (document()->isEmpty())
    setPlainText(shown);
  else
    appendPlainText(shown);
  if (perBlock == 1) return;
  for (QTextBlock block = document()->findBlockByNumber(firstNewBlock); block.isValid(); block = block.next()) {
    const int blockLines = block.next().isValid() ? static_cast<int>(perBlock)
                                                  : static_cast<int>(block.text().count(QChar::LineSeparator)) + 1;
    block.setUserData(new Chunk(blockLines, block.length()));
  }
  countLines();
}

void ResultsList::countLines() {
  bool changed = false;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    auto* chunk = static_cast<Chunk*>(block.userData());
    if (chunk == nullptr || block.layout()->lineCount() > 0) continue;  // one line, or laid out and counted
    if (chunk->length != block.length()) {
      chunk->lines = static_cast<int>(block.text().count(QChar::LineSeparator)) + 1;
      chunk->length = block.length();
    }
    if (block.lineCount() != chunk->lines) {
      block.setLineCount(chunk->lines);
      changed = true;
    }
  }
  if (changed) {
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    emit layout->documentSizeChanged(layout->documentSize());
  }
}

void ResultsList::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  countLines();
}

void ResultsList::showEvent(QShowEvent* event) {
  QPlainTextEdit::showEvent(event);
  countLines();
}

void ResultsList::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) countLines();
}

std::string ResultsList::reportBytes() const { return ReportOfListText(Utf16Of(document()->toRawText())); }

void ResultLines::addLine(std::string_view line, SourceSpan) { AppendReportLine(line, "\n", text_); }
