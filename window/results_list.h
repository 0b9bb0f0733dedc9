#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "edit_tracker.h"
#include "line_blocks.h"
#include "results_document.h"

class QMenu;
class QTextDocument;

// The Results list: the lines of an analysis, which the user may edit, and
// which are saved as the report. A line of the last compile leads back to
// where it comes from: a double click on it, or Enter, asks the window to
// show that place; Shift+Enter begins a new line. A long list keeps several
// lines in a block (see line_blocks.h). Its context menu holds the
// editor's own actions, then those added to the list (QWidget::addAction).
class ResultsList : public LineBlocksEdit {
  Q_OBJECT

 public:
  explicit ResultsList(QWidget* parent = nullptr);

  // Shows a document made by MakeResultsDocument in place of the text.
  void setResultsDocument(std::unique_ptr<QTextDocument> document);

  // The list's whole text as the report file holds it: GB18030, every line
  // followed by CR LF.
  std::string reportBytes() const;

  // Where the line at the cursor comes from, when it is a line of the last
  // compile that the user has not changed.
  std::optional<DocSpan> sourceOf(const QTextCursor& cursor) const;

  // The context menu for a point of the viewport, as a right click shows it.
  std::unique_ptr<QMenu> makeContextMenu(QPoint position);

 signals:
  void jumpRequested(DocSpan span);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void jumpFrom(const QTextCursor& cursor);
};
