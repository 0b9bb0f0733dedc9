/*
 * Copies ASCII UTF-16 units into a byte buffer, reading four units at a time as one 64-bit word.
 */
#include "pending_output.h"

#include <bit>
#include <cstdint>
#include <cstring>

std::size_t NarrowAscii(std::u16string_view text, std::size_t i, PendingBytes& out, bool stopAtLineFeed) {
  // Each mask repeats once for each 16-bit unit; a unit is ASCII only when its bits 7 to 15 are
  // clear.
  constexpr std::uint64_t kNotAscii = 0xFF80FF80FF80FF80u;
  constexpr std::uint64_t kOnes = 0x0001000100010001u;
  constexpr std::uint64_t kHighs = 0x8000800080008000u;
  const std::uint64_t lineFeeds = kOnes * u'\n';
  for (; i + 4 <= text.size(); i += 4) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    std::uint64_t stops = word & kNotAscii;
    if (stopAtLineFeed) {
      const std::uint64_t x = word ^ lineFeeds;
      // The zero-unit test on x sets the high bit of a unit equal to '\n'; a borrow may mark later
      // units as well, which is harmless because only the lowest set bit is used.
      stops |= (x - kOnes) & ~x & kHighs;  // exact up to the first unit that is '\n'
    }
    // The low bytes of the four units, stored whole; only the ASCII ones count.
    const auto narrow = static_cast<std::uint32_t>((word & 0xFF) | ((word >> 8) & 0xFF00) |
                                                   ((word >> 16) & 0xFF0000) | ((word >> 24) & 0xFF000000));
    std::memcpy(out.room(4), &narrow, 4);
    if (stops != 0) {
      // The lowest set bit lies in the first stopping unit, so its position divided by 16 counts
      // the units before it: a stop in the third unit gives bit 32 or more, so 2.
      const auto ascii = static_cast<std::size_t>(std::countr_zero(stops)) / 16;
      out.advance(ascii);
      return i + ascii;
    }
    out.advance(4);
  }
  // Fewer than four units remain, so they go one at a time.
  for (; i < text.size() && text[i] < 0x80 && !(stopAtLineFeed && text[i] == u'\n'); ++i)
    out.put(static_cast<char>(text[i]));
  return i;
}
