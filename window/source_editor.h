#pragma once

#include <QPlainTextEdit>
#include <QTextCharFormat>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysed_text.h"
#include "edit_tracker.h"
#include "line_blocks.h"
#include "marks.h"
#include "rtf_reader.h"

class QTextDocument;

// A stretch of the editor's document with one kind of mark.
struct DocRun {
  DocSpan span;
  MarkKind kind = MarkKind::Navy;
  friend bool operator==(const DocRun&, const DocRun&) = default;
};

// Runs of marks that never share a character, in order: the colours are one
// layer, bold another.
using MarkLayer = std::vector<DocRun>;

// A stretch of the editor's document that a finding points at, with its rule.
struct DocFinding {
  DocSpan span;
  Rule rule = Rule::IfLineAssignment;
  friend bool operator==(const DocFinding&, const DocFinding&) = default;
};

// A compile's mark-up in the editor's positions: its layers, a later one's
// format going over an earlier one's where both mark a character, the
// findings to underline with a red wave, and what was marked last.
struct EditorMarkUp {
  std::vector<MarkLayer> layers;
  std::vector<DocFinding> findings;  // in order, never sharing a character
  DocSpan last;  // the last mark's last character, or its keyword
};

// The runs of a scan's mark-up (on bytes of the analysed text) on the
// characters that hold those bytes: a layer of colours, where two that share
// a character (a mark that begins inside a GBK character) leave it to the
// later one, and a layer of bold.
EditorMarkUp MarkUpInEditor(const MarkResolver& marks, const PositionMap& map);

// A scan's findings (on bytes of the analysed text, in any order) on the
// characters that hold their bytes, in order of their starts. A finding of
// no bytes takes the character at its offset. A character that two findings
// hold is the one that starts first's; a finding left with none goes:
//   text "if (a = b)", findings {4, 3} rule A, {6, 2} rule B  ->  [4, 7) A, [7, 8) B
std::vector<DocFinding> FindingsInEditor(std::vector<Finding> findings, const PositionMap& map);

// A document for the Source editor, made from a loaded source on any thread:
// the text (lines ending with '\n'), a rich-text file's formatting, no undo
// history; a long text keeps several lines in a block (see line_blocks.h).
// The caller moves it to the editor's thread.
std::unique_ptr<QTextDocument> MakeSourceDocument(QString text, const std::vector<RtfRun>& runs);

// The Source editor: plain-text editing of a source, with the character
// formatting a rich-text file brought, and the mark-up of the last compile.
//
// The mark-up is shown over the text, not kept in it: it takes no undo step,
// leaves the text's own formatting as it is, and is laid on a block when the
// block is shown. Until the next compile or import replaces it, every
// character of the compiled text keeps its mark through the edits made since,
// as in a rich editor: typing, deleting and pasting elsewhere leave it alone,
// an undo that brings a character back brings its mark back. What the user
// types or pastes shows without marks, in the text's own format.
//
// The findings of the compile show the same way, underlined with a red wave;
// hovering over one shows what it says in a tooltip.
class SourceEditor : public LineBlocksEdit {
  Q_OBJECT

 public:
  explicit SourceEditor(QWidget* parent = nullptr);

  // Shows a new document in place of the old one, which goes with its undo
  // history, its mark-up and the places of its compile. The editor takes the
  // document.
  void setSourceDocument(std::unique_ptr<QTextDocument> document);

  // Takes the text as it is now as compiled, with this mark-up in place of
  // the last compile's, and leaves the selection on what was marked last;
  // the view stays on the lines it showed.
  void showMarkUp(EditorMarkUp markUp);

  // Where a stretch of the text of the last compile is now.
  enum class CompiledPlace {
    Selected,         // selected and scrolled into view
    Edited,           // some of its characters were changed since
    AnotherDocument,  // the editor holds another document since (or never compiled)
  };
  // Selects the stretch when it is still there as it was.
  CompiledPlace selectFromCompile(DocSpan span);

  // The format a character is shown in: its own, with the mark-up over it.
  QTextCharFormat shownFormat(int position) const;

  // The rule of the finding of the last compile that the character at
  // `position` belongs to now, if any.
  std::optional<Rule> findingAt(int position) const;

 signals:
  void exportHtmlRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  void followDocument();
  void startTracking();
  void followEdit(int position, int removed, int added);
  void decorate(const QTextBlock& block);
  // Calls visit(stretch, format) for every mark that lies, now, over [begin,
  // end) of the document, layer by layer, the findings last.
  template <typename Visit>
  void forEachMarkIn(int begin, int end, Visit visit) const;
  // Calls visit(stretch, run) for every piece of a run of `runs` (in order,
  // never sharing a character) that lies, now, over [begin, end).
  template <typename Run, typename Visit>
  void forEachRunIn(const std::vector<Run>& runs, int begin, int end, Visit visit) const;
  // The character under a point of the viewport, or -1 where there is none.
  int characterAt(QPoint point) const;

  EditorMarkUp markUp_;
  bool compiled_ = false;  // the document is the one the last compile read
  EditTracker edits_;
  int undoSteps_ = 0;       // the document's undo steps after the last change seen
  bool stepAdded_ = false;  // an undo step was added since
  // While an input method's event is handled: the edits it makes of the
  // text, which the document tells as a change of the whole block.
  std::optional<std::vector<TextEdit>> composed_;
  int generation_ = 1;  // of the mark-up; a block whose state differs is laid afresh
};
