#pragma once

// Random texts for the property tests of the conversions: mixtures of pieces
// chosen for the ways they can go wrong, the same mixtures on every run.

#include <cstddef>
#include <random>
#include <string>
#include <vector>

// GB18030 bytes: ASCII, line breaks alone and in pairs, sequences that stand
// as they are, sequences iconv decodes to something else or refuses, shapes
// cut short, and breaks caught inside four-byte shapes.
inline const std::vector<std::string>& Gb18030Pieces() {
  static const std::vector<std::string> pieces = {
      "a", "0", " ", "\t", "\r", "\n", "\r\n", "\n\r",
      "\xD6\xD0",          // 中
      "\x81\x7B",          // a trail byte in the ASCII range
      "\xA3\xA1",          // ！
      "\x81\x30\x81\x30",  // U+0080, four bytes
      "\x81\x36\xA6\x35",  // U+2028: ends a line
      "\x81\x36\xA6\x36",  // U+2029: ends a line
      "\x84\x31\xA4\x37",  // U+FFFD itself
      "\x94\x39\xFC\x36",  // U+1F600, beyond the BMP
      "\xFE\x51",          // two bytes that decode to a character beyond the BMP
      "\x80", "\xFF", "\x81", "\xA1",  // bytes that start nothing valid
      "\x81\x20", "\x81\x7F", "\x81\xFF",  // a lead byte before what cannot follow it
      "\x81\x30", "\x81\x30\x81",          // four-byte shapes cut short
      "\x84\x32\x81\x30", "\xFE\x39\xFE\x39", "\x81\x30\xFF\x30",  // four bytes with nothing assigned
      "\x81\x30\r", "\x81\x30\r\n", "\x81\x30\n\r", "\x81\x30\x81\r",  // breaks inside four-byte shapes
  };
  return pieces;
}

// UTF-8 bytes: ASCII, breaks, characters of every length, the separators of
// Unicode, characters GB18030 cannot hold, and ill-formed sequences.
inline const std::vector<std::string>& Utf8Pieces() {
  static const std::vector<std::string> pieces = {
      "a", " ", "\r", "\n", "\r\n",
      "\xC2\x80",          // U+0080
      "\xC3\xA9",          // é
      "\xE4\xB8\xAD",      // 中
      "\xE2\x80\xA8",      // U+2028
      "\xE2\x80\xA9",      // U+2029
      "\xEF\xBF\xBD",      // U+FFFD
      "\xEF\xBB\xBF",      // U+FEFF inside the text
      "\xEE\x9E\x8D",      // U+E78D, which the C library's GB18030 cannot encode
      "\xF0\x9F\x98\x80",  // U+1F600
      "\xF4\x8F\xBF\xBF",  // U+10FFFF
      "\xE4\xB8", "\xF0\x9F\x98",  // cut short
      "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",  // overlong, surrogate, beyond U+10FFFF
      "\x80", "\xBF", "\xFF", "\xE4\r", "\xE2\x80\n",
  };
  return pieces;
}

// UTF-16 units: ASCII, breaks of every kind, characters of one and two
// units, lone and misordered halves of pairs, and characters GB18030 cannot
// hold.
inline const std::vector<std::u16string>& Utf16Pieces() {
  static const std::vector<std::u16string> pieces = {
      u"a", u" ", u"\r", u"\n", u"\r\n", u"\u2028", u"\u2029",
      u"\u0080", u"\u00E9", u"中", u"\uFFFD", u"\uFEFF", u"\uE78D", u"\uE864", u"\U0001F600", u"\U00010000",
      std::u16string(1, u'\xD83D'), std::u16string(1, u'\xDE00'),  // lone halves
      std::u16string{u'\xDE00', u'\xD83D'},                        // in the wrong order
  };
  return pieces;
}

// Up to `most` pieces in random order.
template <typename String>
String Mixture(std::mt19937& random, const std::vector<String>& pieces, std::size_t most) {
  String out;
  const std::size_t count = std::uniform_int_distribution<std::size_t>(0, most)(random);
  std::uniform_int_distribution<std::size_t> which(0, pieces.size() - 1);
  for (std::size_t k = 0; k < count; ++k) out += pieces[which(random)];
  return out;
}

// Bytes of UTF-16 units, little- or big-endian.
inline std::string Utf16Bytes(std::u16string_view units, bool littleEndian) {
  std::string out;
  for (const char16_t u : units) {
    const char low = static_cast<char>(u & 0xFF);
    const char high = static_cast<char>(u >> 8);
    out += littleEndian ? std::string{low, high} : std::string{high, low};
  }
  return out;
}
