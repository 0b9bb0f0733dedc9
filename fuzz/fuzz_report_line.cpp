// The Results list's rule for lines that hold line breaks.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "report.h"

namespace {

// Every CR LF, lone CR and lone LF as '\n'.
std::string unifyBreaks(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

class StringOutput final : public ByteOutput {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  std::string out;
  AppendReportLine(line, "\r\n", out);

  // CR and LF only as CR LF, and the last line ended by one.
  check(out.ends_with("\r\n"));
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r') check(i + 1 < out.size() && out[i + 1] == '\n');
    if (out[i] == '\n') check(i > 0 && out[i - 1] == '\r');
  }
  // The same lines: a break at the very end merges with the line's own end.
  std::string want = unifyBreaks(line);
  if (want.empty() || want.back() != '\n') want.push_back('\n');
  check(unifyBreaks(out) == want);

  // The terminal form has the same lines with LF.
  std::string lf;
  AppendReportLine(line, "\n", lf);
  check(unifyBreaks(lf) == want);

  // A writer that is given the line in two parts writes what it writes for
  // the whole line. The first byte says where the parts meet.
  if (size > 0) {
    const std::string_view rest = line.substr(1);
    const std::size_t cut = data[0] % (rest.size() + 1);
    StringOutput whole;
    StringOutput parts;
    {
      ReportWriter writer(whole, ReportForm::Gb18030);
      writer.addLine(rest, {});
    }
    {
      ReportWriter writer(parts, ReportForm::Gb18030);
      writer.addLabelledLine(rest.substr(0, cut), rest.substr(cut), {});
    }
    check(parts.text == whole.text);
  }
  return 0;
}
