#pragma once

#include <array>
#include <cstdint>

// Character classes of the Pascal scan. They take one byte of the analysed
// text and know nothing of locales or code pages: bytes 128 to 255, the
// underscore, tab and line breaks are neither letters nor digits.

namespace pascal_class {

enum : std::uint8_t { Digit = 1, Letter = 2 };

constexpr std::array<std::uint8_t, 256> kTable = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t c = '0'; c <= '9'; ++c) table[c] = Digit;
  for (std::size_t c = 'A'; c <= 'Z'; ++c) table[c] = Letter;
  for (std::size_t c = 'a'; c <= 'z'; ++c) table[c] = Letter;
  return table;
}();

constexpr std::uint8_t of(char c) { return kTable[static_cast<unsigned char>(c)]; }

}  // namespace pascal_class

// "0" to "9".
constexpr bool IsDigit(char c) { return pascal_class::of(c) == pascal_class::Digit; }

// "0" to "9", "A" to "Z" and "a" to "z".
constexpr bool IsAlphaNumeric(char c) { return pascal_class::of(c) != 0; }
