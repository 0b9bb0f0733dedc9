#include "source_places.h"

#include <algorithm>

#include "byte_search.h"

namespace {

// The bytes of the GB18030 character at text[i], told by its shape: 4 when
// the second byte is a digit, 2 for any other trail byte, else 1.
std::size_t characterLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x81 || lead > 0xFE || i + 1 >= text.size()) return 1;
  const auto trail = static_cast<unsigned char>(text[i + 1]);
  if (trail >= 0x30 && trail <= 0x39) return std::min<std::size_t>(4, text.size() - i);
  if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) return 2;
  return 1;
}

}  // namespace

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
    const std::size_t length = characterLength(piece_, pos_);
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
