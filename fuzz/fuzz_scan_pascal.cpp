// The Pascal scan on any bytes, against a plain reading of its rules: a
// character at a time, with a field for each thing that may be open, as the
// rules are written. The two must agree on every line, on the mark of every
// byte and on every lexical error; and so must the scan on the whole text
// and on the text a line at a time.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "keywords_spelled_out.h"
#include "labels.h"
#include "line_list.h"
#include "line_pieces.h"
#include "marks.h"
#include "scan_pascal.h"
#include "analysis.h"

namespace {

namespace label = pascal_label;

bool isKeyword(std::string_view word) {
  return std::find(kKeywordsSpelledOut.begin(), kKeywordsSpelledOut.end(), word) != kKeywordsSpelledOut.end();
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetterOrDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// What a Pascal text may hold outside strings and comments: letters,
// digits, blanks and the symbols of its tokens; "}" only in a comment.
bool isLegal(char c) {
  return isLetterOrDigit(c) || std::string_view("\t\n\v\f\r #$%&'()*+,-./:;<=>@[]^_{").find(c) != std::string_view::npos ||
         c == '\0';
}

// The bytes of the character at 1-based position p: a GB18030 character of
// two or four bytes by its shape, else one.
std::size_t characterBytes(std::string_view text, std::size_t p) {
  auto byte = [&](std::size_t q) { return q <= text.size() ? static_cast<unsigned char>(text[q - 1]) : 0u; };
  auto lead = [](unsigned b) { return b >= 0x81 && b <= 0xFE; };
  auto digit = [](unsigned b) { return b >= '0' && b <= '9'; };
  if (!lead(byte(p))) return 1;
  if (byte(p + 1) >= 0x40 && byte(p + 1) <= 0xFE && byte(p + 1) != 0x7F) return 2;
  if (digit(byte(p + 1)) && lead(byte(p + 2)) && digit(byte(p + 3))) return 4;
  return 1;
}

enum : char { kNone = 0, kNavy = 'n', kGreen = 'g' };

struct Reading {
  std::vector<std::string> lines;
  std::string colors;  // one byte per byte of the text: kNone, kNavy or kGreen
  std::string bold;    // '.' or 'B'
  std::vector<Finding> findings;
};

// The rules, position by position (1-based, as they are written).
Reading readPlainly(std::string_view text) {
  const std::size_t length = text.size();
  Reading out{{}, std::string(length, kNone), std::string(length, '.'), {}};
  auto at = [&](std::size_t p) { return p >= 1 && p <= length ? text[p - 1] : '\0'; };
  auto color = [&](std::size_t p, char c) { out.colors[p - 1] = c; };
  auto add = [&](std::string_view token, std::string_view label = {}) {
    out.lines.push_back(std::string(token).append(label));
  };

  std::string word, number, string;  // string: the open string constant, from its quote on
  bool stringOpen = false;
  std::size_t stringStart = 0;  // the quote of the open string
  std::size_t characterEnd = 0;  // past the last illegal character found
  auto illegal = [&](std::size_t p) {  // once for all the bytes of a character
    if (p < characterEnd) return;
    characterEnd = p + characterBytes(text, p);
    out.findings.push_back({{p - 1, characterEnd - p}, Rule::IllegalCharacter});
  };
  auto unclosedString = [&](std::size_t end) {  // end: the line feed or past the text
    const std::size_t last = end - 1 > stringStart && at(end - 1) == '\r' ? end - 2 : end - 1;
    out.findings.push_back({{stringStart - 1, last - stringStart + 1}, Rule::UnclosedString});
  };
  char pending = 0;
  std::size_t parenStart = 0, lineStart = 0, braceStart = 0;  // 0: not open
  auto commentOpen = [&] { return parenStart != 0 || lineStart != 0 || braceStart != 0; };

  for (std::size_t p = 1; p <= length; ++p) {
    const char prev = at(p - 1), cur = at(p), next = at(p + 1);
    if (isLetterOrDigit(cur)) {
      if (commentOpen()) {
        color(p, kNavy);
      } else if (stringOpen) {
        color(p, kGreen);
        string += cur;
      } else if (isDigit(cur) && (!isLetterOrDigit(prev) || !number.empty())) {
        color(p, kGreen);
        number += cur;
      } else {
        if (!number.empty()) {  // a letter ends the number
          add(number, label::kConstant);
          number.clear();
        }
        word += cur;
      }
      continue;
    }
    if (!number.empty()) {
      add(number, label::kConstant);
      number.clear();
    }
    if (!word.empty()) {
      if (isKeyword(word)) {
        for (std::size_t q = p - word.size(); q < p; ++q) out.bold[q - 1] = 'B';
        add(word, label::kKeyword);
      } else {
        add(word, label::kIdentifier);
      }
      word.clear();
    }
    if ((std::string_view("(*)/{}").find(cur) != std::string_view::npos && !stringOpen) || cur == '\n') {
      switch (cur) {
        case '(':
          if (commentOpen())
            color(p, kNavy);
          else if (next != '*')
            add("(", label::kOperator);
          break;
        case '*':
          if (commentOpen()) {
            color(p, kNavy);
          } else if (prev == '(') {
            parenStart = p - 1;
            color(p - 1, kNavy);
            color(p, kNavy);
          } else {
            add("*", label::kOperator);
          }
          break;
        case ')':
          if (parenStart != 0) {
            if (prev == '*' && p - 2 > parenStart) parenStart = 0;
            color(p, kNavy);
          } else if (commentOpen()) {
            color(p, kNavy);
          } else {
            add(")", label::kOperator);
          }
          break;
        case '/':
          if (commentOpen()) {
            color(p, kNavy);
          } else if (prev == '/') {
            lineStart = p - 1;
            color(p - 1, kNavy);
            color(p, kNavy);
          } else if (next != '/') {
            add("/", label::kOperator);
          }
          break;
        case '\n':
          if (lineStart != 0) {
            lineStart = 0;
          } else if (commentOpen()) {
            color(p, kNavy);
          } else if (stringOpen) {
            unclosedString(p);
            add(string, label::kBadString);
            string.clear();
            stringOpen = false;
          }
          break;
        case '{':
          color(p, kNavy);
          if (!commentOpen()) braceStart = p;
          break;
        case '}':
          if (braceStart != 0) {
            color(p, kNavy);
            braceStart = 0;
          } else if (commentOpen()) {
            color(p, kNavy);
          } else {
            add(label::kBraceLine);
            illegal(p);
          }
          break;
      }
    } else if (commentOpen()) {
      color(p, kNavy);
    } else if (cur == '\'') {
      color(p, kGreen);
      if (!stringOpen) {
        stringOpen = true;
        stringStart = p;
        string = "'";
      } else {
        add(std::string_view(string).substr(1), label::kString);
        string.clear();
        stringOpen = false;
      }
    } else if (stringOpen) {
      color(p, kGreen);
      string += cur;
    } else if (cur == ',' || cur == ';') {
      add(std::string(1, cur), label::kSeparator);
    } else if (cur == '+' || cur == '-') {
      add(std::string(1, cur), label::kOperator);
    } else if (cur == '<') {
      if (next == '=' || next == '>')
        pending = '<';
      else
        add("<", label::kOperator);
    } else if (cur == '>') {
      if (pending == '<') {
        add("<>", label::kOperator);
        pending = 0;
      } else if (next == '=') {
        pending = '>';
      } else {
        add(">", label::kOperator);
      }
    } else if (cur == ':') {
      if (next == '=')
        pending = ':';
      else
        add(label::kColonLine);
    } else if (cur == '=') {
      if (pending == '>')
        add(">=", label::kComparison);
      else if (pending == ':')
        add(":=", label::kAssignment);
      else if (pending == '<')
        add("<=", label::kComparison);
      else
        add("=", label::kOperator);
      pending = 0;
    } else if (!isLegal(cur)) {
      illegal(p);
    }
  }
  if (stringOpen) unclosedString(length + 1);
  if (parenStart != 0) out.findings.push_back({{parenStart - 1, 2}, Rule::UnclosedComment});
  if (braceStart != 0) out.findings.push_back({{braceStart - 1, 1}, Rule::UnclosedComment});
  add(kAnalysisComplete);
  return out;
}

class KeptFindings final : public FindingSink {
 public:
  void addFinding(const Finding& finding) override { findings.push_back(finding); }
  std::vector<Finding> findings;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  LineList lines;
  MarkResolver marks;
  KeptFindings findings;
  ScanPascal(text, lines, marks, findings);

  const Reading want = readPlainly(text);
  check(lines.toVector() == want.lines);
  check(findings.findings == want.findings);

  std::string colors(size, kNone);
  std::string bold(size, '.');
  for (const MarkRun& run : marks.colors()) {
    check(run.end() <= size);
    std::fill_n(colors.begin() + static_cast<std::ptrdiff_t>(run.start), run.length,
                run.kind == MarkKind::Navy ? kNavy : kGreen);
  }
  for (const MarkRun& run : marks.bold()) {
    check(run.end() <= size);
    std::fill_n(bold.begin() + static_cast<std::ptrdiff_t>(run.start), run.length, 'B');
  }
  check(colors == want.colors);
  check(bold == want.bold);

  // A line at a time, the scan reports the same lines from the same places,
  // and the same mark-up.
  LinePieces pieces(text);
  LineList pieceLines;
  MarkResolver pieceMarks;
  KeptFindings pieceFindings;
  Analyse(pieces, kPascalScan, {pieceLines, pieceMarks, pieceFindings});
  check(pieceLines.toVector() == want.lines);
  check(pieceFindings.findings == findings.findings);
  for (std::size_t i = 0; i < lines.size(); ++i) check(pieceLines.span(i) == lines.span(i));
  check(pieceMarks.colors() == marks.colors() && pieceMarks.bold() == marks.bold());
  return 0;
}
