#include "source_places.h"

#include <algorithm>

#include "byte_search.h"
#include "gb18030_table.h"

void PlaceFinder::endPiece() { countTo(piece_.size()); }

void PlaceFinder::addPiece(std::string_view piece) {
  endPiece();
  base_ += piece_.size();
  piece_ = piece;
  pos_ = 0;
  lineFeed_ = kUnknown;
}

SourcePlace PlaceFinder::placeOf(std::size_t offset) {
  if (offset < base_ + pos_)
    if (const Held* held = heldAt(offset)) return held->place;
  countTo(offset - base_);
  return place_;
}

const PlaceFinder::Held* PlaceFinder::heldAt(std::size_t offset) const {
  for (const Held& held : held_)
    if (held.offset == offset) return &held;
  return nullptr;
}

void PlaceFinder::hold(std::size_t offset) {
  if (heldAt(offset) != nullptr) return;
  if (held_.size() == kMostHeld) held_.erase(held_.begin());
  const std::string_view line = lineOf(offset);
  const std::size_t lineStart = static_cast<std::size_t>(line.data() - piece_.data()) + base_;
  held_.push_back({offset, placeOf(offset), lineStart, std::string(line)});
}

std::string_view PlaceFinder::textOf(SourceSpan span) const {
  if (span.start < base_)
    if (const Held* held = heldAt(span.start))
      return std::string_view(held->line).substr(std::min(span.start - held->lineStart, held->line.size()), span.length);
  return piece_.substr(span.start - base_, span.length);
}

void PlaceFinder::countTo(std::size_t localOffset) {
  while (pos_ < localOffset) {
    // Whole lines at once; the end of the line is looked for once.
    if (lineFeed_ == kUnknown || lineFeed_ < pos_) lineFeed_ = FindByte(piece_, pos_, '\n');
    if (lineFeed_ < localOffset) {
      ++place_.line;
      place_.column = 1;
      pos_ = lineFeed_ + 1;
      continue;
    }
    const std::size_t length = Gb18030SequenceLength(piece_, pos_);
    if (pos_ + length > localOffset) return;  // inside this character
    pos_ += length;
    ++place_.column;
  }
}

PlaceFinder::LineAt PlaceFinder::lineAt(std::size_t offset) const {
  if (offset < base_)
    if (const Held* held = heldAt(offset)) return {held->line, std::min(offset - held->lineStart, held->line.size())};
  const std::string_view line = lineOf(offset);
  return {line, std::min(offset - base_ - static_cast<std::size_t>(line.data() - piece_.data()), line.size())};
}

std::string_view PlaceFinder::lineOf(std::size_t offset) const {
  if (offset < base_)
    if (const Held* held = heldAt(offset)) return held->line;
  const std::size_t local = offset - base_;
  const std::size_t begin = piece_.rfind('\n', local == 0 ? 0 : local - 1);
  const std::size_t start = begin == std::string_view::npos || local == 0 ? 0 : begin + 1;
  std::size_t end = FindByte(piece_, local, '\n');
  if (end > start && piece_[end - 1] == '\r') --end;
  return piece_.substr(start, end - start);
}
