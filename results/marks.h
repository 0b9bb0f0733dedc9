#pragma once

#include <cstddef>
#include <utility>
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

// A mark over characters, or whatever unit a caller counts a text in: the
// units [begin, end).
struct CharacterRun {
  std::size_t begin = 0;
  std::size_t end = 0;
  MarkKind kind = MarkKind::Navy;
  friend bool operator==(const CharacterRun&, const CharacterRun&) = default;
};

// Resolved runs (MarkResolver's colours, or its bold) over the characters
// that hold their bytes. spanOf(start, length) gives the characters that hold
// bytes [start, start + length) as a pair {begin, end}; it is asked in the
// order of the runs. A character that two runs hold (a GBK character whose
// bytes a colour splits) is the later run's, and runs of one kind that then
// touch are joined:
//   bytes "a中b" (a 0, 中 1-2, b 3), navy [0,2), green [2,4)  ->  navy [0,1), green [1,3)
template <typename SpanOf>
std::vector<CharacterRun> RunsOverCharacters(const std::vector<MarkRun>& runs, SpanOf spanOf) {
  std::vector<CharacterRun> characters;
  characters.reserve(runs.size());
  for (const MarkRun& run : runs) {
    const auto [begin, end] = spanOf(run.start, run.length);
    while (!characters.empty() && characters.back().end > begin) {
      characters.back().end = begin;
      if (characters.back().end <= characters.back().begin) characters.pop_back();
    }
    if (!characters.empty() && characters.back().kind == run.kind && characters.back().end == begin)
      characters.back().end = end;
    else
      characters.push_back({begin, end, run.kind});
  }
  return characters;
}
