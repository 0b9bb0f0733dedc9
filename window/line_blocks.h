#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextBlockUserData>

#include <memory>

class QTextDocument;

// Text documents that keep many lines in few blocks.
//
// A text document spends a few hundred bytes and a few microseconds on each
// block, and a plain-text editor lays out every block anew when its width
// changes: millions of lines would take gigabytes and seconds. So a long text
// keeps several lines in one block, joined by line separators (U+2028),
// which show, edit, copy and save as line breaks; and the layout is told how
// many lines each block holds, so that the scroll bar counts lines from the
// start.

// Texts of up to this many lines keep one line per block.
inline constexpr int kMaxLineBlocks = 10000;

// Joins the lines of text (separated by '\n') into blocks of equal numbers
// of lines, so that there are at most kMaxLineBlocks of them, by turning the
// other '\n' into line separators. Returns the lines per block.
int JoinLinesIntoBlocks(QString& text, int lineCount);

// How many lines a block holds in a text of lineCount lines joined so.
int LinesPerBlock(int lineCount);

// The same joining done a piece of the text at a time: turns the '\n' of
// piece that end no block of perBlock lines into line separators, counting
// on from the `linesBefore` line ends of the pieces before it. Returns the
// line ends counted with this piece's.
//   "a\nb\nc\nd", perBlock 2, linesBefore 0  ->  "a\u2028b\nc\u2028d", returns 3
int JoinLinesOfPiece(QString& piece, int perBlock, int linesBefore);

// What a block knows of itself when it was made: how many lines it held,
// and its length then. A block the user has since changed counts afresh.
struct LineBlock : QTextBlockUserData {
  LineBlock(int lineCount, int blockLength) : lines(lineCount), length(blockLength) {}
  int lines;
  int length;
};

// Gives document the layout of a plain-text editor, unless it has it. (Asking
// a document for its layout first would make it a rich-text one, whose
// replacement drops every block's user data.) Set before the text is, it
// spares the editor a layout of the whole document when it takes it.
void LayOutAsPlainText(QTextDocument& document);

// Gives every block of a document made of text joined so its LineBlock.
void NoteLineBlocks(QTextDocument& document, int linesPerBlock, int lineCount);

// A plain-text editor of a document whose blocks may hold several lines: it
// tells the layout how many lines each holds until it is laid out, and again
// after each new layout of the whole document (a change of width or font).
class LineBlocksEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit LineBlocksEdit(QWidget* parent = nullptr);

 protected:
  // Shows `document` instead of the present one, laid out as plain text in the
  // editor's font; nothing of the old document, not even the format of the
  // cursor, goes on into the new one.
  void takeDocument(std::unique_ptr<QTextDocument> document);
  void countLines();
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
};
