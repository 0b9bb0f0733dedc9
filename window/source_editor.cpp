#include "source_editor.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

#include "qt_text.h"
#include "rules.h"

namespace {

const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 128, 0);
const QColor kFindingRed(255, 0, 0);

QTextCharFormat formatOf(MarkKind kind) {
  QTextCharFormat format;
  switch (kind) {
    case MarkKind::Navy:
      format.setForeground(kNavy);
      break;
    case MarkKind::Green:
      format.setForeground(kGreen);
      break;
    case MarkKind::Bold:
      format.setFontWeight(QFont::Bold);
      break;
  }
  return format;
}

// A finding: underlined with a red wave, the character's colour left alone.
QTextCharFormat findingFormat() {
  QTextCharFormat format;
  format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  format.setUnderlineColor(kFindingRed);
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

}  // namespace

EditorMarkUp MarkUpInEditor(const MarkResolver& marks, const PositionMap& map) {
  PositionMap::Reader reader(map);  // each layer's runs come in order
  const auto spanOf = [&reader](std::size_t start, std::size_t length) {
    const PositionMap::Span span = reader.span(start, length);
    return std::pair{span.begin, span.end};
  };
  const auto layerOf = [](const std::vector<CharacterRun>& runs) {
    MarkLayer layer;
    layer.reserve(runs.size());
    for (const CharacterRun& run : runs)
      layer.push_back({{static_cast<int>(run.begin), static_cast<int>(run.end)}, run.kind});
    return layer;
  };
  EditorMarkUp markUp;
  markUp.layers.push_back(layerOf(RunsOverCharacters(marks.colors(), spanOf)));
  markUp.layers.push_back(layerOf(RunsOverCharacters(marks.bold(), spanOf)));
  const MarkRun& last = marks.last();
  if (last.length != 0) {
    // A keyword whole; of a colour, its last character.
    const PositionMap::Span span = last.kind == MarkKind::Bold ? map.span(last.start, last.length)
                                                               : map.span(last.start + last.length - 1, 1);
    markUp.last = {static_cast<int>(span.begin), static_cast<int>(span.end)};
  }
  return markUp;
}

std::vector<DocFinding> FindingsInEditor(std::vector<Finding> findings, const PositionMap& map) {
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.at.start < b.at.start; });
  std::vector<DocFinding> shown;
  shown.reserve(findings.size());
  PositionMap::Reader reader(map);
  for (const Finding& finding : findings) {
    const PositionMap::Span span = reader.span(finding.at.start, std::max<std::size_t>(finding.at.length, 1));
    DocFinding now{{static_cast<int>(span.begin), static_cast<int>(span.end)}, finding.rule};
    if (!shown.empty()) now.span.start = std::max(now.span.start, shown.back().span.end);
    if (!now.span.empty()) shown.push_back(now);
  }
  return shown;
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
  followDocument();
}

void SourceEditor::followDocument() {
  connect(document(), &QTextDocument::contentsChange, this, &SourceEditor::followEdit);
  connect(document(), &QTextDocument::undoCommandAdded, this, [this] { stepAdded_ = true; });
  startTracking();
}

void SourceEditor::startTracking() {
  edits_.reset();
  undoSteps_ = document()->availableUndoSteps();
  stepAdded_ = false;
}

void SourceEditor::setSourceDocument(std::unique_ptr<QTextDocument> document) {
  takeDocument(std::move(document));
  followDocument();
  markUp_ = {};
  compiled_ = false;
  ++generation_;
  moveCursor(QTextCursor::Start);
  countLines();
}

