// The lexical errors of the Pascal scan: where each is found and what it is,
// and, where the Free Pascal compiler is installed, that it finds the same
// first error on the same line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <unistd.h>
#include <string>
#include <vector>

#include "analysis.h"
#include "line_list.h"
#include "marks.h"
#include "scan_pascal.h"
#include "support.h"

namespace {

struct Want {
  Rule rule;
  std::size_t line;
  std::size_t column;  // in characters, a Chinese character one
  std::size_t bytes;   // how many bytes of the analysed text it covers
  friend bool operator==(const Want&, const Want&) = default;
};

void PrintTo(const Want& want, std::ostream* out) {
  *out << "{rule " << static_cast<int>(want.rule) << ", " << want.line << ":" << want.column << ", " << want.bytes
       << " bytes}";
}

// What fpc says of the same source: its first fatal error, a part of its
// words, and whether its line is that of the first finding (fpc reports a
// comment open at the end at the end).
struct Fpc {
  const char* says = nullptr;  // nullptr: no lexical error
  bool sameLine = true;
  bool asked = true;  // false: fpc would stop on something else first
};

constexpr const char* kExceedsLine = "String exceeds line";
constexpr const char* kIllegal = "illegal character";
constexpr const char* kEndOfFile = "Unexpected end of file";

struct Case {
  const char* name;
  std::string source;  // UTF-8, taken as the analysed text in GB18030 as it stands
  std::vector<Want> want;
  Fpc fpc;
};

const std::string kHead = "program p;\r\nbegin\r\n";

const std::vector<Case> kCases = {
    {"string not closed on its line", kHead + "  s := 'abc;\r\nend.\r\n",
     {{Rule::UnclosedString, 3, 8, 5}}, {kExceedsLine}},
    {"doubled quote inside a string", kHead + "  s := 'it''s'; t := '''';\r\nend.\r\n", {}, {}},
    // The doubled quote closes the string and opens another, which the
    // line's end leaves open: the error is where the report's line begins,
    // at the second string's quote (fpc names the first quote's column).
    {"doubled quote at the line's end", kHead + "  s := 'x''\r\nend.\r\n",
     {{Rule::UnclosedString, 3, 11, 1}}, {kExceedsLine}},
    {"brace and paren star inside a string", kHead + "  s := 'a{b(*c';\r\nend.\r\n", {}, {}},
    {"odd characters inside comments and strings", kHead + "  { what? \"\\|~ } (* ! *) // ?\r\n  s := '!?中';\r\nend.\r\n",
     {}, {}},
    {"question mark", kHead + "  x := a ? b;\r\nend.\r\n", {{Rule::IllegalCharacter, 3, 10, 1}}, {kIllegal}},
    {"each illegal character", kHead + "  x := a ! b \" c \\ d | e ~ f ` g;\r\nend.\r\n",
     {{Rule::IllegalCharacter, 3, 10, 1},
      {Rule::IllegalCharacter, 3, 14, 1},
      {Rule::IllegalCharacter, 3, 18, 1},
      {Rule::IllegalCharacter, 3, 22, 1},
      {Rule::IllegalCharacter, 3, 26, 1},
      {Rule::IllegalCharacter, 3, 30, 1}},
     {kIllegal}},
    {"brace that closes no comment", kHead + "  x := 1 } ;\r\nend.\r\n", {{Rule::IllegalCharacter, 3, 10, 1}}, {kIllegal}},
    {"control character", kHead + "  x := 1\x01;\r\nend.\r\n", {{Rule::IllegalCharacter, 3, 9, 1}}, {kIllegal}},
    {"blanks and every symbol are legal", kHead + "\t x\v:=\f[1..2]^ + @y + $F + #13 + &7 + %1 - a_b <> c >= d <= e;\r\nend.\r\n",
     {}, {nullptr, true, false}},
    {"Chinese character, once over its two bytes", kHead + "  x := 中文;\r\nend.\r\n",
     {{Rule::IllegalCharacter, 3, 8, 2}, {Rule::IllegalCharacter, 3, 9, 2}}, {kIllegal}},
    {"four-byte character", kHead + "  x := 1 😀;\r\nend.\r\n", {{Rule::IllegalCharacter, 3, 10, 4}}, {kIllegal}},
    // Its second byte is "{", which opens a comment as the scan reads bytes.
    {"second byte of a GBK character", kHead + "  亄 }\r\nend.\r\n", {{Rule::IllegalCharacter, 3, 3, 2}}, {kIllegal}},
    {"a brace as second byte closes no comment", kHead + "  x := 1 亇;\r\nend.\r\n", {{Rule::IllegalCharacter, 3, 10, 2}},
     {kIllegal}},
    {"paren star open at the end", kHead + "  x := 1; (* note\r\nend.\r\n", {{Rule::UnclosedComment, 3, 11, 2}},
     {kEndOfFile, false}},
    {"paren star paren stays open", kHead + "  (*) x\r\nend.\r\n", {{Rule::UnclosedComment, 3, 3, 2}},
     {kEndOfFile, false}},
    {"brace open at the end", kHead + "{ never closed\r\nend.\r\n", {{Rule::UnclosedComment, 3, 1, 1}},
     {kEndOfFile, false}},
    {"closed comments", kHead + "  (**) {}\r\n  // to the end\r\nend.\r\n", {}, {}},
    {"string not closed on the last line, without a line break", kHead + "  s := 'abc",
     {{Rule::UnclosedString, 3, 8, 4}}, {kEndOfFile}},
    {"line comment on the last line, without a line break", "program p; begin end. // done", {}, {}},
    {"errors in text order, the open comment last", kHead + "  s := 'a?\r\n  ? {\r\n  ? 'b\r\nend.\r\n",
     {{Rule::UnclosedString, 3, 8, 3}, {Rule::IllegalCharacter, 4, 3, 1}, {Rule::UnclosedComment, 4, 5, 1}},
     {kExceedsLine}},
};

std::vector<Want> findingsOf(const std::string& text) {
  const std::optional<Analysis> analysis = Analyse(text, kPascalScan, {.places = true});
  std::vector<Want> found;
  for (std::size_t i = 0; i < analysis->findings.size(); ++i) {
    const Finding& finding = analysis->findings[i];
    found.push_back({finding.rule, analysis->findingPlaces[i].line, analysis->findingPlaces[i].column,
                     finding.at.length});
  }
  return found;
}

TEST(PascalErrors, WhereAndWhat) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findingsOf(Gbk(c.source)), c.want);
  }
}

