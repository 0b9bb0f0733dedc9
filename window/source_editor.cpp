#include "source_editor.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 128, 0);

// A stretch of the document with the format a mark gives it.
struct Stretch {
  int begin;
  int end;
  Mark::Kind kind;
  MarkColor color;
  bool sameFormat(const Stretch& other) const {
    return kind == other.kind && (kind == Mark::Kind::Bold || color == other.color);
  }
};

QTextCharFormat formatOf(const Stretch& stretch) {
  QTextCharFormat format;
  if (stretch.kind == Mark::Kind::Bold)
    format.setFontWeight(QFont::Bold);
  else
    format.setForeground(stretch.color == MarkColor::Navy ? kNavy : kGreen);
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

std::u16string_view Utf16Of(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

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

void SourceEditor::applyMarks(const std::vector<Mark>& marks, const PositionMap& map) {
  if (marks.empty()) return;
  // The last position that takes a format: the final block separator does not.
  const int last = document()->characterCount() - 1;
  auto unitsOf = [&](const Mark& mark) {
    const PositionMap::Units first = map.unitsOf(mark.start);
    const PositionMap::Units final = map.unitsOf(mark.start + mark.length - 1);
    return std::pair{std::min(static_cast<int>(first.begin), last),
                     std::min(static_cast<int>(final.begin + final.length), last)};
  };

  // Colour and bold are separate properties, so each kind keeps its own order;
  // runs that meet on one character, or side by side, become one call.
  std::vector<Stretch> colors;
  std::vector<Stretch> bolds;
  for (const Mark& mark : marks) {
    if (mark.length == 0) continue;
    const auto [begin, end] = unitsOf(mark);
    std::vector<Stretch>& stretches = mark.kind == Mark::Kind::Bold ? bolds : colors;
    const Stretch stretch{begin, end, mark.kind, mark.color};
    if (!stretches.empty() && stretches.back().sameFormat(stretch) && stretches.back().begin <= begin &&
        begin <= stretches.back().end) {
      stretches.back().end = std::max(stretches.back().end, end);
    } else {
      stretches.push_back(stretch);
    }
  }

  QTextCursor cursor(document());
  cursor.beginEditBlock();
  for (const std::vector<Stretch>* stretches : {&colors, &bolds})
    for (const Stretch& stretch : *stretches) mergeFormat(cursor, stretch.begin, stretch.end, formatOf(stretch));
  cursor.endEditBlock();

  // The selection rests on what was marked last: one character, or a keyword.
  Mark lastMark = marks.back();
  if (lastMark.kind == Mark::Kind::Color) {
    lastMark.start += lastMark.length - 1;
    lastMark.length = 1;
  }
  const auto [begin, end] = unitsOf(lastMark);
  QTextCursor selection(document());
  selection.setPosition(begin);
  selection.setPosition(end, QTextCursor::KeepAnchor);
  setTextCursor(selection);
}
