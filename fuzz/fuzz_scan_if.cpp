// The C if-condition check on any bytes, against a plain reading of its
// rules: a position at a time, each skip written out as the rules say. The
// input is read twice: as it is, and mapped onto a small alphabet of the
// characters the rules react to, so that if lines, strings, comments and
// skips meet often.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "line_list.h"
#include "line_pieces.h"
#include "scan_if.h"

namespace {

// The rules, 1-based as they are written. A text that does not end with its
// line break ends a skip or an if line where it ends.
std::vector<std::string> readPlainly(std::string_view text) {
  const std::size_t length = text.size();
  auto at = [&](std::size_t p) { return p >= 1 && p <= length ? text[p - 1] : '\0'; };
  auto blank = [](char c) { return c == ' ' || c == '\0'; };
  std::vector<std::string> lines;
  std::size_t pos = 1;
  while (pos < length) {
    const char c = at(pos), d = at(pos + 1);
    if (blank(c)) {
      ++pos;
    } else if (c == '#' || c == '.') {
      std::size_t q = pos + 1;
      while (!blank(at(q))) ++q;
      pos = q + 1;  // past the end when the blank is the NUL after the text
    } else if (c == '"') {
      std::size_t q = pos + 1;
      while (q <= length && at(q) != '"') ++q;
      pos = q + 1;
    } else if (c == '/' && d == '/') {
      std::size_t q = pos + 2;
      while (q <= length && at(q) != '\r') ++q;
      pos = q + 2;
    } else if (c == '/' && d == '*') {
      std::size_t q = pos + 2;
      while (q <= length && !(at(q) == '*' && at(q + 1) == '/')) ++q;
      pos = q + 2;
    } else if ((c == 'i' || c == 'I') && (d == 'f' || d == 'F')) {
      std::string collected{c, d};
      std::size_t q = pos + 2;
      while (q <= length) {
        collected += at(q);
        if (q + 1 <= length) collected += at(q + 1);
        if (at(q) == '\r' || at(q + 1) == '\r') break;
        q += 2;
      }
      if (collected.find('=') != std::string::npos && collected.find("==") == std::string::npos &&
          collected.find("!=") == std::string::npos)
        lines.push_back(collected);
      const std::size_t cr = collected.find('\r');
      pos = cr == std::string::npos ? length + 1 : pos + cr + 2;
    } else {
      ++pos;
    }
  }
  lines.emplace_back(kAnalysisComplete);
  return lines;
}

void compare(std::string_view text) {
  LineList lines;
  ScanIfConditions(text, lines);
  check(lines.toVector() == readPlainly(text));

  // A line at a time, the same lines from the same places.
  LinePieces pieces(text);
  LineList pieceLines;
  NoMarks noMarks;
  ScanIfConditions(pieces, pieceLines, noMarks);
  check(pieceLines.toVector() == lines.toVector());
  for (std::size_t i = 0; i < lines.size(); ++i) check(pieceLines.span(i) == lines.span(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  compare(text);

  static constexpr std::string_view kAlphabet = "iIfF=!\"/*#. \r\n\r\nx(";
  std::string small(size, ' ');
  for (std::size_t i = 0; i < size; ++i) small[i] = kAlphabet[data[i] % kAlphabet.size()];
  compare(small);
  return 0;
}
