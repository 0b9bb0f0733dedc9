#pragma once

#include <cstddef>
#include <vector>

#include "sinks.h"

// A stretch of the analysed text with one kind of mark.
struct MarkRun {
  std::size_t start = 0;
  std::size_t length = 0;
  MarkKind kind = MarkKind::Navy;
  std::size_t end() const { return start + length; }
  friend bool operator==(const MarkRun&, const MarkRun&) = default;
};

// The final mark-up of a text, from the marks a scan gives: a later colour on
// a byte replaces an earlier one, and bold adds to whatever is there. The
// result is two lists of maximal runs in text order, one of colours (two runs
// that touch differ in colour) and one of bold:
//   navy [0,5), green [3,6), bold [1,2)
//     -> colours: navy [0,3), green [3,6)    bold: [1,2)
// Marks in text order, as the scans give them, are taken in constant time;
// any other costs a search and a splice.
class MarkResolver final : public MarkSink {
 public:
  void mark(std::size_t start, std::size_t length, MarkKind kind) override;

  const std::vector<MarkRun>& colors() const { return colors_; }
  const std::vector<MarkRun>& bold() const { return bold_; }
  // The last mark as it was given; length 0 when there was none.
  const MarkRun& last() const { return last_; }

  // Forgets every mark, keeping the memory for the next scan.
  void clear() {
    colors_.clear();
    bold_.clear();
    last_ = {};
  }

 private:
  void addColor(std::size_t start, std::size_t end, MarkKind kind);
  void addBold(std::size_t start, std::size_t end);

  std::vector<MarkRun> colors_;
  std::vector<MarkRun> bold_;
  MarkRun last_;
};
