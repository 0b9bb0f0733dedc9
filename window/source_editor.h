#pragma once

#include <QPlainTextEdit>

#include <string>
#include <vector>

#include "analysed_text.h"
#include "marks.h"
#include "rtf_reader.h"

// The Source editor: plain-text editing of a source with character formats.
// It turns its text into the analysed text, and puts a scan's marks (made on
// bytes of that text) on the characters that hold those bytes.
class SourceEditor : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit SourceEditor(QWidget* parent = nullptr);

  // Replaces the whole content with text whose lines end with '\n', and
  // gives the stretches of it that runs name their formatting (offsets in
  // UTF-16 units of text). What was there before, undo history included, is
  // gone.
  void loadText(const QString& text, const std::vector<RtfRun>& runs = {});

  // The editor's lines in GB18030, each followed by CR LF. When map is given,
  // it learns which character each byte came from.
  std::string analysedText(PositionMap* map = nullptr) const;

  // Colours and bolds the characters that hold the marked bytes, in one
  // undoable step, and leaves the selection on what was marked last: its last
  // character when it was a colour, the whole keyword when it was bold.
  void applyMarks(const MarkResolver& marks, const PositionMap& map);
};
