#pragma once

#include <string_view>

// Characters that the conversions and the analysed text treat apart: what
// stands for what cannot be converted, what ends a line, and the halves of a
// surrogate pair.

// What stands for what cannot be decoded or encoded: U+FFFD, and its GB18030
// bytes.
inline constexpr char16_t kReplacementCharacter = u'\uFFFD';
inline constexpr std::string_view kGb18030Replacement = "\x84\x31\xA4\x37";
inline constexpr std::string_view kUtf16LeReplacement = "\xFD\xFF";

// What ends a line in decoded text: '\n', U+2028 (line separator) and U+2029
// (paragraph separator), as a text document shows each as a line break.
constexpr bool IsLineBreak(char16_t u) { return u == u'\n' || u == u'\u2028' || u == u'\u2029'; }

// The halves of a UTF-16 surrogate pair.
constexpr bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
