#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "iconv_converter.h"

// What the fast conversions between GB18030 and UTF-16 share: the shape of a
// GB18030 sequence, GB18030 as the C library's iconv converts it (learnt from
// iconv itself, never written by hand), and a small buffer for output.

static_assert(std::endian::native == std::endian::little, "table entries are bytes in memory order");

// The length a GB18030 sequence that starts at bytes[i] (>= 0x80) has by its
// shape: 4 when the second byte is a digit (fewer when the bytes end first), 2
// for any other trail byte, else 1. Whether iconv takes it is another matter.
//   "\xD6\xD0" -> 2     "\x81\x30\x81\x30" -> 4     "\x81\x30" -> 2     "\x81 " -> 1     "\x80" -> 1
inline std::size_t Gb18030SequenceLength(std::string_view bytes, std::size_t i) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  if (lead < 0x81 || lead > 0xFE || i + 1 >= bytes.size()) return 1;
  const auto trail = static_cast<unsigned char>(bytes[i + 1]);
  if (trail >= 0x30 && trail <= 0x39) return bytes.size() - i < 4 ? bytes.size() - i : 4;
  if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) return 2;
  return 1;
}

// Where the run of multi-byte sequences that holds the one starting at
// bytes[i] ends: at the first sequence that starts with an ASCII byte, or at
// the end. Trail bytes may be ASCII, so the run is cut by shape.
//   "\xD6\xD0\x81\x7B" "a" -> 4
inline std::size_t Gb18030RunEnd(std::string_view bytes, std::size_t i) {
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x80) i += Gb18030SequenceLength(bytes, i);
  return i;
}

// GB18030 as iconv converts it, one character or sequence at a time. Each
// part of the table is filled from iconv the first time it is looked at, a
// few hundred characters in one conversion, so that a small file pays little;
// looking up is safe from any thread.
//   encode(u'中')                          -> {bytes "\xD6\xD0", length 2}
//   twoByte(0xD6, 0xD0)                    -> {unit u'中', passes true}
//   fourByte("\x81\x30\x81\x30")           -> {unit U+0080, passes true}
//   fourByte of the bytes of U+2028        -> {unit U+2028, passes false}: it ends a line
//   alone(0x80)                            -> U+FFFD
class Gb18030Table {
 public:
  static const Gb18030Table& instance();

  // The GB18030 bytes iconv writes for one character: the first `length`
  // bytes of `bytes` in memory order (four may always be stored). A character
  // iconv cannot encode has U+FFFD's bytes, as the conversions write then.
  // Length 0: iconv writes something other than one sequence; ask iconv.
  struct Encoding {
    std::uint32_t bytes;
    std::size_t length;
  };
  // c: 0x80..0xFFFF, no surrogate.
  Encoding encode(char16_t c) const {
    fillOnce(encodeReady_[c >> 8], &Gb18030Table::fillEncodePage, c >> 8);
    const std::uint32_t bytes = encodings_[c];
    return {bytes, lengthOf(bytes)};
  }

