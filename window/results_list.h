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
#include "line_blocks.h"
#include "sinks.h"

class QTextDocument;

// A compile's lines as the Results list shows them, gathered on any thread:
// each scan line as the lines it shows as (see ForEachShownLine), and for
// each shown line the stretch of the editor it comes from.
class ResultLines final : public LineSink {
 public:
  // map: where the bytes of the analysed text stand in the editor; textBytes:
  // the size of that text, by which the lines' memory is foreseen.
  ResultLines(const PositionMap& map, std::size_t textBytes);
  void addLine(std::string_view line, SourceSpan from) override;
  void addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) override;

  const QString& text() const { return text_; }  // shown lines, each ended by '\n'
  const std::vector<DocSpan>& spans() const { return spans_; }  // per shown line; empty: from nowhere
  QString takeText() { return std::move(text_); }
  std::vector<DocSpan> takeSpans() { return std::move(spans_); }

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
// lines, taken from them. The caller moves it to the list's thread.
std::unique_ptr<QTextDocument> MakeResultsDocument(ResultLines&& lines);

// The Results list: the lines of an analysis, which the user may edit, and
// which are saved as the report. A line of the last compile leads back to
// where it comes from: a double click on it, or Enter, asks the window to
// show that place; Shift+Enter begins a new line. A long list keeps several
// lines in a block (see line_blocks.h).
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

 signals:
  void jumpRequested(DocSpan span);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void jumpFrom(const QTextCursor& cursor);
};
