#pragma once

#include <QString>

#include <memory>
#include <span>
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
// each shown line the stretch of the editor it comes from. The text is kept
// in pieces of about a megabyte, so that the document made of it can take
// them one at a time and let each go: the report is never held twice.
class ResultsDocumentBuilder final : public LineSink {
 public:
  // map: where the bytes of the analysed text stand in the editor; textBytes:
  // the size of that text, by which the lines' memory is foreseen.
  ResultsDocumentBuilder(const PositionMap& map, std::size_t textBytes);
  void addLine(std::string_view line, SourceSpan from) override;
  void addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) override;

  // The shown lines, each ended by '\n', in pieces that each end at a line's
  // end; and for each shown line where it comes from (empty: from nowhere).
  std::vector<QString> takePieces();
  std::vector<DocSpan> takeSpans() { return std::move(spans_); }

 private:
  // Room for another line of up to `units` UTF-16 units in the last piece.
  QChar* roomFor(std::size_t units);
  void append(std::string_view gb18030);
  void append(std::u16string_view units);
  void endLine();
  DocSpan spanOf(SourceSpan from) const;

  const PositionMap& map_;
  std::vector<QString> pieces_;
  std::vector<DocSpan> spans_;
  std::u16string scratch_;
  std::vector<std::pair<std::string, std::u16string>> labels_;  // decoded once each
};

// A document for the Results list, made on any thread from a compile's
// lines, taken from them a piece at a time. The caller moves it to the
// list's thread.
std::unique_ptr<QTextDocument> MakeResultsDocument(ResultsDocumentBuilder&& lines);

// What a block of the list's document knows of itself besides its lines:
// where each of them comes from, a stretch of the compile's spans, which
// all its blocks share. A block the user has since changed leads nowhere.
struct ResultBlock final : LineBlock {
  ResultBlock(int lineCount, int blockLength, std::shared_ptr<const std::vector<DocSpan>> allSpans,
              std::size_t first)
      : LineBlock(lineCount, blockLength),
        spans(allSpans->data() + first, static_cast<std::size_t>(lineCount)),
        owner_(std::move(allSpans)) {}
  std::span<const DocSpan> spans;  // one per line of the block

 private:
  std::shared_ptr<const std::vector<DocSpan>> owner_;
};
