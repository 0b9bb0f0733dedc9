/*
 * Resolves overlapping marks into sorted runs that do not overlap: a colour mark replaces what it
 * covers and joins neighbours of its own colour, and a bold mark merges with the bold runs it
 * touches. Marks in text order only append a run or extend the last one; others find the affected
 * runs by binary search and splice replacements in.
 */
#include "marks.h"

#include <algorithm>

namespace {

using Runs = std::vector<MarkRun>;

// The runs that overlap or touch [start, end): [first, last).
std::pair<Runs::iterator, Runs::iterator> runsAround(Runs& runs, std::size_t start, std::size_t end) {
  // first is the earliest run ending at or after start, and last is the first run starting after
  // end, so runs that only touch the stretch are included: for [5,8), runs [2,5) and [8,9) both
  // fall inside.
  const auto first =
      std::lower_bound(runs.begin(), runs.end(), start, [](const MarkRun& run, std::size_t s) { return run.end() < s; });
  const auto last =
      std::lower_bound(first, runs.end(), end, [](const MarkRun& run, std::size_t e) { return run.start <= e; });
  return {first, last};
}

}  // namespace

void MarkResolver::mark(std::size_t start, std::size_t length, MarkKind kind) {
  // A mark of length zero changes nothing and does not become last().
  if (length == 0) return;
  last_ = {start, length, kind};
  if (kind == MarkKind::Bold)
    addBold(start, start + length);
  else
    addColor(start, start + length, kind);
}

void MarkResolver::addColor(std::size_t start, std::size_t end, MarkKind kind) {
  if (colors_.empty() || start >= colors_.back().end()) {
    // Touching the last run in the same colour extends it instead of adding a run, so touching
    // runs always differ in colour.
    if (!colors_.empty() && start == colors_.back().end() && colors_.back().kind == kind)
      colors_.back().length += end - start;
    else
      colors_.push_back({start, end - start, kind});
    return;
  }
  // Out of order: what the new run covers is cut out of the runs around it,
  // and runs of its own colour that touch it join it.
  const auto [first, last] = runsAround(colors_, start, end);
  Runs pieces;
  if (first != last && first->start < start) {
    if (first->kind == kind)
      start = first->start;
    else
      pieces.push_back({first->start, start - first->start, first->kind});
  }
  MarkRun right;
  if (first != last && (last - 1)->end() > end) {
    const MarkRun& back = *(last - 1);
    if (back.kind == kind)
      end = back.end();
    else
      right = {end, back.end() - end, back.kind};
  }
  pieces.push_back({start, end - start, kind});
  if (right.length != 0) pieces.push_back(right);
  const auto at = colors_.erase(first, last);
  colors_.insert(at, pieces.begin(), pieces.end());
}

void MarkResolver::addBold(std::size_t start, std::size_t end) {
  if (bold_.empty() || start > bold_.back().end()) {
    bold_.push_back({start, end - start, MarkKind::Bold});
    return;
  }
  if (start >= bold_.back().start) {
    MarkRun& back = bold_.back();
    back.length = std::max(back.end(), end) - back.start;
    return;
  }
  const auto [first, last] = runsAround(bold_, start, end);
  if (first != last) {
    start = std::min(start, first->start);
    end = std::max(end, (last - 1)->end());
  }
  const auto at = bold_.erase(first, last);
  bold_.insert(at, {start, end - start, MarkKind::Bold});
}
