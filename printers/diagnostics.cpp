#include "diagnostics.h"

#include <cstdio>

#include "encoding.h"

namespace {

// How many places a character takes in a terminal: two for the wide ones of
// East Asian scripts, one for the rest.
std::size_t widthOf(char32_t c) {
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
                    (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                    (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
                    (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

// The characters of UTF-16 text, pairs joined.
template <typename Visit>
void forEachCharacter(std::u16string_view text, Visit visit) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
    visit(c);
  }
}

}  // namespace

DiagnosticsWriter::DiagnosticsWriter(ByteOutput& output, std::string_view file, std::string_view tool,
                                     PlaceFinder& places)
    : output_(output), file_(file), tool_(tool), places_(places) {}

void DiagnosticsWriter::addFinding(const Finding& found) {
  const SourceSpan from = found.at;
  ++findings_;
  const SourcePlace place = places_.placeOf(from.start);
  std::u16string source;
  DecodeGb18030(places_.lineOf(from.start), source);
  std::u16string finding;
  DecodeGb18030(places_.textOf(from), finding);

  char number[32];
  std::snprintf(number, sizeof number, ":%zu:%zu: ", place.line, place.column);
  const RuleText& rule = TextOf(found.rule);
  scratch_.assign(file_).append(number).append(rule.severity).append(": ").append(rule.message);
  scratch_.append(" [").append(tool_).append("]\n");
  // The line's number in a margin of at least five places, as compilers do.
  const int digits = std::snprintf(number, sizeof number, "%5zu", place.line);
  scratch_.append(number).append(" | ");
  EncodeUtf8(source, scratch_);
  scratch_.append("\n").append(static_cast<std::size_t>(digits), ' ').append(" | ");
  std::size_t column = 1;
  forEachCharacter(source, [&](char32_t c) {
    if (column++ >= place.column) return;
    if (c == u'\t')
      scratch_.push_back('\t');
    else
      scratch_.append(widthOf(c), ' ');
  });
  std::size_t width = 0;
  forEachCharacter(finding, [&](char32_t c) { width += c == u'\t' ? 1 : widthOf(c); });
  scratch_.push_back('^');
  scratch_.append(width > 1 ? width - 1 : 0, '~');
  scratch_.push_back('\n');
  output_.write(scratch_);
}
