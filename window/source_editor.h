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

// A compile's mark-up in the editor's positions: the colour runs and the bold
// runs, each in order and apart, and what was marked last.
struct EditorMarkUp {
  std::vector<DocRun> colors;
  std::vector<DocRun> bold;
  DocSpan last;  // the last mark's last character, or its keyword
};

// The runs of a scan's mark-up (on bytes of the analysed text) on the
// characters that hold those bytes. Where two colours share a character (a
// mark that begins inside a GBK character), the later one takes it.
EditorMarkUp MarkUpInEditor(const MarkResolver& marks, const PositionMap& map);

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
// block is shown. It follows the edits made since the compile, as text
// cursors do, until the next compile or import replaces it.
class SourceEditor : public LineBlocksEdit {
  Q_OBJECT

 public:
  explicit SourceEditor(QWidget* parent = nullptr);

  // Shows a new document in place of the old one, which goes with its undo
  // history and mark-up. The editor takes the document.
  void setSourceDocument(std::unique_ptr<QTextDocument> document);

  // Replaces the whole content with text whose lines end with '\n', as
  // setSourceDocument(MakeSourceDocument(text, runs)).
  void loadText(const QString& text, const std::vector<RtfRun>& runs = {});

  // The editor's lines in GB18030, each followed by CR LF. When map is given,
  // it learns which character each byte came from.
  std::string analysedText(PositionMap* map = nullptr) const;

  // Shows a compile's mark-up in place of the last one's, and leaves the
  // selection on what was marked last.
  void showMarkUp(EditorMarkUp markUp);
  void clearMarkUp();

  // Selects a stretch of the text of the last compile and scrolls it into
  // view, when none of its characters was changed since; false otherwise.
  bool selectFromCompile(DocSpan span);

  // The format a character is shown in: its own, with the mark-up over it.
  QTextCharFormat shownFormat(int position) const;

 signals:
  void exportHtmlRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void followEdit(int position, int removed, int added);
  void decorate(const QTextBlock& block);
  // The runs that lie, now, over [begin, end) of the document.
  template <typename Visit>
  void forEachRunIn(const std::vector<DocRun>& runs, int begin, int end, Visit visit) const;

  EditorMarkUp markUp_;
  EditTracker edits_;
  int generation_ = 1;  // of the mark-up; a block whose state differs is laid afresh
  bool decorating_ = false;
};