void SourceEditor::showMarkUp(EditorMarkUp markUp) {
  markUp_ = std::move(markUp);
  compiled_ = true;
  startTracking();
  ++generation_;
  viewport()->update();
  if (markUp_.last.empty()) return;
  const int last = document()->characterCount() - 1;
  QTextCursor selection(document());
  selection.setPosition(std::min(markUp_.last.start, last));
  selection.setPosition(std::min(markUp_.last.end, last), QTextCursor::KeepAnchor);
  // The selection moves; the view stays where the user left it.
  const int top = verticalScrollBar()->value();
  const int left = horizontalScrollBar()->value();
  setTextCursor(selection);
  verticalScrollBar()->setValue(top);
  horizontalScrollBar()->setValue(left);
}

SourceEditor::CompiledPlace SourceEditor::selectFromCompile(DocSpan span) {
  if (!compiled_) return CompiledPlace::AnotherDocument;
  const std::optional<DocSpan> now = edits_.followIntact(span);
  const int last = document()->characterCount() - 1;
  if (!now || now->empty() || now->end > last) return CompiledPlace::Edited;
  QTextCursor selection(document());
  selection.setPosition(now->start);
  selection.setPosition(now->end, QTextCursor::KeepAnchor);
  setTextCursor(selection);
  centerCursor();
  return CompiledPlace::Selected;
}

template <typename Run, typename Visit>
void SourceEditor::forEachRunIn(const std::vector<Run>& runs, int begin, int end, Visit visit) const {
  // The characters now in [begin, end) that the compile saw stood in [from,
  // to) then; the runs over those, each where its pieces are now.
  const int from = edits_.origin(begin);
  const int to = edits_.origin(end) + 1;
  auto run = std::lower_bound(runs.begin(), runs.end(), from,
                              [](const Run& r, int position) { return r.span.end <= position; });
  for (; run != runs.end() && run->span.start < to; ++run) {
    for (DocSpan piece : edits_.pieces(run->span)) {
      piece.start = std::max(piece.start, begin);
      piece.end = std::min(piece.end, end);
      if (!piece.empty()) visit(piece, *run);
    }
  }
}

template <typename Visit>
void SourceEditor::forEachMarkIn(int begin, int end, Visit visit) const {
  for (const MarkLayer& layer : markUp_.layers)
    forEachRunIn(layer, begin, end, [&](DocSpan piece, const DocRun& run) { visit(piece, formatOf(run.kind)); });
  forEachRunIn(markUp_.findings, begin, end, [&](DocSpan piece, const DocFinding&) { visit(piece, findingFormat()); });
}

QTextCharFormat SourceEditor::shownFormat(int position) const {
  QTextCursor cursor(document());
  cursor.setPosition(position);
  cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
  QTextCharFormat format = cursor.charFormat();
  forEachMarkIn(position, position + 1, [&](DocSpan, const QTextCharFormat& mark) { format.merge(mark); });
  return format;
}

std::optional<Rule> SourceEditor::findingAt(int position) const {
  std::optional<Rule> rule;
  forEachRunIn(markUp_.findings, position, position + 1, [&](DocSpan, const DocFinding& finding) { rule = finding.rule; });
  return rule;
}

int SourceEditor::characterAt(QPoint point) const {
  // The cursor nearest the point stands before or after the character there.
  const QTextCursor nearest = cursorForPosition(point);
  const QRect before = cursorRect(nearest);
  if (point.y() < before.top() || point.y() > before.bottom()) return -1;  // below the last line
  int position = nearest.position();
  if (point.x() < before.left()) --position;
  if (position < 0 || position >= document()->characterCount() - 1) return -1;
  const QChar character = document()->characterAt(position);
  if (character == QChar::ParagraphSeparator || character == QChar::LineSeparator) return -1;
  return position;
}

bool SourceEditor::viewportEvent(QEvent* event) {
  // Over a finding, its tooltip says what it is; elsewhere the editor's own shows.
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int position = characterAt(help->pos());
    if (const std::optional<Rule> rule = position < 0 ? std::nullopt : findingAt(position)) {
      // The tip goes once the pointer leaves the character.
      QTextCursor at(document());
      at.setPosition(position);
      QRect box = cursorRect(at);
      at.setPosition(position + 1);
      box.setRight(std::max(box.left(), cursorRect(at).left() - 1));
      QToolTip::showText(help->globalPos(), QStringOfUtf8(TextOf(*rule).chinese), viewport(), box);
      return true;
    }
  }
  return LineBlocksEdit::viewportEvent(event);
}

