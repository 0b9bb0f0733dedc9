#pragma once

#include <string_view>
#include <utility>

// The analysed text as a scan takes it: in pieces, one after the other, each
// but the last ending right after a CR LF (so that no token, operator or if
// line is cut), offsets running on from one piece to the next.
class TextPieces {
 public:
  virtual ~TextPieces() = default;
  // The next piece, valid until the next call; empty after the last.
  virtual std::string_view next() = 0;
};

// A whole text as one piece.
class WholeText final : public TextPieces {
 public:
  explicit WholeText(std::string_view text) : text_(text) {}
  std::string_view next() override { return std::exchange(text_, {}); }

 private:
  std::string_view text_;
};
