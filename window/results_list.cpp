#include "results_list.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include "encoding.h"
#include "qt_text.h"
#include "report.h"

namespace {

// What a block of the list knows of itself besides its lines: where each of
// them comes from. A block the user has since changed leads nowhere.
struct ResultBlock final : LineBlock {
  ResultBlock(int lineCount, int blockLength, std::vector<DocSpan> lineSpans)
      : LineBlock(lineCount, blockLength), spans(std::move(lineSpans)) {}
  std::vector<DocSpan> spans;
};

bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool holdsBreak(std::string_view bytes) { return bytes.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

ResultLines::ResultLines(const PositionMap& map, std::size_t textBytes) : map_(map) {
  // A source's report is about twice its size, a line for every few bytes:
  // room for that is taken at once, so that the lines are never copied to
  // grow (room not written to costs no memory).
  text_.reserve(static_cast<qsizetype>(std::min<std::size_t>(textBytes * 5 / 2, std::size_t{1} << 30)));
  spans_.reserve(textBytes / 4);
}

void ResultLines::append(std::string_view gb18030) {
  if (isAscii(gb18030)) {
    const qsizetype base = text_.size();
    text_.resize(base + static_cast<qsizetype>(gb18030.size()));
    for (std::size_t k = 0; k < gb18030.size(); ++k)
      text_[base + static_cast<qsizetype>(k)] = QChar(static_cast<char16_t>(gb18030[k]));
    return;
  }
  scratch_.clear();
  DecodeGb18030(gb18030, scratch_);
  text_.append(reinterpret_cast<const QChar*>(scratch_.data()), static_cast<qsizetype>(scratch_.size()));
}

DocSpan ResultLines::spanOf(SourceSpan from) const {
  if (!from.somewhere() || from.length == 0) return {};
  const PositionMap::Units first = map_.unitsOf(from.start);
  const PositionMap::Units last = map_.unitsOf(from.start + from.length - 1);
  return {static_cast<int>(first.begin), static_cast<int>(last.begin + last.length)};
}

void ResultLines::addLine(std::string_view line, SourceSpan from) {
  const DocSpan span = spanOf(from);
  ForEachShownLine(line, [&](std::string_view shown) {
    append(shown);
    text_.append(u'\n');
    spans_.push_back(span);
  });
}

void ResultLines::addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) {
  if (holdsBreak(token) || holdsBreak(label)) return LineSink::addLabelledLine(token, label, from);
  // Most lines are a token and one of a few labels: each label is decoded once.
  auto known = std::find_if(labels_.begin(), labels_.end(), [&](const auto& entry) { return entry.first == label; });
  if (known == labels_.end()) {
    std::u16string decoded;
    DecodeGb18030(label, decoded);
    known = labels_.insert(labels_.end(), {std::string(label), std::move(decoded)});
  }
  append(token);
  text_.append(reinterpret_cast<const QChar*>(known->second.data()), static_cast<qsizetype>(known->second.size()));
  text_.append(u'\n');
  spans_.push_back(spanOf(from));
}

std::unique_ptr<QTextDocument> MakeResultsDocument(ResultLines&& lines) {
  QString text = lines.takeText();
  if (text.endsWith(u'\n')) text.chop(1);  // the last line's end is the document's end
  const std::vector<DocSpan> spans = lines.takeSpans();

  const std::size_t lineCount = spans.size();
  const auto perBlock = static_cast<std::size_t>(JoinLinesIntoBlocks(text, static_cast<int>(lineCount)));

  auto document = std::make_unique<QTextDocument>();
  document->setUndoRedoEnabled(false);
  LayOutAsPlainText(*document);
  document->setPlainText(text);
  text.clear();
  std::size_t first = 0;
  for (QTextBlock block = document->begin(); block.isValid() && first < lineCount; block = block.next()) {
    const std::size_t count = std::min(perBlock, lineCount - first);
    block.setUserData(new ResultBlock(static_cast<int>(count), block.length(),
                                      std::vector<DocSpan>(spans.begin() + static_cast<std::ptrdiff_t>(first),
                                                           spans.begin() + static_cast<std::ptrdiff_t>(first + count))));
    first += count;
  }
  document->setUndoRedoEnabled(true);
  return document;
}

ResultsList::ResultsList(QWidget* parent) : LineBlocksEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void ResultsList::setResultsDocument(std::unique_ptr<QTextDocument> document) {
  takeDocument(std::move(document));
  countLines();
}

std::optional<DocSpan> ResultsList::sourceOf(const QTextCursor& cursor) const {
  const QTextBlock block = cursor.block();
  const auto* made = static_cast<const ResultBlock*>(block.userData());
  if (made == nullptr || made->length != block.length()) return std::nullopt;
  const auto line = static_cast<std::size_t>(block.text().left(cursor.positionInBlock()).count(QChar::LineSeparator));
  if (line >= made->spans.size() || made->spans[line].empty()) return std::nullopt;
  return made->spans[line];
}

void ResultsList::jumpFrom(const QTextCursor& cursor) {
  if (const std::optional<DocSpan> span = sourceOf(cursor)) emit jumpRequested(*span);
}

void ResultsList::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
    jumpFrom(textCursor());
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void ResultsList::mouseDoubleClickEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseDoubleClickEvent(event);
  jumpFrom(cursorForPosition(event->position().toPoint()));
}

std::string ResultsList::reportBytes() const { return ReportOfListText(Utf16Of(document()->toRawText())); }
