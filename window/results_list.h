#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysed_text.h"
#include "edit_tracker.h"
#include "sinks.h"

class QTextDocument;

// A compile's lines as the Results list shows them, gathered on any thread:
// each scan line as the lines it shows as (see ForEachShownLine), and for
// each shown line the stretch of the editor it comes from.
class ResultLines final : public LineSink {
 public:
  // map: where the bytes of the analysed text stand in the editor.
  explicit ResultLines(const PositionMap& map) : map_(map) {}
  void addLine(std::string_view line, SourceSpan from) override;
  void addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) override;

  const QString& text() const { return text_; }  // shown lines, each ended by '\n'
  const std::vector<DocSpan>& spans() const { return spans_; }  // per shown line; empty: from nowhere

 private:
  void append(std::string_view gb18030);
  DocSpan spanOf(SourceSpan from) const;

  const PositionMap& map_;
  QString text_;
  std::vector<DocSpan> spans_;
  std::u16string scratch_;
  std::vector<std::pair<std::string, std::u16string>> labels_;  // decoded once each
};

// A document for the Results list, made on any thread from a compile's
// lines. The caller moves it to the list's thread.
std::unique_ptr<QTextDocument> MakeResultsDocument(const ResultLines& lines);

// The Results list: the lines of an analysis, which the user may edit, and
// which are saved as the report. A line of the last compile leads back to
// where it comes from: a double click on it, or Enter, asks the window to
// show that place; Shift+Enter begins a new line.
//
// A text document takes a few microseconds for every block, which would make
// the list of a large source (millions of lines) take many seconds to fill.
// So a long list keeps several lines in one block, joined by line separators,
// and tells the layout how many lines each block holds, so that the scroll bar
// counts lines from the start. Shown, edited, copied and saved, the lines are
// the same either way.
class ResultsList : public QPlainTextEdit {
  Q_OBJECT

 public:
  // Lists of up to this many lines keep one line per block.
  static constexpr int kMaxBlocks = 50000;

  explicit ResultsList(QWidget* parent = nullptr);

  // Shows a document made by MakeResultsDocument in place of the text.
  void setResultsDocument(std::unique_ptr<QTextDocument> document);

  // The list's whole text as the report file holds it: GB18030, every line
  // followed by CR LF.
  std::string reportBytes() const;

  // Where the line at the cursor comes from, when it is a line of the last
  // compile that the user has not changed.
  std::optional<DocSpan> sourceOf(const QTextCursor& cursor) const;

 signals:
  void jumpRequested(DocSpan span);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void jumpFrom(const QTextCursor& cursor);
  // Tells the layout how many lines each block of several lines holds until
  // it is laid out; a new layout of the whole document (a change of width or
  // font) forgets it, so it is told again.
  void countLines();
};
