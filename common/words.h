#pragma once

#include <cstdint>
#include <cstring>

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
