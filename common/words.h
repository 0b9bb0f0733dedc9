#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Looking at eight bytes at a time, for scans that pass over long stretches
// in search of a few byte values.

// The eight bytes at p as one word.
inline std::uint64_t LoadWord(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// True when one of the eight bytes of word is b.
constexpr bool HoldsByte(std::uint64_t word, unsigned char b) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const std::uint64_t x = word ^ (kOnes * b);
  return ((x - kOnes) & ~x & kHighs) != 0;
}

// The first position from `from` on that holds a or b, or text.size(): eight
// bytes at a time, as the stretches searched are long or short and a call to
// memchr would cost more than the short ones.
inline std::size_t FindEitherByte(std::string_view text, std::size_t from, char a, char b) {
  for (; from + 8 <= text.size(); from += 8) {
    const std::uint64_t word = LoadWord(text.data() + from);
    if (HoldsByte(word, static_cast<unsigned char>(a)) || HoldsByte(word, static_cast<unsigned char>(b))) break;
  }
  while (from < text.size() && text[from] != a && text[from] != b) ++from;
  return from;
}
