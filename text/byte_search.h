#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Searches for a few byte values over stretches that may be long or short,
// as the scans and the report make them. Each search answers "not found"
// with text.size().

static_assert(std::endian::native == std::endian::little, "a word's first byte is its lowest");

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

// The high bit of each of the eight bytes of word that is b, and no other
// bit: the lowest set bit, divided by 8, is the first such byte's index.
constexpr std::uint64_t BytesEqualTo(std::uint64_t word, unsigned char b) {
  constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
  const std::uint64_t x = word ^ (0x0101010101010101u * b);
  return ~(((x & kLows) + kLows) | x | kLows);
}

// The first position from `from` on that holds c, or text.size(). What is
// sought is often near (a short string, a comment's end): the first two
// words are looked at before memchr is called.
inline std::size_t FindByte(std::string_view text, std::size_t from, char c) {
  for (int word = 0; word < 2 && from + 8 <= text.size(); ++word, from += 8) {
    if (HoldsByte(LoadWord(text.data() + from), static_cast<unsigned char>(c))) {
      while (text[from] != c) ++from;
      return from;
    }
  }
  if (from >= text.size()) return text.size();
  const void* hit = std::memchr(text.data() + from, c, text.size() - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : text.size();
}

// The first position from `from` on that holds a or b, or text.size(), eight
// bytes at a time: the first such byte of a word is its lowest one marked.
inline std::size_t FindEitherByte(std::string_view text, std::size_t from, char a, char b) {
  for (; from + 8 <= text.size(); from += 8) {
    const std::uint64_t word = LoadWord(text.data() + from);
    const std::uint64_t hits =
        BytesEqualTo(word, static_cast<unsigned char>(a)) | BytesEqualTo(word, static_cast<unsigned char>(b));
    if (hits != 0) return from + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
  }
  while (from < text.size() && text[from] != a && text[from] != b) ++from;
  return from;
}
