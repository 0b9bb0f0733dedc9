// The precise condition check on any bytes: the same lines and findings
// whether the text comes whole or cut into pieces at line ends that the
// input chooses, and every finding an "=" outside any string, character
// constant or comment as a plain reader of those (below, written apart from
// the check's own) sees them. The input is read twice: as it is, and mapped
// onto a small alphabet of what conditions, constants and comments are made
// of, so that they meet often.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis.h"
#include "condition_check.h"
#include "fuzz_check.h"
#include "line_pieces.h"
#include "gb18030_table.h"
#include "line_list.h"

namespace {

// ---- A plain reader of C's comments and constants, a byte at a time.

bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}
bool IsBlankAtEnd(char c) { return c == ' ' || c == '\t'; }

// Which bytes of the text stand inside a comment or a constant, their
// delimiters included. Lines end at a CR; the rules are those of C (a
// backslash before the line's end, blanks aside, joins the next line to a
// comment or a constant), and a GB18030 character is one character.
std::vector<bool> insideCommentsAndConstants(std::string_view text) {
  std::vector<bool> inside(text.size(), false);
  // The lines: [start, cr).
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t cr = start;
    while (cr < text.size() && text[cr] != '\r') ++cr;
    lines.emplace_back(start, cr);
    start = cr + 1;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  enum class In { Code, LineComment, BlockComment, Constant, Raw } in = In::Code;
  char quote = 0;
  std::string delimiter;
  for (const auto& [start, lineEnd] : lines) {
    const std::size_t cr = lineEnd;  // a variable of its own, for the lambdas below
    const std::string_view line = text.substr(0, cr);
    const auto length = [&](std::size_t at) { return Gb18030SequenceLength(line, at); };
    // A backslash at `at` that only blanks follow to the line's end.
    const auto joins = [&](std::size_t at) {
      for (std::size_t after = at + 1; after < cr; ++after)
        if (!IsBlankAtEnd(text[after])) return false;
      return true;
    };
    std::size_t at = start;
    while (at < cr || in == In::LineComment) {
      switch (in) {
        case In::LineComment: {
          for (std::size_t b = at; b < cr; ++b) inside[b] = true;
          bool backslash = false;  // the last character but blanks
          for (std::size_t b = at; b < cr; b += length(b))
            if (!IsBlankAtEnd(text[b])) backslash = text[b] == '\\';
          in = backslash ? In::LineComment : In::Code;
          goto nextLine;
        }
        case In::BlockComment:
          inside[at] = true;
          if (text[at] == '*' && at + 1 < cr && text[at + 1] == '/') {
            inside[at + 1] = true;
            at += 2;
            in = In::Code;
          } else {
            ++at;
          }
          break;
        case In::Constant: {
          const char c = text[at];
          if (c == '\\' && joins(at)) {  // goes on into the next line
            for (std::size_t b = at; b < cr; ++b) inside[b] = true;
            goto nextLine;
          }
          const std::size_t n = c == '\\' ? 1 + length(at + 1) : length(at);
          for (std::size_t b = at; b < at + n; ++b) inside[b] = true;
          at += n;
          if (c == quote) in = In::Code;
          break;
        }
        case In::Raw: {
          const std::string end = ")" + delimiter + "\"";
          inside[at] = true;
          if (line.substr(at, end.size()) == end) {
            for (std::size_t b = at; b < at + end.size(); ++b) inside[b] = true;
            at += end.size();
            in = In::Code;
          } else {
            ++at;
          }
          break;
        }
        case In::Code: {
          const char c = text[at];
          if (c == '/' && at + 1 < cr && text[at + 1] == '/') {
            inside[at] = inside[at + 1] = true;
            at += 2;
            in = In::LineComment;
          } else if (c == '/' && at + 1 < cr && text[at + 1] == '*') {
            inside[at] = inside[at + 1] = true;
            at += 2;
            in = In::BlockComment;
          } else if (c == '"' || c == '\'') {
            inside[at] = true;
            quote = c;
            ++at;
            in = In::Constant;
          } else if ((c >= '0' && c <= '9') ||
                     (c == '.' && at + 1 < cr && text[at + 1] >= '0' && text[at + 1] <= '9')) {
            // A number: letters, digits, dots, and a sign after an exponent.
            for (++at; at < cr; ++at) {
              const char d = text[at];
              const char before = text[at - 1];
              const bool sign =
                  (d == '+' || d == '-') && (before == 'e' || before == 'E' || before == 'p' || before == 'P');
              if (!IsWordByte(d) && d != '.' && !sign) break;
            }
          } else if (IsWordByte(c) || static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t word = at;
            while (at < cr && (IsWordByte(text[at]) || static_cast<unsigned char>(text[at]) >= 0x80)) at += length(at);
            const std::string_view name = text.substr(word, at - word);
            if (at < cr && text[at] == '"' &&
                (name == "R" || name == "LR" || name == "uR" || name == "UR" || name == "u8R")) {
              std::size_t paren = at + 1;
              while (paren < cr && paren - at - 1 <= 16 && text[paren] > ' ' && text[paren] < 0x7F &&
                     text[paren] != '(' && text[paren] != ')' && text[paren] != '\\')
                ++paren;
              if (paren < cr && text[paren] == '(' && paren - at - 1 <= 16) {
                delimiter = std::string(text.substr(at + 1, paren - at - 1));
                for (std::size_t b = word; b <= paren; ++b) inside[b] = true;
                at = paren + 1;
                in = In::Raw;
              }
            }
          } else {
            ++at;
          }
          break;
        }
      }
    }
    if (in == In::Constant) in = In::Code;  // not closed on its line
  nextLine:;
  }
  return inside;
}

