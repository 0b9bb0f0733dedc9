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
  countTo(offset - base_);
  return place_;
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

std::string_view PlaceFinder::lineOf(std::size_t offset) const {
  const std::size_t local = offset - base_;
  const std::size_t begin = piece_.rfind('\n', local == 0 ? 0 : local - 1);
  const std::size_t start = begin == std::string_view::npos || local == 0 ? 0 : begin + 1;
  std::size_t end = FindByte(piece_, local, '\n');
  if (end > start && piece_[end - 1] == '\r') --end;
  return piece_.substr(start, end - start);
}
