#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

#include "sinks.h"

// The Results list: the lines of an analysis, which the user may edit, and
// which are saved as the report.
class ResultsList : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit ResultsList(QWidget* parent = nullptr);

  // Adds lines at the end. `lines` is report text: GB18030, each line
  // followed by '\n' (see ResultLines).
  void addLines(std::string_view lines);

  // The list's whole text as the report file holds it: GB18030, every line
  // followed by CR LF.
  std::string reportBytes() const;
};

// Gathers a scan's lines as the Results list shows them: each CR LF, CR or LF
// inside a line is a line break, one at the very end merges with the line's
// own end.
class ResultLines final : public LineSink {
 public:
  void addLine(std::string_view line) override;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};
