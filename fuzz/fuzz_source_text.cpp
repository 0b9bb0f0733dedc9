// Decoding a source file and building its analysed text.
#include <cstdint>
#include <string>
#include <string_view>

#include "encoding.h"
#include "fuzz_check.h"
#include "analysed_text.h"
#include "decoding.h"

namespace {

// The characters the C library's GB18030 table cannot encode come back as
// U+FFFD; everything else comes back as it was.
bool sameAfterGb18030(char16_t original, char16_t back) {
  if (original == back) return true;
  return back == u'\uFFFD' && original >= 0xE000 && original <= 0xF8FF;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<std::u16string> decoded = DecodeSourceText(bytes);
  const std::optional<std::string> analysed = AnalysedTextOfSource(bytes);
  check(decoded.has_value() == analysed.has_value());
  if (!decoded) return 0;

  // Line breaks are '\n' alone, and the text holds no lone surrogate.
  for (std::size_t i = 0; i < decoded->size(); ++i) {
    const char16_t u = (*decoded)[i];
    check(u != u'\r');
    if (u >= 0xD800 && u <= 0xDBFF) check(i + 1 < decoded->size() && (*decoded)[++i] >= 0xDC00 && (*decoded)[i] <= 0xDFFF);
    else check(u < 0xDC00 || u > 0xDFFF);
  }

  // Slice by slice gives what the whole text gives; the map covers every byte.
  PositionMap map;
  AnalysedTextBuilder builder(&map);
  builder.append(*decoded);
  const std::string text = builder.finish();
  check(text == *analysed);
  for (std::size_t offset = 0; offset < text.size(); ++offset) {
    const PositionMap::Units units = map.unitsOf(offset);
    check(units.length == 1 || units.length == 2);
    check(units.begin + units.length <= decoded->size() + 1);
  }

  // CR and LF come only as CR LF, and every line ends with one.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') check(i + 1 < text.size() && text[i + 1] == '\n');
    if (text[i] == '\n') check(i > 0 && text[i - 1] == '\r');
  }
  check(text.empty() || text.ends_with("\r\n"));

  // Decoding the analysed text gives the characters back, lines and all.
  std::u16string back;
  DecodeGb18030(text, back);
  // The line and paragraph separators of Unicode end lines, as in the editor.
  std::u16string lines = *decoded;
  for (char16_t& u : lines)
    if (u == u'\u2028' || u == u'\u2029') u = u'\n';
  if (!lines.empty() && lines.back() != u'\n') lines.push_back(u'\n');
  std::u16string backLines;
  for (std::size_t i = 0; i < back.size(); ++i) {
    if (back[i] == u'\r' && i + 1 < back.size() && back[i + 1] == u'\n') continue;
    backLines.push_back(back[i]);
  }
  check(backLines.size() == lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) check(sameAfterGb18030(lines[i], backLines[i]));
  return 0;
}
