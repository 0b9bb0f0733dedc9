#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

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

// The text cut after the CR LFs that `choices` pick, a byte for each in turn:
// an odd byte cuts.
class ChosenPieces final : public TextPieces {
 public:
  ChosenPieces(std::string_view text, std::string_view choices) : rest_(text), choices_(choices) {}
  std::string_view next() override {
    for (std::size_t at = 1; at < rest_.size(); ++at) {
      if (rest_[at] != '\n' || rest_[at - 1] != '\r') continue;
      const bool cut =
          choices_.empty() || (static_cast<unsigned char>(choices_[lineEnds_++ % choices_.size()]) & 1) != 0;
      if (!cut) continue;
      const std::string_view piece = rest_.substr(0, at + 1);
      rest_.remove_prefix(at + 1);
      return piece;
    }
    return std::exchange(rest_, {});
  }

 private:
  std::string_view rest_;
  std::string_view choices_;
  std::size_t lineEnds_ = 0;
};
