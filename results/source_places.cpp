#include "source_places.h"

#include <algorithm>

#include "byte_search.h"
#include "gb18030_table.h"

void PlaceFinder::endPiece() {
  countTo(piece_.size());
  // Its bytes may go now: it is not looked at again. Places in it are those
  // held, and the count goes on from its end.
  base_ += piece_.size();
  piece_ = {};
  pos_ = lineStart_ = 0;
  lineFeed_ = kUnknown;
}

void PlaceFinder::addPiece(std::string_view piece) {
  endPiece();
  piece_ = piece;
}

SourcePlace PlaceFinder::placeOf(std::size_t offset) {
  if (offset < base_ + pos_) {
    if (const Held* held = heldAt(offset)) return held->place;
    // Passed, and not held: a caller's slip. The place counted last is the
    // nearest known, and nothing is counted twice.
    if (offset < base_) return place_;
  }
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
  if (span.start < base_) {
    if (const Held* held = heldAt(span.start))
      return std::string_view(held->line).substr(std::min(span.start - held->lineStart, held->line.size()), span.length);
    return {};  // passed, and not held
  }
  return piece_.substr(std::min(span.start - base_, piece_.size()), span.length);
}

void PlaceFinder::countTo(std::size_t localOffset) {
  localOffset = std::min(localOffset, piece_.size());
  while (pos_ < localOffset) {
    // Whole lines at once; the end of the line is looked for once.
    if (lineFeed_ == kUnknown || lineFeed_ < pos_) lineFeed_ = FindByte(piece_, pos_, '\n');
    if (lineFeed_ < localOffset) {
      ++place_.line;
      place_.column = 1;
      pos_ = lineStart_ = lineFeed_ + 1;
      continue;
    }
    const std::size_t length = Gb18030SequenceLength(piece_, pos_);
    if (pos_ + length > localOffset) return;  // inside this character
    pos_ += length;
    ++place_.column;
  }
}

PlaceFinder::LineAt PlaceFinder::lineAt(std::size_t offset) {
  if (offset < base_) {
    if (const Held* held = heldAt(offset)) return {held->line, std::min(offset - held->lineStart, held->line.size())};
    return {};  // passed, and not held
  }
  const std::string_view line = lineOf(offset);
  return {line, std::min(offset - base_ - static_cast<std::size_t>(line.data() - piece_.data()), line.size())};
}

std::string_view PlaceFinder::lineOf(std::size_t offset) {
  if (offset < base_) {
    if (const Held* held = heldAt(offset)) return held->line;
    return {};  // passed, and not held
  }
  const std::size_t local = std::min(offset - base_, piece_.size());
  std::size_t start, end;
  if (local >= lineStart_ && local <= pos_) {
    // The line being counted, whose ends are known once: many findings on
    // one long line cost no more than one.
    start = lineStart_;
    if (lineFeed_ == kUnknown || lineFeed_ < pos_) lineFeed_ = FindByte(piece_, pos_, '\n');
    end = lineFeed_;
  } else {
    const std::size_t before = piece_.rfind('\n', local == 0 ? 0 : local - 1);
    start = before == std::string_view::npos || local == 0 ? 0 : before + 1;
    end = FindByte(piece_, local, '\n');
  }
  if (end > start && piece_[end - 1] == '\r') --end;
  return piece_.substr(start, end - start);
}
