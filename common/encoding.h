#pragma once

#include <string>
#include <string_view>

// Conversions between the encodings the tools meet: UTF-8, UTF-16 and
// GB18030, the superset of GBK in which the analysed text and the report are
// written. Every function here is total: bytes that cannot be decoded become
// U+FFFD, and a lone surrogate is encoded as U+FFFD.

// What stands for what cannot be decoded or encoded: U+FFFD, and its GB18030
// bytes.
inline constexpr char16_t kReplacementCharacter = u'\uFFFD';
inline constexpr std::string_view kGb18030Replacement = "\x84\x31\xA4\x37";
inline constexpr std::string_view kUtf16LeReplacement = "\xFD\xFF";

struct Utf8Check {
  bool valid = true;       // the bytes are well-formed UTF-8 (no overlong forms, no surrogates)
  bool multibyte = false;  // and hold at least one multi-byte sequence
};
Utf8Check CheckUtf8(std::string_view bytes);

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

// What ends a line in decoded text: '\n', U+2028 (line separator) and U+2029
// (paragraph separator), as a text document shows each as a line break.
constexpr bool IsLineBreak(char16_t u) { return u == u'\n' || u == u'\u2028' || u == u'\u2029'; }

// The halves of a UTF-16 surrogate pair.
constexpr bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Shorthands for callers that convert whole strings.
std::string Gb18030ToUtf8(std::string_view bytes);
std::string Utf8ToGb18030(std::string_view bytes);
