// The C if-condition check on any bytes.
#include <cstdint>
#include <string_view>

#include "line_list.h"
#include "fuzz_check.h"
#include "scan_if.h"

namespace {

bool isIf(std::string_view s) {
  return s.size() >= 2 && (s[0] == 'i' || s[0] == 'I') && (s[1] == 'f' || s[1] == 'F');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  LineList lines;
  ScanIfConditions(text, lines);

  check(lines.size() >= 1);
  check(lines[lines.size() - 1] == kAnalysisComplete);
  std::size_t searchFrom = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // A stretch of the text, later than the one before, that begins with "if"
    // in some case and ends at its line's CR (or CR LF), or at the text's end.
    check(isIf(line));
    const std::size_t cr = line.find('\r');
    if (cr == std::string_view::npos) {
      check(text.ends_with(line));
    } else {
      check(cr + 1 == line.size() || cr + 2 == line.size());
      const std::size_t at = text.find(line, searchFrom);
      check(at != std::string_view::npos);
      searchFrom = at + 1;
    }
    // It holds "=" and neither "==" nor "!=".
    check(line.find('=') != std::string_view::npos);
    check(line.find("==") == std::string_view::npos && line.find("!=") == std::string_view::npos);
  }
  return 0;
}
