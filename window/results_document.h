#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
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

// Where each line of the list comes from (DocSpan{}: from nowhere), kept in
// about two bytes a line where a DocSpan takes eight: a line's start as its
// distance from the start of the last line that came from somewhere, and its
// length, each in as few bytes as it needs; and for every 64th line, where
// its bytes begin and the start before it, so that a line's stretch is found
// after at most 63 others.
class LineSpans {
 public:
  void reserve(std::size_t lines);
  void push_back(DocSpan span);
  std::size_t size() const { return size_; }
  DocSpan operator[](std::size_t line) const;

 private:
  static constexpr std::size_t kStride = 64;
  struct Entry {
    std::size_t at;  // the line's first byte
    int start;       // the start before it
  };
  std::string bytes_;
  std::vector<Entry> entries_;  // line i * kStride
  int lastStart_ = 0;
  std::size_t size_ = 0;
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
  // For each shown line where it comes from.
  LineSpans takeSpans() { return std::move(spans_); }

 private:
  char* roomFor(std::size_t bytes);
  void append(std::string_view gb18030);
  void appendUnits(std::u16string_view units);
  void appendLabel(std::string_view gb18030);
  DocSpan spanOf(SourceSpan from);

  PositionMap::Reader places_;  // the lines come in the order of the text
  ResultsPieceSizes sizes_;
  std::vector<std::string> pieces_;
  LineSpans spans_;
  std::u16string scratch_;
  std::vector<std::pair<std::string, std::u16string>> labels_;  // decoded once each, by number
};

// A document for the Results list, made on any thread from a compile's
// lines, taken from them a piece at a time. The caller moves it to the
// list's thread. Looks at `stop` between two pieces: none once it is
// requested.
std::unique_ptr<QTextDocument> MakeResultsDocument(ResultsDocumentBuilder&& lines, const std::stop_token& stop = {});

// What a block of the list's document knows of itself besides its lines:
// where each of them comes from, in the compile's spans, which all its
// blocks share. A block the user has since changed leads nowhere.
struct ResultBlock final : LineBlock {
  ResultBlock(int lineCount, int blockLength, std::shared_ptr<const LineSpans> allSpans, std::size_t first)
      : LineBlock(lineCount, blockLength), spans_(std::move(allSpans)), first_(first) {}
  // Where line `line` of the block (below `lines`) comes from.
  DocSpan span(std::size_t line) const { return (*spans_)[first_ + line]; }

 private:
  std::shared_ptr<const LineSpans> spans_;
  std::size_t first_;
};
