#pragma once

#include <string>
#include <string_view>

// The Windows code pages in which rich text writes its bytes (\'hh), and
// their decoding to UTF-16.

// The code page that a font's character set (\fcharsetN) names: 134 -> 936,
// 136 -> 950, 128 -> 932, 0 -> 1252 and so on; 0 when the set names none
// (1, the default set) or is unknown.
int CodePageOfCharset(int charset);

// True when bytes in codePage can be decoded: 936, 950, 932, 949, 1361,
// 874, 1250 to 1258, 437, 850, 10000 (Mac Roman), 20936 and 54936 (read as
// GB18030, like 936) and 65001 (UTF-8).
bool IsKnownCodePage(int codePage);

// Appends the UTF-16 decoding of bytes in codePage; an unknown code page is
// read as 936. Each byte that starts no valid character becomes one U+FFFD and
// decoding goes on at the next byte, so a bad byte costs one character.
//   (936, "\xD6\xD0\xCE\xC4") -> u"中文"     (1252, "caf\xE9") -> u"café"
void DecodeCodePage(int codePage, std::string_view bytes, std::u16string& out);
