#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Sixteen bytes looked at together: which of them are some value, or not
// ASCII, as the bits of a mask (bit k for byte k). As two words on any
// processor; in an SSE2 register where the processor has one (every
// x86-64), which Block16 then is.
class WordBlock16 {
 public:
  static constexpr std::size_t kSize = 16;

  explicit WordBlock16(const char* p) : low_(LoadWord(p)), high_(LoadWord(p + 8)) {}
  std::uint32_t equalTo(char c) const {
    const auto b = static_cast<unsigned char>(c);
    return maskOf(BytesEqualTo(low_, b)) | maskOf(BytesEqualTo(high_, b)) << 8;
  }
  std::uint32_t notAscii() const {
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    return maskOf(low_ & kHighs) | maskOf(high_ & kHighs) << 8;
  }
  void storeTo(char* p) const {
    std::memcpy(p, &low_, 8);
    std::memcpy(p + 8, &high_, 8);
  }

 private:
  // The high bits of a word's bytes gathered into its eight low bits.
  static std::uint32_t maskOf(std::uint64_t highs) {
    return static_cast<std::uint32_t>(((highs >> 7) * 0x0102040810204080u) >> 56);
  }
  std::uint64_t low_, high_;
};

#if defined(__SSE2__)
class SseBlock16 {
 public:
  static constexpr std::size_t kSize = 16;

  explicit SseBlock16(const char* p) : bytes_(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) {}
  std::uint32_t equalTo(char c) const {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes_, _mm_set1_epi8(c))));
  }
  std::uint32_t notAscii() const { return static_cast<std::uint32_t>(_mm_movemask_epi8(bytes_)); }
  void storeTo(char* p) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bytes_); }

 private:
  __m128i bytes_;
};
using Block16 = SseBlock16;
#else
using Block16 = WordBlock16;
#endif

// Sixty-four bytes looked at together, as four blocks of sixteen: bit k of a
// mask for byte k.
template <typename Part>
class BasicBlock64 {
 public:
  static constexpr std::size_t kSize = 64;

  explicit BasicBlock64(const char* p) : parts_{Part(p), Part(p + 16), Part(p + 32), Part(p + 48)} {}
  std::uint64_t equalTo(char c) const {
    return join(parts_[0].equalTo(c), parts_[1].equalTo(c), parts_[2].equalTo(c), parts_[3].equalTo(c));
  }
  std::uint64_t notAscii() const {
    return join(parts_[0].notAscii(), parts_[1].notAscii(), parts_[2].notAscii(), parts_[3].notAscii());
  }
  void storeTo(char* p) const {
    for (std::size_t k = 0; k < 4; ++k) parts_[k].storeTo(p + 16 * k);
  }

 private:
  static std::uint64_t join(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
    return a | b << 16 | c << 32 | d << 48;
  }
  Part parts_[4];
};
using Block64 = BasicBlock64<Block16>;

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
