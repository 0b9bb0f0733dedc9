#include "source_editor.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "qt_text.h"

#include <algorithm>

namespace {

const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 128, 0);

QTextCharFormat formatOf(MarkKind kind) {
  QTextCharFormat format;
  if (kind == MarkKind::Bold)
    format.setFontWeight(QFont::Bold);
  else
    format.setForeground(kind == MarkKind::Navy ? kNavy : kGreen);
  return format;
}

QTextCharFormat formatOf(const RtfFormat& rtf) {
  QTextCharFormat format;
  if (rtf.bold) format.setFontWeight(QFont::Bold);
  if (rtf.italic) format.setFontItalic(true);
  if (rtf.underline) format.setFontUnderline(true);
  if (rtf.strike) format.setFontStrikeOut(true);
  if (rtf.color) format.setForeground(QColor(QRgb(*rtf.color)));
  if (rtf.halfPoints && *rtf.halfPoints > 0) format.setFontPointSize(*rtf.halfPoints / 2.0);
  if (!rtf.fontFace.empty()) format.setFontFamilies({QString::fromStdString(rtf.fontFace)});
  return format;
}

// Merges format into the characters [begin, end) of the cursor's document.
void mergeFormat(QTextCursor& cursor, int begin, int end, const QTextCharFormat& format) {
  if (begin >= end) return;
  cursor.setPosition(begin);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.mergeCharFormat(format);
}

}  // namespace

SourceEditor::SourceEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
}

void SourceEditor::loadText(const QString& text, const std::vector<RtfRun>& runs) {
  setPlainText(text);
  if (runs.empty()) return;
  // The formatting is part of what was loaded, not a step to undo.
  document()->setUndoRedoEnabled(false);
  QTextCursor cursor(document());
  const int last = document()->characterCount() - 1;
  for (const RtfRun& run : runs)
    mergeFormat(cursor, std::min(static_cast<int>(run.start), last),
                std::min(static_cast<int>(run.start + run.length), last), formatOf(run.format));
  document()->setUndoRedoEnabled(true);
  moveCursor(QTextCursor::Start);
}

std::string SourceEditor::analysedText(PositionMap* map) const {
  // The raw text holds one character per document position: paragraph
  // separators between blocks and line separators inside them stand as they
  // are, so positions in it are positions in the document.
  const QString raw = document()->toRawText();
  AnalysedTextBuilder builder(map);
  builder.append(Utf16Of(raw));
  return builder.finish();
}

void SourceEditor::applyMarks(const MarkResolver& marks, const PositionMap& map) {
  if (marks.last().length == 0) return;
  // The last position that takes a format: the final block separator does not.
  const int last = document()->characterCount() - 1;
  auto unitsOf = [&](std::size_t start, std::size_t length) {
    const PositionMap::Units first = map.unitsOf(start);
    const PositionMap::Units final = map.unitsOf(start + length - 1);
    return std::pair{std::min(static_cast<int>(first.begin), last),
                     std::min(static_cast<int>(final.begin + final.length), last)};
  };

  // Runs of one kind never overlap; a character whose bytes two colour runs
  // share takes the later one.
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  for (const std::vector<MarkRun>* runs : {&marks.colors(), &marks.bold()}) {
    for (const MarkRun& run : *runs) {
      const auto [begin, end] = unitsOf(run.start, run.length);
      mergeFormat(cursor, begin, end, formatOf(run.kind));
    }
  }
  cursor.endEditBlock();

  // The selection rests on what was marked last: one character, or a keyword.
  MarkRun lastMark = marks.last();
  if (lastMark.kind != MarkKind::Bold) {
    lastMark.start += lastMark.length - 1;
    lastMark.length = 1;
  }
  const auto [begin, end] = unitsOf(lastMark.start, lastMark.length);
  QTextCursor selection(document());
  selection.setPosition(begin);
  selection.setPosition(end, QTextCursor::KeepAnchor);
  setTextCursor(selection);
}
