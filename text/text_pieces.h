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
  // True when every piece stays valid as long as this object does (the
  // pieces of a text held whole), so that a reader may keep several.
  virtual bool piecesLast() const { return false; }
};

// A whole text as one piece.
class WholeText final : public TextPieces {
 public:
  explicit WholeText(std::string_view text) : text_(text) {}
  std::string_view next() override { return std::exchange(text_, {}); }
  bool piecesLast() const override { return true; }

 private:
  std::string_view text_;
};

// A whole text cut into pieces of about `bytes` bytes (a line at least),
// each but the last ending right after a line feed.
//   ("ab\r\ncd\r\nef\r\n", 5)  ->  "ab\r\ncd\r\n", "ef\r\n"
class CutText final : public TextPieces {
 public:
  CutText(std::string_view text, std::size_t bytes) : text_(text), bytes_(bytes) {}
  std::string_view next() override {
    if (text_.size() <= bytes_) return std::exchange(text_, {});
    const std::size_t lineFeed = text_.find('\n', bytes_ - 1);
    const std::size_t length = lineFeed == std::string_view::npos ? text_.size() : lineFeed + 1;
    const std::string_view piece = text_.substr(0, length);
    text_.remove_prefix(length);
    return piece;
  }
  bool piecesLast() const override { return true; }

 private:
  std::string_view text_;
  std::size_t bytes_;
};
