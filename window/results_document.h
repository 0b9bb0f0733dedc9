#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysed_text.h"
#include "edit_tracker.h"
#include "line_blocks.h"
#include "sinks.h"

class QTextDocument;

// How a ResultsDocumentBuilder cuts its lines: the bytes of a piece of the
// compact lines, above the largest block that the C library's allocator
// keeps for reuse once freed, so that a piece freed goes back to the system
// at once; and about how many UTF-16 units the document takes at a time:
// the first run above that block size too, so that the document's text is
// from the start and then grows in place, where growing a block of the
// allocator's would leave the smaller ones behind, freed but kept. Tests
// make them small.
struct ResultsPieceSizes {
  std::size_t pieceBytes = (std::size_t{32} << 20) + 4096;
  std::size_t firstRunUnits = pieceBytes / 2;
  std::size_t runUnits = std::size_t{1} << 20;
};

// A compile's lines as the Results list shows them, gathered on any thread:
// each scan line as the lines it shows as (see ForEachShownLine), and for
// each shown line the stretch of the editor it comes from.
//
// Until the document takes them, the lines are kept compact: an ASCII
// character as its byte, any other UTF-16 unit as three bytes (0xF0 and the
// unit), a line's label as two (0xF1 and its number), so that most lines
// take less than half the room of their text. They are kept in pieces too
// large for the allocator to hold on to once freed, which the document takes
// one at a time and lets go: the report is never held twice.
class ResultsDocumentBuilder final : public LineSink {
 public:
  // map: where the bytes of the analysed text stand in the editor; textBytes:
  // the size of that text, by which the lines' memory is foreseen.
  ResultsDocumentBuilder(const PositionMap& map, std::size_t textBytes, ResultsPieceSizes sizes = {});
  void addLine(std::string_view line, SourceSpan from) override;
  void addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) override;

  // Gives the text of the shown lines, each ended by '\n', to `take` in
  // order, in runs of whole lines, each run's piece let go once it is given.
  // Once only: the lines are gone then.
  void takeText(const std::function<void(QString& run)>& take);
  // For each shown line where it comes from (empty: from nowhere).
  std::vector<DocSpan> takeSpans() { return std::move(spans_); }

 private:
  char* roomFor(std::size_t bytes);
  void append(std::string_view gb18030);
  void appendUnits(std::u16string_view units);
  void appendLabel(std::string_view gb18030);
  DocSpan spanOf(SourceSpan from);

  PositionMap::Reader places_;  // the lines come in the order of the text
  ResultsPieceSizes sizes_;
  std::vector<std::string> pieces_;
  std::vector<DocSpan> spans_;
  std::u16string scratch_;
  std::vector<std::pair<std::string, std::u16string>> labels_;  // decoded once each, by number
};

// A document for the Results list, made on any thread from a compile's
// lines, taken from them a piece at a time. The caller moves it to the
// list's thread. Looks at `stop` between two pieces: none once it is
// requested.
std::unique_ptr<QTextDocument> MakeResultsDocument(ResultsDocumentBuilder&& lines, const std::stop_token& stop = {});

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
