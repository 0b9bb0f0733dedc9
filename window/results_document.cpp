#include "results_document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "encoding.h"
#include "report.h"

namespace {

// The UTF-16 units of a piece of the list's text.
constexpr qsizetype kPieceUnits = qsizetype{1} << 19;

bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

ResultsDocumentBuilder::ResultsDocumentBuilder(const PositionMap& map, std::size_t textBytes) : map_(map) {
  // A line for every few bytes of the source: room for the spans is taken at
  // once, so that they are never copied to grow (room not written to costs
  // no memory).
  spans_.reserve(textBytes / 4);
}

std::vector<QString> ResultsDocumentBuilder::takePieces() { return std::move(pieces_); }

QChar* ResultsDocumentBuilder::roomFor(std::size_t units) {
  const auto needed = static_cast<qsizetype>(units);
  if (pieces_.empty() || pieces_.back().size() + needed > pieces_.back().capacity()) {
    pieces_.emplace_back();
    pieces_.back().reserve(std::max(kPieceUnits, needed));
  }
  QString& piece = pieces_.back();
  const qsizetype base = piece.size();
  piece.resize(base + needed);
  return piece.data() + base;
}

void ResultsDocumentBuilder::append(std::string_view gb18030) {
  if (isAscii(gb18030)) {
    std::copy(gb18030.begin(), gb18030.end(), roomFor(gb18030.size()));
    return;
  }
  scratch_.clear();
  DecodeGb18030(gb18030, scratch_);
  append(std::u16string_view(scratch_));
}

void ResultsDocumentBuilder::append(std::u16string_view units) {
  std::copy(units.begin(), units.end(), roomFor(units.size()));
}

void ResultsDocumentBuilder::endLine() { *roomFor(1) = u'\n'; }

DocSpan ResultsDocumentBuilder::spanOf(SourceSpan from) const {
  if (!from.somewhere() || from.length == 0) return {};
  const PositionMap::Span span = map_.span(from.start, from.length);
  return {static_cast<int>(span.begin), static_cast<int>(span.end)};
}

void ResultsDocumentBuilder::addLine(std::string_view line, SourceSpan from) {
  const DocSpan span = spanOf(from);
  ForEachShownLine(line, [&](std::string_view shown) {
    append(shown);
    endLine();
    spans_.push_back(span);
  });
}

void ResultsDocumentBuilder::addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) {
  if (HoldsLineBreak(token) || HoldsLineBreak(label)) return LineSink::addLabelledLine(token, label, from);
  // Most lines are a token and one of a few labels: each label is decoded once.
  auto known = std::find_if(labels_.begin(), labels_.end(), [&](const auto& entry) { return entry.first == label; });
  if (known == labels_.end()) {
    std::u16string decoded;
    DecodeGb18030(label, decoded);
    known = labels_.insert(labels_.end(), {std::string(label), std::move(decoded)});
  }
  append(token);
  append(std::u16string_view(known->second));
  endLine();
  spans_.push_back(spanOf(from));
}

std::unique_ptr<QTextDocument> MakeResultsDocument(ResultsDocumentBuilder&& lines) {
  std::vector<QString> pieces = lines.takePieces();
  if (!pieces.empty() && pieces.back().endsWith(u'\n')) pieces.back().chop(1);  // the last line's end is the document's end
  const auto spans = std::make_shared<const std::vector<DocSpan>>(lines.takeSpans());
  const std::size_t lineCount = spans->size();
  const int perBlock = LinesPerBlock(static_cast<int>(lineCount));

  auto document = std::make_unique<QTextDocument>();
  document->setUndoRedoEnabled(false);
  LayOutAsPlainText(*document);
  {
    // The document takes the pieces one at a time, each let go once taken:
    // the text is never held twice.
    QTextCursor end(document.get());
    end.beginEditBlock();
    int line = 0;
    for (QString& piece : pieces) {
      line = JoinLinesOfPiece(piece, perBlock, line);
      end.insertText(piece);
      piece = QString();
    }
    end.endEditBlock();
  }
  std::size_t first = 0;
  for (QTextBlock block = document->begin(); block.isValid() && first < lineCount; block = block.next()) {
    const std::size_t count = std::min(static_cast<std::size_t>(perBlock), lineCount - first);
    block.setUserData(new ResultBlock(static_cast<int>(count), block.length(), spans, first));
    first += count;
  }
  document->setUndoRedoEnabled(true);
  return document;
}