void SourceEditor::inputMethodEvent(QInputMethodEvent* event) {
  // What the event changes in the text, worked out as the editor's text
  // control makes it: the selection goes when the input method gives text,
  // then its commit string replaces the stretch it names at the cursor. The
  // text being composed is shown in the layout, not kept in the document.
  const QTextCursor cursor = textCursor();
  const bool givesText = !event->commitString().isEmpty() || event->replacementLength() > 0 ||
                         event->preeditString() != cursor.block().layout()->preeditAreaText();
  std::vector<TextEdit> edits;
  int at = cursor.position();
  if (givesText && cursor.hasSelection()) {
    edits.push_back({cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), 0});
    at = cursor.selectionStart();
  }
  if (!event->commitString().isEmpty() || event->replacementLength() > 0)
    edits.push_back({at + event->replacementStart(), event->replacementLength(),
                     static_cast<int>(event->commitString().size())});
  composed_ = std::move(edits);
  LineBlocksEdit::inputMethodEvent(event);
  composed_.reset();
}

void SourceEditor::followEdit(int position, int removed, int added) {
  // An undo or a redo moves the history by steps it already holds; any other
  // change adds a step, or joins the last (typing on). Taking the text whole
  // anew leaves no history at all, nor anything to redo.
  const int steps = document()->availableUndoSteps();
  const bool undoOrRedo = !stepAdded_ && (steps > undoSteps_ || (steps < undoSteps_ && document()->isRedoAvailable()));
  int grown = added - removed;
  if (composed_) {
    for (const TextEdit& edit : *composed_) grown -= edit.added - edit.removed;
  }
  if (composed_ && grown == 0) {
    int before = undoSteps_;
    for (const TextEdit& edit : *composed_) {
      edits_.record(edit, before, steps, undoOrRedo);
      before = steps;
    }
  } else {
    edits_.record({position, removed, added}, undoSteps_, steps, undoOrRedo);
  }
  undoSteps_ = steps;
  stepAdded_ = false;
  // The blocks the change touched are laid afresh.
  for (QTextBlock block = document()->findBlock(position); block.isValid(); block = block.next()) {
    block.setUserState(-1);
    if (block.position() + block.length() > position + added) break;
  }
}

void SourceEditor::decorate(const QTextBlock& block) {
  const int begin = block.position();
  const int end = begin + block.length();
  QTextLayout* layout = block.layout();
  // Text an input method is composing shows in the layout, inside the block's
  // own text, in formats of its own, which stay.
  const int composing = layout->preeditAreaPosition();
  const auto composed = static_cast<int>(layout->preeditAreaText().size());
  const auto inLayout = [&](int position, bool after) {
    const int offset = position - begin;
    return composed > 0 && (after ? offset >= composing : offset > composing) ? offset + composed : offset;
  };
  QList<QTextLayout::FormatRange> ranges;
  forEachMarkIn(begin, end, [&](DocSpan span, const QTextCharFormat& format) {
    const int start = inLayout(span.start, true);
    ranges.append({start, inLayout(span.end, false) - start, format});
  });
  if (composed > 0) {
    for (const QTextLayout::FormatRange& range : layout->formats())
      if (range.start >= composing && range.start + range.length <= composing + composed) ranges.append(range);
  }
  if (ranges != layout->formats()) {
    layout->setFormats(ranges);
    // The layout takes its new formats now. The document would otherwise
    // keep the block as changed, and tell of it with the next edit, as if
    // that had changed the block too.
    document()->markContentsDirty(begin, block.length());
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