struct CollectedFindings final : FindingSink {
  void addFinding(const Finding& finding) override { findings.push_back(finding); }
  std::vector<Finding> findings;
};

// The errors leave the report as it was: the wrongly quoted string's line
// stays, and what is open at the end still gives no line.
TEST(PascalErrors, TheReportStaysAsItIs) {
  LineList lines;
  MarkResolver marks;
  CollectedFindings findings;
  ScanPascal("x?'a\r\n}{", lines, marks, findings);
  EXPECT_EQ(Utf8Lines(lines), (std::vector<std::string>{"x   标识符", "'a\r   错误引用的常量字符串", "}特殊字符", "分析完毕！"}));
  EXPECT_EQ(findings.findings, (std::vector<Finding>{{{1, 1}, Rule::IllegalCharacter},
                                                     {{2, 2}, Rule::UnclosedString},
                                                     {{6, 1}, Rule::IllegalCharacter},
                                                     {{7, 1}, Rule::UnclosedComment}}));
}

// fpc on PATH, or empty.
std::string FindFpc() {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  for (std::size_t begin = 0; begin <= folders.size();) {
    std::size_t end = folders.find(':', begin);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(begin, end - begin) + "/fpc";
    if (end > begin && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    begin = end + 1;
  }
  return {};
}

// fpc's first "FILE(LINE,COLUMN) Fatal: MESSAGE" line: its line and message;
// line 0 and no message when there is none.
struct FatalLine {
  std::size_t line = 0;
  std::string says;
};

FatalLine FirstFatal(std::string_view out) {
  const std::string_view marker = ") Fatal: ";
  const std::size_t at = out.find(marker);
  if (at == std::string_view::npos) return {};
  const std::size_t open = out.rfind('(', at);
  if (open == std::string_view::npos) return {};
  FatalLine fatal;
  for (std::size_t k = open + 1; k < at && out[k] >= '0' && out[k] <= '9'; ++k)
    fatal.line = fatal.line * 10 + static_cast<std::size_t>(out[k] - '0');
  const std::size_t from = at + marker.size();
  fatal.says = std::string(out.substr(from, out.find('\n', from) - from));
  return fatal;
}

TEST(PascalErrors, FreePascalFindsTheSameFirstError) {
  const std::string fpc = FindFpc();
  if (fpc.empty()) GTEST_SKIP() << "no fpc on PATH";
  for (const Case& c : kCases) {
    if (!c.fpc.asked) continue;
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFileBytes(dir.file("p.pas"), Gbk(c.source));
    // -s stops before the assembler; -FE keeps what it writes in the folder.
    const RunResult run = RunProgram(fpc, {"-s", "-FE" + dir.path(), dir.file("p.pas")});
    const FatalLine fatal = FirstFatal(run.out);
    const std::string& says = fatal.says;
    const bool lexical = says.find(kExceedsLine) != std::string::npos || says.find(kIllegal) != std::string::npos ||
                         says.find(kEndOfFile) != std::string::npos;
    if (!c.fpc.says) {
      EXPECT_FALSE(lexical) << run.out;
      continue;
    }
    EXPECT_NE(says.find(c.fpc.says), std::string::npos) << run.out;
    if (c.fpc.sameLine && fatal.line != 0 && !c.want.empty()) {
      EXPECT_EQ(fatal.line, c.want[0].line) << run.out;
    }
  }
}

}  // namespace