  // What iconv makes of one sequence on its own.
  struct Decoding {
    char16_t unit;  // the one unit it decodes to, no surrogate; 0 for anything else (an error, a pair)
    bool passes;    // an analysed text holds the sequence as it stands: the unit is neither ASCII nor a line
                    // break, and iconv encodes it back to the same bytes
  };
  // What iconv decodes the byte b (0x80..0xFF) to when it is all it is given,
  // as a run of one byte is: the one unit, or 0 for anything else. A byte
  // that starts nothing valid, or a lead byte with nothing after it, gives
  // U+FFFD.
  char16_t alone(unsigned char b) const {
    fillOnce(aloneReady_, &Gb18030Table::fillAlone, 0);
    return alone_[b - 0x80u];
  }
  // A sequence of `length` bytes as Gb18030SequenceLength cuts it: {0, false}
  // for one byte, and for a four-byte shape cut short by the end.
  Decoding sequence(const char* bytes, std::size_t length) const {
    if (length == 4) return fourByte(bytes);
    if (length == 2 && static_cast<unsigned char>(bytes[1]) >= 0x40)
      return twoByte(static_cast<unsigned char>(bytes[0]), static_cast<unsigned char>(bytes[1]));
    return {};
  }
  // lead 0x81..0xFE, trail 0x40..0xFE but 0x7F.
  Decoding twoByte(unsigned char lead, unsigned char trail) const {
    const std::size_t page = lead - 0x81u;
    fillOnce(twoByteReady_[page], &Gb18030Table::fillTwoBytePage, page);
    return twoBytes_[page * kTwoBytePage + (trail - 0x40u)];
  }
  // Four bytes shaped lead, digit, any, any. Only the leads that hold the BMP
  // (81 30 81 30 to 84 39 FE 39) are learnt; anything else gives {0, false}.
  Decoding fourByte(const char* sequence) const {
    const auto b0 = static_cast<unsigned char>(sequence[0]) - 0x81u;
    const auto b1 = static_cast<unsigned char>(sequence[1]) - 0x30u;
    const auto b2 = static_cast<unsigned char>(sequence[2]) - 0x81u;
    const auto b3 = static_cast<unsigned char>(sequence[3]) - 0x30u;
    if (b0 > 3 || b1 > 9 || b2 > 0xFE - 0x81 || b3 > 9) return {};
    const std::size_t page = (b0 * 10 + b1) * 126 + b2;
    fillOnce(fourByteReady_[page], &Gb18030Table::fillFourBytePage, page);
    return fourBytes_[page * kFourBytePage + b3];
  }

 private:
  static constexpr std::size_t kTwoBytePage = 0x100 - 0x40;  // trail bytes 0x40..0xFF of one lead
  static constexpr std::size_t kFourBytePages = 4 * 10 * 126;  // one for each of the first three bytes
  static constexpr std::size_t kFourBytePage = 10;             // the ten last bytes

  Gb18030Table();

  static std::size_t lengthOf(std::uint32_t bytes) {
    if (bytes == 0) return 0;
    if ((bytes & 0xFF) < 0x80) return 1;
    return ((bytes >> 8) & 0xFF) - 0x30u <= 9 ? 4 : 2;
  }

  void fillOnce(std::atomic<bool>& ready, void (Gb18030Table::*fill)(std::size_t) const,
                std::size_t page) const {
    if (!ready.load(std::memory_order_acquire)) fillLocked(ready, fill, page);
  }
  void fillLocked(std::atomic<bool>& ready, void (Gb18030Table::*fill)(std::size_t) const,
                  std::size_t page) const;
  void fillEncodePage(std::size_t page) const;
  void fillTwoBytePage(std::size_t page) const;
  void fillFourBytePage(std::size_t page) const;
  void fillAlone(std::size_t) const;
  void fillDecodings(std::string_view sequences, std::size_t length, Decoding* out) const;

  // Filled under the mutex, read after the page's flag is seen set. The one
  // table is a static object: its entries start as zeros without being
  // written, so pages never looked at cost nothing.
  mutable std::mutex mutex_;
  mutable IconvConverter toGb_;
  mutable IconvConverter fromGb_;
  mutable std::array<std::uint32_t, 0x10000> encodings_;
  mutable std::array<Decoding, 126 * kTwoBytePage> twoBytes_;
  mutable std::array<Decoding, kFourBytePages * kFourBytePage> fourBytes_;
  mutable std::array<std::atomic<bool>, 0x100> encodeReady_;
  mutable std::array<std::atomic<bool>, 126> twoByteReady_;
  mutable std::array<std::atomic<bool>, kFourBytePages> fourByteReady_;
  mutable std::array<char16_t, 0x80> alone_;
  mutable std::atomic<bool> aloneReady_;
};
