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

// The bytes a character takes in a file of this encoding. A character that
// could not be decoded stands for a byte.
std::size_t bytesOf(char32_t c, SourceEncoding encoding) {
  if (c == kReplacementCharacter) return encoding == SourceEncoding::Gb18030 || encoding == SourceEncoding::Utf8 ? 1 : 2;
  switch (encoding) {
    case SourceEncoding::Utf8: return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    case SourceEncoding::Utf16LE:
    case SourceEncoding::Utf16BE: return c < 0x10000 ? 2 : 4;
    case SourceEncoding::Gb18030: break;
  }
  return 0;  // counted from the analysed text's own bytes
}

// The 1-based column of what follows `before` on its line.
std::size_t columnAfter(std::u16string_view before, std::string_view beforeBytes, const DiagnosticsStyle& style) {
  std::size_t column = 0;
  if (style.columns == ColumnCount::Display) {
    forEachCharacter(before, [&](char32_t c) { column = c == u'\t' ? (column / 8 + 1) * 8 : column + widthOf(c); });
    return column + 1;
  }
  if (style.encoding == SourceEncoding::Gb18030) {
    // The analysed text holds a GBK file's characters as the file does, and
    // each undecodable byte as the four bytes of U+FFFD.
    column = beforeBytes.size();
    forEachCharacter(before, [&](char32_t c) { column -= c == kReplacementCharacter ? 3 : 0; });
    return column + 1;
  }
  forEachCharacter(before, [&](char32_t c) { column += bytesOf(c, style.encoding); });
  return column + 1;
}

}  // namespace

DiagnosticColors ColorsOf(const char* gccColors) {
  DiagnosticColors colors;
  if (gccColors == nullptr) return colors;
  if (*gccColors == '\0') return DiagnosticColors{"", "", "", "", ""};
  const std::string_view setting(gccColors);
  for (std::size_t begin = 0; begin < setting.size();) {
    std::size_t end = setting.find(':', begin);
    if (end == std::string_view::npos) end = setting.size();
    const std::string_view entry = setting.substr(begin, end - begin);
    begin = end + 1;
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = entry.substr(0, equals);
    const std::string value(entry.substr(equals + 1));
    if (value.find_first_not_of("0123456789;") != std::string::npos) continue;
    if (key == "locus") colors.locus = value;
    else if (key == "error") colors.error = value;
    else if (key == "warning") colors.warning = value;
    else if (key == "note") colors.note = value;
    else if (key == "range1") colors.caret = value;
  }
  return colors;
}

DiagnosticsWriter::DiagnosticsWriter(ByteOutput& output, std::string_view file, std::string_view tool,
                                     PlaceFinder& places, DiagnosticsStyle style)
    : output_(output), file_(file), tool_(tool), places_(places), style_(style) {}

void DiagnosticsWriter::colored(std::string_view text, const std::string DiagnosticColors::*part) {
  const std::string* color = style_.colors ? &(style_.colors->*part) : nullptr;
  if (color == nullptr || color->empty()) {
    scratch_.append(text);
    return;
  }
  scratch_.append("\033[").append(*color).append("m\033[K").append(text).append("\033[m\033[K");
}

void DiagnosticsWriter::addFinding(const Finding& found) {
  const SourceSpan from = found.at;
  ++findings_;
  const SourcePlace place = places_.placeOf(from.start);
  const PlaceFinder::LineAt at = places_.lineAt(from.start);
  std::u16string source;
  DecodeGb18030(at.line, source);
  std::u16string before;
  DecodeGb18030(at.line.substr(0, at.offsetInLine), before);
  std::u16string finding;
  DecodeGb18030(places_.textOf(from).substr(0, at.line.size() - at.offsetInLine), finding);
  if (finding.empty()) finding = u" ";  // a finding at a line's end: a mark all the same

  char number[48];
  std::snprintf(number, sizeof number, ":%zu:%zu:", place.line, columnAfter(before, at.line.substr(0, at.offsetInLine), style_));
  const std::string locus = file_ + number;
  const RuleText& rule = TextOf(found.rule);
  scratch_.clear();
  colored(locus, &DiagnosticColors::locus);
  scratch_.push_back(' ');
  const bool error = rule.severity == "error";
  colored(std::string(rule.severity) + ":", error ? &DiagnosticColors::error : &DiagnosticColors::warning);
  scratch_.append(" ").append(rule.message).append(" [").append(tool_).append("]\n");
  // The line's number in a margin of at least five places, as compilers do.
  const int digits = std::snprintf(number, sizeof number, "%5zu", place.line);
  scratch_.append(number).append(" | ");
  EncodeUtf8(source, scratch_);
  scratch_.append("\n").append(static_cast<std::size_t>(digits), ' ').append(" | ");
  forEachCharacter(before, [&](char32_t c) {
    if (c == u'\t')
      scratch_.push_back('\t');
    else
      scratch_.append(widthOf(c), ' ');
  });
  std::size_t width = 0;
  forEachCharacter(finding, [&](char32_t c) { width += c == u'\t' ? 1 : widthOf(c); });
  colored("^" + std::string(width > 1 ? width - 1 : 0, '~'), &DiagnosticColors::caret);
  scratch_.push_back('\n');
  if (!rule.note.empty()) {
    colored(locus, &DiagnosticColors::locus);
    scratch_.push_back(' ');
    colored("note:", &DiagnosticColors::note);
    scratch_.append(" ").append(rule.note).append("\n");
  }
  output_.write(scratch_);
}
