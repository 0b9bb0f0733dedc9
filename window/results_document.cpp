#include "results_document.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include "encoding.h"
#include "report.h"

namespace {

bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

ResultsDocumentBuilder::ResultsDocumentBuilder(const PositionMap& map, std::size_t textBytes) : map_(map) {
  // A source's report is about twice its size, a line for every few bytes:
  // room for that is taken at once, so that the lines are never copied to
  // grow (room not written to costs no memory).
  text_.reserve(static_cast<qsizetype>(std::min<std::size_t>(textBytes * 5 / 2, std::size_t{1} << 30)));
  spans_.reserve(textBytes / 4);
}

void ResultsDocumentBuilder::append(std::string_view gb18030) {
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

DocSpan ResultsDocumentBuilder::spanOf(SourceSpan from) const {
  if (!from.somewhere() || from.length == 0) return {};
  const PositionMap::Span span = map_.span(from.start, from.length);
  return {static_cast<int>(span.begin), static_cast<int>(span.end)};
}

void ResultsDocumentBuilder::addLine(std::string_view line, SourceSpan from) {
  const DocSpan span = spanOf(from);
  ForEachShownLine(line, [&](std::string_view shown) {
    append(shown);
    text_.append(u'\n');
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
  text_.append(reinterpret_cast<const QChar*>(known->second.data()), static_cast<qsizetype>(known->second.size()));
  text_.append(u'\n');
  spans_.push_back(spanOf(from));
}

std::unique_ptr<QTextDocument> MakeResultsDocument(ResultsDocumentBuilder&& lines) {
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