// ---- The check.

struct Reports {
  std::vector<std::string> lines;
  std::vector<SourceSpan> spans;
  std::vector<std::size_t> findings;
  friend bool operator==(const Reports&, const Reports&) = default;
};

class Offsets final : public FindingSink {
 public:
  void addFinding(const Finding& finding) override {
    check(finding.at.length == 1 && finding.rule == Rule::AssignmentInCondition);
    offsets.push_back(finding.at.start);
  }
  std::vector<std::size_t> offsets;
};

Reports reportsOf(TextPieces& pieces) {
  LineList lines;
  NoMarks noMarks;
  Offsets findings;
  Analyse(pieces, kConditionScan, {lines, noMarks, findings});
  Reports reports;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    reports.lines.emplace_back(lines[i]);
    reports.spans.push_back(lines.span(i));
  }
  reports.findings = findings.offsets;
  return reports;
}

void compare(std::string_view text, std::string_view choices) {
  WholeText whole(text);
  const Reports reports = reportsOf(whole);

  ChosenPieces pieces(text, choices);
  check(reportsOf(pieces) == reports);

  // Lines from condition keywords, in order, then "分析完毕！"; findings in
  // order, each an "=" outside comments and constants.
  check(!reports.lines.empty() && reports.lines.back() == kAnalysisComplete && !reports.spans.back().somewhere());
  for (std::size_t i = 0; i + 1 < reports.lines.size(); ++i) {
    const SourceSpan span = reports.spans[i];
    const std::string_view from = text.substr(span.start);
    check(from.starts_with("if") || from.starts_with("while") || from.starts_with("for"));
    check(span.start + span.length == text.size() || text[span.start + span.length] == '\r');
    check(reports.lines[i].starts_with(text.substr(span.start, span.length)));
    if (i > 0) check(reports.spans[i - 1].start + reports.spans[i - 1].length < span.start);
  }
  const std::vector<bool> inside = insideCommentsAndConstants(text);
  for (std::size_t i = 0; i < reports.findings.size(); ++i) {
    const std::size_t at = reports.findings[i];
    check(at < text.size() && text[at] == '=' && !inside[at]);
    if (i > 0) check(reports.findings[i - 1] < at);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  compare(input, input);

  static constexpr std::string_view kAlphabet[] = {
      "if", "while", "for",  "(", ")", "=",    "==",   "&&", "!",        "?",       ":",
      ",",  ";",     "{",    "}", "[", "]",    "\"",   "'",  "/",        "*",       "\\",
      "#",  "R\"x(", ")x\"", "a", " ", "\r\n", "\r\n", "0",  "\x81\x5C", "\x81\x30"};
  std::string small;
  for (std::size_t i = 0; i < size; ++i) small += kAlphabet[data[i] % std::size(kAlphabet)];
  compare(small, input);
  return 0;
}
