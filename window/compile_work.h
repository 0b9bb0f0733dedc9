#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "file_writing.h"
#include "scan.h"
#include "source_editor.h"

class QTextDocument;

// The work of the compile command and of the web page, done away from the
// window: pure computations from the editor's text to what the window then
// shows or writes. Each looks at `stop` between pieces of its work and gives
// up early, with std::nullopt, once it is asked to stop.

// The editor's raw text (one character per document position: the text of
// its blocks joined by U+2029), in pieces of about `pieceUnits` units cut
// after a block's end (a longer block is a piece of its own). The work takes
// the pieces one at a time and lets each go once taken, so that the editor's
// text is not held whole a second time beside what is made of it. Joined, the
// pieces are QTextDocument::toRawText().
using RawPieces = std::vector<QString>;
RawPieces RawPiecesOf(const QTextDocument& document, qsizetype pieceUnits = qsizetype{1} << 20);

// True when the pieces hold no character but line breaks (or none).
bool HoldsOnlyLineBreaks(const RawPieces& raw);

// What a compile shows: the Results list's document, made on the calling
// thread, which the caller moves to the window's; and the editor's mark-up.
struct CompiledSource {
  std::unique_ptr<QTextDocument> results;
  EditorMarkUp markUp;
};

// Compiles the editor's raw text: the analysed text with its map back to
// the editor's positions, the scan of it into the report lines, the marks
// and the findings, and from those the Results list's document and the
// editor's mark-up. The findings of a scan whose report lines are its
// findings are left to the lines: the mark-up holds none of them.
//   raw u"x:=1;", Pascal  ->  results "x   标识符\n:=   赋值运算符\n1   常数\n;   分隔符\n分析完毕！",
//                             mark-up: green [3, 4), last [3, 4)
//   raw u"int x;\nif (a = b) x++;", the condition check  ->  mark-up: finding [13, 14) (the "=")
std::optional<CompiledSource> CompileSource(RawPieces raw, const Scan& scan, const std::stop_token& stop);

// The editor's raw text as a web page, as the console tool writes it with
// --html: analysed and scanned by `scan` as a compile does, titled `title`
// (UTF-8), written safely to `path`. When stopped, no file is left behind.
std::optional<WrittenFile> WriteSourcePage(RawPieces raw, const std::string& title, const std::string& path,
                                           const Scan& scan, const std::stop_token& stop);
