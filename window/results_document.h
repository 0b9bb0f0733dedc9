#pragma once

#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysed_text.h"
#include "edit_tracker.h"
#include "line_blocks.h"
#include "sinks.h"

class QTextDocument;

// A compile's lines as the Results list shows them, gathered on any thread:
// each scan line as the lines it shows as (see ForEachShownLine), and for
// each shown line the stretch of the editor it comes from.
class ResultsDocumentBuilder final : public LineSink {
 public:
  // map: where the bytes of the analysed text stand in the editor; textBytes:
  // the size of that text, by which the lines' memory is foreseen.
  ResultsDocumentBuilder(const PositionMap& map, std::size_t textBytes);
  void addLine(std::string_view line, SourceSpan from) override;
  void addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) override;

  const QString& text() const { return text_; }  // shown lines, each ended by '\n'
  const std::vector<DocSpan>& spans() const { return spans_; }  // per shown line; empty: from nowhere
  QString takeText() { return std::move(text_); }
  std::vector<DocSpan> takeSpans() { return std::move(spans_); }

 private:
  void append(std::string_view gb18030);
  DocSpan spanOf(SourceSpan from) const;

  const PositionMap& map_;
  QString text_;
  std::vector<DocSpan> spans_;
  std::u16string scratch_;
  std::vector<std::pair<std::string, std::u16string>> labels_;  // decoded once each
};

// A document for the Results list, made on any thread from a compile's
// lines, taken from them. The caller moves it to the list's thread.
std::unique_ptr<QTextDocument> MakeResultsDocument(ResultsDocumentBuilder&& lines);

// What a block of the list's document knows of itself besides its lines:
// where each of them comes from. A block the user has since changed leads
// nowhere.
struct ResultBlock final : LineBlock {
  ResultBlock(int lineCount, int blockLength, std::vector<DocSpan> lineSpans)
      : LineBlock(lineCount, blockLength), spans(std::move(lineSpans)) {}
  std::vector<DocSpan> spans;
};
