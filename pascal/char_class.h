#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Character classes of the Pascal scan, from one table. They take one byte of
// the analysed text and know nothing of locales or code pages: bytes 128 to
// 255, the underscore, tab and line breaks are neither letters nor digits.

namespace pascal_class {

enum : std::uint8_t {
  Digit = 1,
  Letter = 2,
  Illegal = 4,  // held by no token and no blank between tokens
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
  return table;
}();

constexpr std::uint8_t of(char c) { return kTable[static_cast<unsigned char>(c)]; }

}  // namespace pascal_class

// "0" to "9".
constexpr bool IsDigit(char c) { return pascal_class::of(c) == pascal_class::Digit; }

// "0" to "9", "A" to "Z" and "a" to "z".
constexpr bool IsAlphaNumeric(char c) { return (pascal_class::of(c) & (pascal_class::Digit | pascal_class::Letter)) != 0; }

// A byte that no Pascal token holds outside strings and comments, and that
// is no blank between tokens either: "!", "\"", "?", "\\", "`", "|", "}",
// "~", the control characters but the blanks, DEL, and every byte from 128
// on (the bytes of a Chinese character among them).
constexpr bool IsIllegalCharacter(char c) { return pascal_class::of(c) == pascal_class::Illegal; }
