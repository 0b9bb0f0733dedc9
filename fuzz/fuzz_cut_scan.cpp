// The cuttable scans (Pascal tokens, C if lines) on two cores against one:
// the text cut at the line breaks the input picks, the pieces after the first
// read on a second thread from the guess that nothing is open, and told once
// the guess is confirmed or read again. Every line with its span, every mark
// and every finding must come as on one core, in the same order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis.h"
#include "fuzz_check.h"
#include "line_pieces.h"
#include "scan_if.h"
#include "scan_pascal.h"

namespace {

// Every call a scan made, one string each, in order.
class Calls final : public LineSink, public MarkSink, public FindingSink {
 public:
  void addLine(std::string_view line, SourceSpan from) override { add('L', line, from.start, from.length); }
  void addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) override {
    add('L', std::string(token).append(label), from.start, from.length);
  }
  void mark(std::size_t start, std::size_t length, MarkKind kind) override {
    add(static_cast<char>('0' + static_cast<int>(kind)), "", start, length);
  }
  void addFinding(const Finding& finding) override {
    add(static_cast<char>('a' + static_cast<int>(finding.rule)), "", finding.at.start, finding.at.length);
  }
  void mayReportAt(std::size_t offset) override { add('M', "", offset, 0); }

  std::vector<std::string> calls;

 private:
  void add(char what, std::string_view text, std::size_t start, std::size_t length) {
    calls.push_back(std::string(1, what) + std::to_string(start) + "+" + std::to_string(length) + ":" +
                    std::string(text));
  }
};

std::vector<std::string> callsOf(const Scan& scan, std::string_view text, std::string_view choices, TwoCores cores) {
  Calls calls;
  ChosenPieces pieces(text, choices);
  const AnalysisEnd end = Analyse(pieces, scan, {calls, calls, calls}, nullptr, {}, cores);
  check(!end.stopped);
  return calls.calls;
}

void compare(const Scan& scan, std::string_view text, std::string_view choices) {
  const std::vector<std::string> one = callsOf(scan, text, choices, {.from = TwoCores::kNever});
  check(!one.empty());
  check(callsOf(scan, text, choices, {.from = 0, .evenWhenCopied = true, .guessEveryPiece = true}) == one);
  check(callsOf(scan, text, choices, {.from = 0, .evenWhenCopied = true}) == one);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool pascal = (data[0] & 1) == 0;
  const Scan& scan = pascal ? kPascalScan : kIfScan;
  compare(scan, input, input);

  // The same bytes as fragments that open and close what runs over lines,
  // many line breaks among them.
  static constexpr std::string_view kPascalAlphabet[] = {
      "{", "}", "(*", "*)", "(*)", "//", "'", "''", "begin", "x", "12", "1.5e3", ":=", ";", " ", "\r\n", "\r\n", "\r\n",
      "\r", "\n", "\xD6\xD0", "\x81"};
  static constexpr std::string_view kCAlphabet[] = {
      "if", "(", ")", "=", "==", "!=", "\"", "'", "\\", "/*", "*/", "//", "#", "a", " ", "\r\n", "\r\n", "\\\r\n",
      "\r", "\n", "\xD6\xD0", ";"};
  std::string small;
  for (std::size_t i = 1; i < size; ++i)
    small += pascal ? kPascalAlphabet[data[i] % std::size(kPascalAlphabet)] : kCAlphabet[data[i] % std::size(kCAlphabet)];
  compare(scan, small, input);
  return 0;
}
