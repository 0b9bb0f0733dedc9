#include "source_editor.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include "qt_text.h"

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

// The characters that hold bytes [start, start + length) of the analysed text.
DocSpan unitsOf(const PositionMap& map, std::size_t start, std::size_t length) {
  const PositionMap::Units first = map.unitsOf(start);
  const PositionMap::Units last = map.unitsOf(start + length - 1);
  return {static_cast<int>(first.begin), static_cast<int>(last.begin + last.length)};
}

}  // namespace

EditorMarkUp MarkUpInEditor(const MarkResolver& marks, const PositionMap& map) {
  EditorMarkUp markUp;
  markUp.colors.reserve(marks.colors().size());
  for (const MarkRun& run : marks.colors()) {
    const DocSpan span = unitsOf(map, run.start, run.length);
    std::vector<DocRun>& colors = markUp.colors;
    // A character that the run before also holds is the later run's.
    while (!colors.empty() && colors.back().span.end > span.start) {
      colors.back().span.end = span.start;
      if (colors.back().span.empty()) colors.pop_back();
    }
    if (!colors.empty() && colors.back().kind == run.kind && colors.back().span.end == span.start)
      colors.back().span.end = span.end;
    else
      colors.push_back({span, run.kind});
  }
  for (const MarkRun& run : marks.bold()) {
    const DocSpan span = unitsOf(map, run.start, run.length);
    if (!markUp.bold.empty() && markUp.bold.back().span.end >= span.start)
      markUp.bold.back().span.end = std::max(markUp.bold.back().span.end, span.end);
    else
      markUp.bold.push_back({span, MarkKind::Bold});
  }
  const MarkRun& last = marks.last();
  if (last.length != 0)
    markUp.last = last.kind == MarkKind::Bold ? unitsOf(map, last.start, last.length)
                                              : unitsOf(map, last.start + last.length - 1, 1);
  return markUp;
}

std::unique_ptr<QTextDocument> MakeSourceDocument(QString text, const std::vector<RtfRun>& runs) {
  auto document = std::make_unique<QTextDocument>();
  document->setUndoRedoEnabled(false);
  LayOutAsPlainText(*document);
  const auto lineCount = static_cast<int>(text.count(u'\n')) + 1;
  const int perBlock = JoinLinesIntoBlocks(text, lineCount);
  document->setPlainText(text);
  text.clear();
  NoteLineBlocks(*document, perBlock, lineCount);
  if (!runs.empty()) {
    QTextCursor cursor(document.get());
    const int last = document->characterCount() - 1;
    for (const RtfRun& run : runs) {
      const int begin = std::min(static_cast<int>(run.start), last);
      const int end = std::min(static_cast<int>(run.start + run.length), last);
      if (begin >= end) continue;
      cursor.setPosition(begin);
      cursor.setPosition(end, QTextCursor::KeepAnchor);
      cursor.mergeCharFormat(formatOf(run.format));
    }
  }
  document->setUndoRedoEnabled(true);
  return document;
}

SourceEditor::SourceEditor(QWidget* parent) : LineBlocksEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  connect(document(), &QTextDocument::contentsChange, this, &SourceEditor::followEdit);
}

void SourceEditor::setSourceDocument(std::unique_ptr<QTextDocument> document) {
  takeDocument(std::move(document));
  connect(this->document(), &QTextDocument::contentsChange, this, &SourceEditor::followEdit);
  clearMarkUp();
  moveCursor(QTextCursor::Start);
  countLines();
}

void SourceEditor::loadText(const QString& text, const std::vector<RtfRun>& runs) {
  setSourceDocument(MakeSourceDocument(text, runs));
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

void SourceEditor::showMarkUp(EditorMarkUp markUp) {
  markUp_ = std::move(markUp);
  edits_.reset();
  ++generation_;
  viewport()->update();
  if (markUp_.last.empty()) return;
  const int last = document()->characterCount() - 1;
  QTextCursor selection(document());
  selection.setPosition(std::min(markUp_.last.start, last));
  selection.setPosition(std::min(markUp_.last.end, last), QTextCursor::KeepAnchor);
  setTextCursor(selection);
}

void SourceEditor::clearMarkUp() {
  markUp_ = {};
  edits_.reset();
  ++generation_;
  viewport()->update();
}

bool SourceEditor::selectFromCompile(DocSpan span) {
  const std::optional<DocSpan> now = edits_.followIntact(span);
  const int last = document()->characterCount() - 1;
  if (!now || now->empty() || now->end > last) return false;
  QTextCursor selection(document());
  selection.setPosition(now->start);
  selection.setPosition(now->end, QTextCursor::KeepAnchor);
  setTextCursor(selection);
  centerCursor();
  return true;
}

template <typename Visit>
void SourceEditor::forEachRunIn(const std::vector<DocRun>& runs, int begin, int end, Visit visit) const {
  if (runs.empty()) return;
  // The runs of the compile that may lie here now; where each lies now.
  const int from = edits_.origin(begin);
  const int to = edits_.origin(end) + 1;
  auto run = std::lower_bound(runs.begin(), runs.end(), from,
                              [](const DocRun& r, int position) { return r.span.end <= position; });
  for (; run != runs.end() && run->span.start < to; ++run) {
    DocSpan now = edits_.follow(run->span);
    now.start = std::max(now.start, begin);
    now.end = std::min(now.end, end);
    if (!now.empty()) visit(now, run->kind);
  }
}

QTextCharFormat SourceEditor::shownFormat(int position) const {
  QTextCursor cursor(document());
  cursor.setPosition(position);
  cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
  QTextCharFormat format = cursor.charFormat();
  for (const std::vector<DocRun>* runs : {&markUp_.colors, &markUp_.bold})
    forEachRunIn(*runs, position, position + 1, [&](DocSpan, MarkKind kind) { format.merge(formatOf(kind)); });
  return format;
}

void SourceEditor::followEdit(int position, int removed, int added) {
  if (decorating_) return;  // the mark-up's own notice, not an edit
  edits_.record(position, removed, added);
  // The blocks the edit touched are laid afresh.
  for (QTextBlock block = document()->findBlock(position); block.isValid(); block = block.next()) {
    block.setUserState(-1);
    if (block.position() + block.length() > position + added) break;
  }
}

void SourceEditor::decorate(const QTextBlock& block) {
  const int begin = block.position();
  const int end = begin + block.length();
  QList<QTextLayout::FormatRange> ranges;
  for (const std::vector<DocRun>* runs : {&markUp_.colors, &markUp_.bold})
    forEachRunIn(*runs, begin, end, [&](DocSpan span, MarkKind kind) {
      ranges.append({span.start - begin, span.end - span.start, formatOf(kind)});
    });
  QTextLayout* layout = block.layout();
  if (!ranges.isEmpty() || !layout->formats().isEmpty()) {
    decorating_ = true;
    layout->setFormats(ranges);
    decorating_ = false;
  }
  QTextBlock(block).setUserState(generation_);
}

void SourceEditor::paintEvent(QPaintEvent* event) {
  // The mark-up is laid on the blocks about to be shown.
  const QPointF offset = contentOffset();
  const int height = viewport()->height();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    if (blockBoundingGeometry(block).translated(offset).top() > height) break;
    if (block.userState() != generation_) decorate(block);
  }
  QPlainTextEdit::paintEvent(event);
}

void SourceEditor::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
  menu->addSeparator();
  menu->addAction("导出为 HTML…", this, &SourceEditor::exportHtmlRequested);
  menu->exec(event->globalPos());
}
