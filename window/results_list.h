#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

#include "sinks.h"

// The Results list: the lines of an analysis, which the user may edit, and
// which are saved as the report.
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

  // Adds lines at the end. `lines` is report text: GB18030, each line
  // followed by '\n' (see ResultLines).
  void addLines(std::string_view lines);

  // The list's whole text as the report file holds it: GB18030, every line
  // followed by CR LF.
  std::string reportBytes() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Tells the layout how many lines each block of several lines holds until
  // it is laid out; a new layout of the whole document (a change of width or
  // font) forgets it, so it is told again.
  void countLines();
};

// Gathers a scan's lines as the Results list shows them: each CR LF, CR or LF
// inside a line is a line break, one at the very end merges with the line's
// own end.
class ResultLines final : public LineSink {
 public:
  void addLine(std::string_view line, SourceSpan from) override;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};
