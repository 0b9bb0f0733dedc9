/*
 * The Results list's editor: it shows a document from MakeResultsDocument, turns Enter without
 * Shift or a double click into a jumpRequested signal carrying the source stretch of the line at
 * the cursor, returns its text as report bytes, and builds a context menu. Both jump paths go
 * through sourceOf, which reads the ResultBlock the document attached to each block.
 */
#include "results_list.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include "qt_text.h"
#include "report.h"

ResultsList::ResultsList(QWidget* parent) : LineBlocksEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void ResultsList::setResultsDocument(std::unique_ptr<QTextDocument> document) {
  takeDocument(std::move(document));
  countLines();
}

std::optional<DocSpan> ResultsList::sourceOf(const QTextCursor& cursor) const {
  const QTextBlock block = cursor.block();
  const auto* made = static_cast<const ResultBlock*>(block.userData());
  // A block whose length no longer matches the length recorded when it was built has been edited
  // since, so it leads nowhere.
  if (made == nullptr || made->length != block.length()) return std::nullopt;
  const auto line = static_cast<std::size_t>(block.text().left(cursor.positionInBlock()).count(QChar::LineSeparator));
  if (line >= static_cast<std::size_t>(made->lines)) return std::nullopt;
  const DocSpan span = made->span(line);
  if (span.empty()) return std::nullopt;
  return span;
}

void ResultsList::jumpFrom(const QTextCursor& cursor) {
  if (const std::optional<DocSpan> span = sourceOf(cursor)) emit jumpRequested(*span);
}

void ResultsList::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
    jumpFrom(textCursor());
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void ResultsList::mouseDoubleClickEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseDoubleClickEvent(event);
  jumpFrom(cursorForPosition(event->position().toPoint()));
}

// The raw text keeps those separators between joined lines rather than turning them into newlines.
std::string ResultsList::reportBytes() const { return ReportOfListText(Utf16Of(document()->toRawText())); }

std::unique_ptr<QMenu> ResultsList::makeContextMenu(QPoint position) {
  std::unique_ptr<QMenu> menu(createStandardContextMenu(position));
  if (!actions().isEmpty()) {
    menu->addSeparator();
    menu->addActions(actions());
  }
  return menu;
}

void ResultsList::contextMenuEvent(QContextMenuEvent* event) { makeContextMenu(event->pos())->exec(event->globalPos()); }
