// The Pascal scan on any bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "char_class.h"
#include "collect.h"
#include "fuzz_check.h"
#include "keywords.h"
#include "scan_pascal.h"

namespace {

constexpr std::string_view kKeyword = "   \xB9\xD8\xBC\xFC\xD7\xD6";
constexpr std::string_view kIdentifier = "   \xB1\xEA\xCA\xB6\xB7\xFB";
constexpr std::string_view kConstant = "   \xB3\xA3\xCA\xFD";
constexpr std::string_view kString = "   \xB3\xA3\xC1\xBF\xD7\xD6\xB7\xFB\xB4\xAE";
constexpr std::string_view kBadString =
    "   \xB4\xED\xCE\xF3\xD2\xFD\xD3\xC3\xB5\xC4\xB3\xA3\xC1\xBF\xD7\xD6\xB7\xFB\xB4\xAE";

bool endsWith(std::string_view line, std::string_view label, std::string_view& token) {
  if (!line.ends_with(label)) return false;
  token = line.substr(0, line.size() - label.size());
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  LineList lines;
  MarkList marks;
  ScanPascal(text, lines, marks);

  check(lines.size() >= 1);
  check(lines[lines.size() - 1] == kAnalysisComplete);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string_view line = lines[i];
    check(!line.empty());
    std::string_view token;
    // Check the longest labels first: one label may end another.
    if (endsWith(line, kBadString, token)) {
      check(token.starts_with('\'') && text.find(token) != std::string_view::npos);
    } else if (endsWith(line, kString, token)) {
      check(text.find("'" + std::string(token) + "'") != std::string_view::npos);
    } else if (endsWith(line, kKeyword, token)) {
      check(IsKeyword(token));
    } else if (endsWith(line, kIdentifier, token)) {
      check(!token.empty() && !IsKeyword(token) && !IsDigit(token[0]));
      for (char c : token) check(IsAlphaNumeric(c));
      check(text.find(token) != std::string_view::npos);
    } else if (endsWith(line, kConstant, token)) {
      check(!token.empty());
      for (char c : token) check(IsDigit(c));
    }
  }

  // Every mark lies inside the text; a bold mark is a keyword of the text.
  for (const Mark& mark : marks.marks) {
    check(mark.length > 0 && mark.start + mark.length <= text.size());
    if (mark.kind == Mark::Kind::Bold) check(IsKeyword(text.substr(mark.start, mark.length)));
  }

  // Marks and lines do not depend on how the sinks collect them.
  Markup markup(text.size());
  LineList again;
  ScanPascal(text, again, markup);
  check(again.toVector() == lines.toVector());
  return 0;
}
