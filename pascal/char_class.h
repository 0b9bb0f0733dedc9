#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "byte_search.h"

// Character classes of the Pascal scan, from one table. They take one byte of
// the analysed text and know nothing of locales or code pages: bytes 128 to
// 255, the underscore, tab and line breaks are neither letters nor digits.

namespace pascal_class {

enum : std::uint8_t {
  Digit = 1,
  Letter = 2,
  Illegal = 4,  // held by no token and no blank between tokens
  Blank = 8,    // space, tab, CR or LF: what lies between tokens
};

// The bytes a Pascal text may hold outside strings and comments besides
// letters and digits: the blanks (NUL, tab, line feed, vertical tab, form
// feed, carriage return, space), the symbols of its tokens and "{", which
// opens a comment. "}" only closes one.
inline constexpr std::string_view kBlanks{"\0\t\n\v\f\r ", 7};
inline constexpr std::string_view kSymbols = "#$%&'()*+,-./:;<=>@[]^_{";

constexpr std::array<std::uint8_t, 256> kTable = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(Illegal);
  for (std::size_t c = '0'; c <= '9'; ++c) table[c] = Digit;
  for (std::size_t c = 'A'; c <= 'Z'; ++c) table[c] = Letter;
  for (std::size_t c = 'a'; c <= 'z'; ++c) table[c] = Letter;
  for (char c : kBlanks) table[static_cast<unsigned char>(c)] = 0;
  for (char c : kSymbols) table[static_cast<unsigned char>(c)] = 0;
  for (char c : {' ', '\t', '\r', '\n'}) table[static_cast<unsigned char>(c)] = Blank;
  return table;
}();

constexpr std::uint8_t of(char c) { return kTable[static_cast<unsigned char>(c)]; }

// Eight bytes at a time, for the runs the scan passes over: each function
// takes eight bytes of text as one little-endian word and gives the high bit
// of each byte that is in the class, and no other bit.
inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighs = 0x8080808080808080u;

// The bytes from lo to hi (both below 128) among the low seven bits of each
// byte: adding 128 - lo sets the high bit from lo up, adding 127 - hi from
// above hi; no sum carries into the next byte.
constexpr std::uint64_t inRange(std::uint64_t sevenBits, unsigned lo, unsigned hi) {
  return (sevenBits + kOnes * (0x80 - lo)) & ~(sevenBits + kOnes * (0x7F - hi)) & kHighs;
}

constexpr std::uint64_t digits(std::uint64_t word) { return inRange(word & ~kHighs, '0', '9') & ~word; }

constexpr std::uint64_t alphaNumerics(std::uint64_t word) {
  const std::uint64_t sevenBits = word & ~kHighs;
  // An upper-case letter with 32 added is a lower-case one; no other byte
  // becomes a letter so.
  return (inRange(sevenBits, '0', '9') | inRange(sevenBits | kOnes * 0x20, 'a', 'z')) & ~word;
}

// The end of the run of bytes of one class from `from` on in text: the first
// position that is not in it, or text.size(). inClass tells a word's bytes,
// kClass a byte's. A run that ends at once (a one-letter word, a one-digit
// number) costs one look at the table.
template <std::uint64_t (*inClass)(std::uint64_t), std::uint8_t kClass>
std::size_t runEnd(std::string_view text, std::size_t from) {
  if (from < text.size() && (of(text[from]) & kClass) == 0) return from;
  for (; from + 8 <= text.size(); from += 8) {
    const std::uint64_t outside = ~inClass(LoadWord(text.data() + from)) & kHighs;
    if (outside != 0) return from + static_cast<std::size_t>(std::countr_zero(outside)) / 8;
  }
  while (from < text.size() && (of(text[from]) & kClass) != 0) ++from;
  return from;
}

}  // namespace pascal_class

// "0" to "9".
constexpr bool IsDigit(char c) { return pascal_class::of(c) == pascal_class::Digit; }

// "0" to "9", "A" to "Z" and "a" to "z".
constexpr bool IsAlphaNumeric(char c) { return (pascal_class::of(c) & (pascal_class::Digit | pascal_class::Letter)) != 0; }

// Where the run that begins at `from` ends: of letters and digits, of
// digits, or of blanks (space, tab, CR, LF). The first position after it, or
// text.size().
//   AlphaNumericRunEnd("ab12;", 0) -> 4     DigitRunEnd("12ab", 0) -> 2     BlankRunEnd("x  \r\ny", 1) -> 5
inline std::size_t AlphaNumericRunEnd(std::string_view text, std::size_t from) {
  return pascal_class::runEnd<pascal_class::alphaNumerics, pascal_class::Digit | pascal_class::Letter>(text, from);
}
inline std::size_t DigitRunEnd(std::string_view text, std::size_t from) {
  return pascal_class::runEnd<pascal_class::digits, pascal_class::Digit>(text, from);
}
inline std::size_t BlankRunEnd(std::string_view text, std::size_t from) {
  // Runs of spaces (indentation, alignment) eight at a time; a line break
  // or a tab a byte at a time.
  while (from < text.size()) {
    if (text[from] == ' ' && from + 8 <= text.size()) {
      const std::uint64_t others = ~BytesEqualTo(LoadWord(text.data() + from), ' ') & pascal_class::kHighs;
      from += others == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(others)) / 8;
    } else if (pascal_class::of(text[from]) == pascal_class::Blank) {
      ++from;
    } else {
      break;
    }
  }
  return from;
}

// A byte that no Pascal token holds outside strings and comments, and that
// is no blank between tokens either: "!", "\"", "?", "\\", "`", "|", "}",
// "~", the control characters but the blanks, DEL, and every byte from 128
// on (the bytes of a Chinese character among them).
constexpr bool IsIllegalCharacter(char c) { return pascal_class::of(c) == pascal_class::Illegal; }
