#pragma once

#include <string_view>

#include "byte_search.h"
#include "sinks.h"

// A text in pieces of one line each, as a streaming reader may hand it to a
// scan: every piece but the last ends with CR LF.
class LinePieces final : public TextPieces {
 public:
  explicit LinePieces(std::string_view text) : rest_(text) {}
  std::string_view next() override {
    std::size_t lineFeed = FindByte(rest_, 0, '\n');
    while (lineFeed != rest_.size() && (lineFeed == 0 || rest_[lineFeed - 1] != '\r'))
      lineFeed = FindByte(rest_, lineFeed + 1, '\n');
    const std::string_view piece = rest_.substr(0, lineFeed == rest_.size() ? lineFeed : lineFeed + 1);
    rest_.remove_prefix(piece.size());
    return piece;
  }

 private:
  std::string_view rest_;
};
