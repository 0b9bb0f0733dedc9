#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "characters.h"

// Conversions between the encodings the tools meet: UTF-8, UTF-16 and
// GB18030, the superset of GBK in which the analysed text and the report are
// written. Every function here is total: bytes that cannot be decoded become
// U+FFFD, and a lone surrogate is encoded as U+FFFD.

struct Utf8Check {
  bool valid = true;       // the bytes are well-formed UTF-8 (no overlong forms, no surrogates)
  bool multibyte = false;  // and hold at least one multi-byte sequence
};
Utf8Check CheckUtf8(std::string_view bytes);

// The UTF-8 sequence that starts at bytes[i], a byte that is not ASCII: its
// code point and length when it is well-formed (no overlong form, no
// surrogate, nothing above U+10FFFF); else the length of its maximal
// ill-formed start (at least 1), which stands for one U+FFFD.
//   "\xE4\xB8\xAD" -> {U+4E2D, 3, valid}     "\xE4\xB8" "a" -> {2, not valid}     "\xC0\x80" -> {1, not valid}
struct Utf8Sequence {
  char32_t codePoint;
  std::size_t length;
  bool valid;
};
inline Utf8Sequence Utf8SequenceAt(std::string_view bytes, std::size_t i) {
  // Three bytes, as most Chinese characters take, looked at first: well-formed
  // when the two after the first continue it and the code point is neither
  // overlong nor a surrogate, as the longer way below would find.
  if (i + 2 < bytes.size() && (static_cast<unsigned char>(bytes[i]) & 0xF0) == 0xE0) {
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    const auto b2 = static_cast<unsigned char>(bytes[i + 2]);
    const char32_t c = (static_cast<unsigned char>(bytes[i]) & 0x0Fu) << 12 | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu);
    if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 && c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) return {c, 3, true};
  }
  // By the first byte: how many bytes follow, and the range the first of
  // them must lie in (the later ones lie in 80..BF).
  struct Lead {
    int trailing;  // -1: the byte starts no sequence
    unsigned char low, high;
  };
  const auto first = static_cast<unsigned char>(bytes[i]);
  const Lead lead = [first]() -> Lead {
    if (first >= 0xC2 && first <= 0xDF) return {1, 0x80, 0xBF};
    if (first == 0xE0) return {2, 0xA0, 0xBF};
    if ((first >= 0xE1 && first <= 0xEC) || first == 0xEE || first == 0xEF) return {2, 0x80, 0xBF};
    if (first == 0xED) return {2, 0x80, 0x9F};
    if (first == 0xF0) return {3, 0x90, 0xBF};
    if (first >= 0xF1 && first <= 0xF3) return {3, 0x80, 0xBF};
    if (first == 0xF4) return {3, 0x80, 0x8F};
    return {-1, 0, 0};
  }();
  if (lead.trailing < 0) return {0, 1, false};
  char32_t c = first & (0x3Fu >> lead.trailing);
  std::size_t length = 1;
  for (int k = 1; k <= lead.trailing; ++k, ++length) {
    if (i + length >= bytes.size()) return {0, length, false};
    const auto b = static_cast<unsigned char>(bytes[i + length]);
    const unsigned char low = k == 1 ? lead.low : 0x80;
    const unsigned char high = k == 1 ? lead.high : 0xBF;
    if (b < low || b > high) return {0, length, false};
    c = (c << 6) | (b & 0x3Fu);
  }
  return {c, length, true};
}

// Appends the UTF-16 decoding of UTF-8 bytes. Each maximal ill-formed
// subsequence becomes one U+FFFD, as web browsers do.
void DecodeUtf8(std::string_view bytes, std::u16string& out);

// Appends the UTF-8 encoding of UTF-16 text.
void EncodeUtf8(std::u16string_view text, std::string& out);

// Appends the UTF-16 decoding of GB18030 bytes. A byte that starts no valid
// sequence becomes U+FFFD and decoding goes on at the next byte.
void DecodeGb18030(std::string_view bytes, std::u16string& out);

// Appends the GB18030 encoding of UTF-16 text: 1 byte for ASCII, 2 bytes for
// a GBK character, 4 bytes for anything else.
void EncodeGb18030(std::u16string_view text, std::string& out);

// Shorthands for callers that convert whole strings.
std::string Gb18030ToUtf8(std::string_view bytes);
std::string Utf8ToGb18030(std::string_view bytes);
