/*
 * Keeps the scan's marks as one state byte per text byte, with the colour in two bits and bold in
 * another, and reads them back as maximal runs; LineList::toVector copies its lines out.
 */
#include "collect.h"

#include <algorithm>

std::vector<std::string> LineList::toVector() const {
  std::vector<std::string> lines;
  lines.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) lines.emplace_back((*this)[i]);
  return lines;
}

namespace {

// Clamps [start, start + length) to a text of the given size.
std::pair<std::size_t, std::size_t> clampRange(std::size_t start, std::size_t length, std::size_t size) {
  const std::size_t begin = std::min(start, size);
  // Start 8, length 5 and size 10 give [8, 10), and a start past the end gives an empty range;
  // taking the min first keeps the sum from overflowing.
  return {begin, begin + std::min(length, size - begin)};
}

}  // namespace

void Markup::colorRange(std::size_t start, std::size_t length, MarkColor color) {
  const auto [begin, end] = clampRange(start, length, state_.size());
  const std::uint8_t bits = color == MarkColor::Navy ? kNavy : kGreen;
  for (std::size_t i = begin; i < end; ++i)
    state_[i] = static_cast<std::uint8_t>((state_[i] & ~kColorBits) | bits);
}

void Markup::boldRange(std::size_t start, std::size_t length) {
  const auto [begin, end] = clampRange(start, length, state_.size());
  for (std::size_t i = begin; i < end; ++i) state_[i] |= kBold;
}

std::vector<Markup::Run> Markup::colorRuns() const {
  std::vector<Run> runs;
  forEachColorRun([&](const Run& run) { runs.push_back(run); });
  return runs;
}

std::vector<Markup::Run> Markup::boldRuns() const {
  std::vector<Run> runs;
  forEachBoldRun([&](const Run& run) { runs.push_back(run); });
  return runs;
}
