#pragma once

#include <optional>
#include <string>
#include <string_view>

// The analysed text (see analysed_text.h) of a rich-text file: the text that
// ReadRtf finds in it, its lines in GB18030 each followed by CR LF. Returns
// std::nullopt when the bytes are not rich text (LooksLikeRtf is false).
//   "{\rtf1 a\par b\par}" -> "a\r\nb\r\n"
std::optional<std::string> AnalysedTextOfRtf(std::string_view bytes);
