/*
 * Joins the lines of a long text into blocks of several lines and marks each such block with its
 * line count and length, so the editor can pass those counts to the layout. The text is joined,
 * either whole or a piece at a time, and the document gets the plain-text layout and its
 * LineBlocks. takeDocument then shows it. countLines runs after each resize, show and font change,
 * and it sets a count only on blocks not yet laid out.
 */
#include "line_blocks.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

#include <algorithm>

// Rounds up: 25,000 lines give (25,000 + 9,999) / 10,000 = 3 per block, and 0 to 10,000 lines give
// 1.
int LinesPerBlock(int lineCount) { return std::max(1, (lineCount + kMaxLineBlocks - 1) / kMaxLineBlocks); }

int JoinLinesOfPiece(QString& piece, int perBlock, int linesBefore) {
  int line = linesBefore;
  QChar* const begin = piece.data();  // once: each unit through operator[] would ask whether to detach
  QChar* const end = begin + piece.size();
  for (QChar* unit = std::find(begin, end, u'\n'); unit != end; unit = std::find(unit + 1, end, u'\n'))
    if (++line % perBlock != 0) *unit = QChar::LineSeparator;
  return line;
}

int JoinLinesIntoBlocks(QString& text, int lineCount) {
  const int perBlock = LinesPerBlock(lineCount);
  // With one line per block, no '\n' would change, so the pass is skipped.
  if (perBlock > 1) JoinLinesOfPiece(text, perBlock, 0);
  return perBlock;
}

void LayOutAsPlainText(QTextDocument& document) {
  if (document.findChild<QPlainTextDocumentLayout*>(QString(), Qt::FindDirectChildrenOnly) == nullptr)
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
}

void NoteLineBlocks(QTextDocument& document, int linesPerBlock, int lineCount) {
  if (linesPerBlock == 1) return;
  int first = 0;
  for (QTextBlock block = document.begin(); block.isValid() && first < lineCount; block = block.next()) {
    // The last block holds only the lines left over: 25 lines at 10 per block give 10, 10 and 5. A
    // block that already has user data keeps it.
    if (block.userData() == nullptr) block.setUserData(new LineBlock(std::min(linesPerBlock, lineCount - first), block.length()));
    first += linesPerBlock;
  }
}

LineBlocksEdit::LineBlocksEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void LineBlocksEdit::takeDocument(std::unique_ptr<QTextDocument> document) {
  // The first document belongs to the editor's text control, which drops it
  // itself; the later ones are the editor's.
  QTextDocument* old = this->document()->parent() == this ? this->document() : nullptr;
  LayOutAsPlainText(*document);
  document->setDefaultFont(font());
  document->setParent(this);
  setDocument(document.release());
  // Clears a format the cursor might carry over from the old document.
  setCurrentCharFormat(QTextCharFormat());
  if (old != nullptr) old->deleteLater();
}

void LineBlocksEdit::countLines() {
  bool changed = false;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    const auto* made = dynamic_cast<const LineBlock*>(block.userData());
    if (made == nullptr || block.layout()->lineCount() > 0) continue;  // one line, or laid out
    // A block whose length differs from when it was made has been edited, so its lines are counted
    // afresh from its separators.
    const int lines = made->length == block.length() ? made->lines
                                                      : static_cast<int>(block.text().count(QChar::LineSeparator)) + 1;
    if (lines > 1 && block.lineCount() != lines) {
      block.setLineCount(lines);
      changed = true;
    }
  }
  if (changed) {
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    // Announcing the new size lets the editor bring its scroll range up to the new line counts.
    emit layout->documentSizeChanged(layout->documentSize());
  }
}

void LineBlocksEdit::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  countLines();
}

void LineBlocksEdit::showEvent(QShowEvent* event) {
  QPlainTextEdit::showEvent(event);
  countLines();
}

void LineBlocksEdit::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) countLines();
}
