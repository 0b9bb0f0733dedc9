/*
 * Tests ScanPascal, a lexer over GB18030 Pascal source with CR LF line ends. It reports each token
 * as a line of its text and label, ends with a completion line, and sends colour and bold marks to
 * a sink. Case tables give the expected lines and per-byte pictures built by PicturesOf. Other
 * tests check each keyword and its near misses, token spans, the order of marks, and open
 * constructs at the end. Through Analyse with kPascalScan, they also check that cutting a text
 * into pieces changes no line, span, mark or finding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis.h"
#include "keywords_spelled_out.h"
#include "line_list.h"
#include "marks.h"
#include "scan_pascal.h"
#include "support.h"

namespace {

// Kept in UTF-8 because Utf8Lines converts the scanner's lines. The test that reads raw lines
// compares with Gbk(kDone) instead.
constexpr const char* kDone = "分析完毕！";

struct Case {
  const char* name;
  std::string source;  // UTF-8; scanned as GB18030 with CR LF added
  std::vector<std::string> lines;  // before the completion line
  // Pictures stop at the last marked byte. For "x:=1;", the colours are "...g": the 1 at byte 3 is
  // green, and the ';' after it is left off.
  std::string colors = "";  // one character per byte: '.', 'n' navy, 'g' green
  std::string bold = "";    // one character per byte: '.', 'B' bold
};

struct Outcome {
  std::vector<std::string> lines;
  MarkPictures pictures;
};

Outcome scan(const std::string& text) {
  LineList lines;
  MarkResolver marks;
  ScanPascal(text, lines, marks);
  // Pictures cover text.size() bytes, including the CR LF the cases append.
  return {Utf8Lines(lines), PicturesOf(marks, text.size())};
}

void check(const Case& c, const std::string& text) {
  SCOPED_TRACE(std::string(c.name) + ": \"" + c.source + "\"");
  const Outcome outcome = scan(text);
  std::vector<std::string> want = c.lines;
  // Every scan ends with the completion line, so it is appended to each expected list.
  want.push_back(kDone);
  EXPECT_EQ(outcome.lines, want);
  EXPECT_EQ(outcome.pictures.colors, c.colors);
  EXPECT_EQ(outcome.pictures.bold, c.bold);
}

// Labels follow three spaces, but ":定义变量的符号" and "}特殊字符" join their token directly. An underscore
// splits a word, so "my_var" gives "var" as a keyword, bold at bytes 3 to 5. "$" and "#" give no
// line, and the hex digits after "$" come out as an identifier.
const std::vector<Case> kLineCases = {
    {"assignment", "x:=1;", {"x   标识符", ":=   赋值运算符", "1   常数", ";   分隔符"}, "...g"},
    {"keywords are bold", "if a<>b then", {"if   关键字", "a   标识符", "<>   运算符", "b   标识符", "then   关键字"},
     "", "BB......BBBB"},
    {"less", "a<b", {"a   标识符", "<   运算符", "b   标识符"}},
    {"greater", "a>b", {"a   标识符", ">   运算符", "b   标识符"}},
    {"comparisons", "a<=b>=c", {"a   标识符", "<=   比较运算符", "b   标识符", ">=   比较运算符", "c   标识符"}},
    {"equals then greater", "a=>b", {"a   标识符", "=   运算符", ">   运算符", "b   标识符"}},
    {"colon apart from equals", "x: =1", {"x   标识符", ":定义变量的符号", "=   运算符", "1   常数"}, "....g"},
    {"colon", "x:y", {"x   标识符", ":定义变量的符号", "y   标识符"}},
    {"lone brace", "}", {"}特殊字符"}},
    {"operators and separators", "(a+b)*c/d,e",
     {"(   运算符", "a   标识符", "+   运算符", "b   标识符", ")   运算符", "*   运算符", "c   标识符", "/   运算符",
      "d   标识符", ",   分隔符", "e   标识符"}},
    {"paren then star apart", "( *", {"(   运算符", "*   运算符"}},
    {"negative number", "x := -5", {"x   标识符", ":=   赋值运算符", "-   运算符", "5   常数"}, "......g"},
    {"underscore splits words", "my_var", {"my   标识符", "var   关键字"}, "", "...BBB"},
    {"keywords match with case", "Begin end", {"Begin   标识符", "end   关键字"}, "", "......BBB"},
    {"corrected keywords", "finally inherited downto to",
     {"finally   关键字", "inherited   关键字", "downto   关键字", "to   关键字"}, "",
     "BBBBBBB.BBBBBBBBB.BBBBBB.BB"},
    {"misspellings are identifiers", "fianlly inherite down of",
     {"fianlly   标识符", "inherite   标识符", "down   标识符", "of   标识符"}},
    {"hex and character codes", "$FF #13", {"FF   标识符", "13   常数"}, ".....gg"},
};

// A dot never joins a number, so "3.14" is two constants with the dot unmarked, giving "g.gg". A
// letter ends a number and starts a word.
const std::vector<Case> kNumberCases = {
    {"real number is two constants", "3.14", {"3   常数", "14   常数"}, "g.gg"},
    {"a letter ends a number", "1.5e3", {"1   常数", "5   常数", "e3   标识符"}, "g.g"},
    {"number then word", "12ab", {"12   常数", "ab   标识符"}, "gg"},
    {"digits join a word", "a1b2", {"a1b2   标识符"}},
    {"word digits stay uncoloured", "x12 34", {"x12   标识符", "34   常数"}, "....gg"},
};

// Strings are reported without their quotes, but every quote byte is green. A CR ends an unclosed
// string, whose line keeps the opening quote and the CR under its own label.
const std::vector<Case> kStringCases = {
    {"empty string", "''", {"   常量字符串"}, "gg"},
    {"doubled quote closes and reopens", "'it''s'", {"it   常量字符串", "s   常量字符串"}, "ggggggg"},
    {"spaces are kept", "'a  b'", {"a  b   常量字符串"}, "gggggg"},
    {"wrongly quoted string", "'abc\r\nx", {"'abc\r   错误引用的常量字符串", "x   标识符"}, "ggggg"},
    {"comment openers inside a string", "'{x}(*//'", {"{x}(*//   常量字符串"}, "ggggggggg"},
    {"Chinese string", "'中文'", {"中文   常量字符串"}, "gggggg"},
};

// A brace comment ends at the first '}', so a second one is reported as a special character. A
// "(*" comment needs a later "*)", so "(*)" never closes.
const std::vector<Case> kCommentCases = {
    {"brace comment then number", "{a}1", {"1   常数"}, "nnng"},
    {"braces do not nest", "{ { } }", {"}特殊字符"}, "nnnnn"},
    {"quote inside a comment", "{'}x", {"x   标识符"}, "nnn"},
    {"paren star paren stays open", "(*) x", {}, "nnnnnnn"},
    {"empty paren comment", "(**)", {}, "nnnn"},
    {"paren comments do not nest", "(*(*x*)*)", {"*   运算符", ")   运算符"}, "nnnnnnn"},
    {"line comment ends at the line feed", "//a{b\r\nc}", {"c   标识符", "}特殊字符"}, "nnnnnn"},
    {"three slashes", "///x\r\ny", {"y   标识符"}, "nnnnn"},
    {"every blank of a comment is navy", "{a   b}", {}, "nnnnnnn"},
    {"line breaks inside a brace comment", "{a\r\nb}", {}, "nnnnnn"},
    {"Chinese comment", "{注释} x", {"x   标识符"}, "nnnnnn"},
    // GBK bytes are looked at one by one: the second byte of "亄" is "{".
    {"second byte of a GBK character", "亄x}y", {"y   标识符"}, ".nnn"},
};

TEST(ScanPascal, Tokens) {
  // CR LF is appended because nothing still open at the end of the text is flushed without a final
  // line break.
  for (const Case& c : kLineCases) check(c, Gbk(c.source) + "\r\n");
}

TEST(ScanPascal, Numbers) {
  for (const Case& c : kNumberCases) check(c, Gbk(c.source) + "\r\n");
}

TEST(ScanPascal, StringConstants) {
  for (const Case& c : kStringCases) check(c, Gbk(c.source) + "\r\n");
}

TEST(ScanPascal, Comments) {
  for (const Case& c : kCommentCases) check(c, Gbk(c.source) + "\r\n");
}

// Every keyword, spelled out: each is reported with its label and bold over
// exactly its letters, wherever it stands; its near misses are identifiers.
TEST(ScanPascal, EveryKeywordIsBoldAndLabelled) {
  for (const std::string_view keyword : kKeywordsSpelledOut) {
    const std::string word(keyword);
    SCOPED_TRACE(word);
    // After a number and before a separator, so that bold must stop at both ends.
    const Outcome outcome = scan("1 " + word + ";\r\n");
    EXPECT_EQ(outcome.lines, (std::vector<std::string>{"1   常数", word + "   关键字", ";   分隔符", kDone}));
    // Two dots for "1 ", then one 'B' per letter. The ';' is unmarked, so the picture ends there.
    EXPECT_EQ(outcome.pictures.bold, ".." + std::string(word.size(), 'B'));
  }
}

TEST(ScanPascal, NearMissesOfKeywordsAreIdentifiers) {
  for (const std::string_view keyword : kKeywordsSpelledOut) {
    const std::string word(keyword);
    std::string capital = word;
    // The first letter is raised by its ASCII offset from 'a', so each spelled-out keyword is
    // expected to begin with a lower-case letter.
    capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
    std::vector<std::string> misses = {capital, word + "x", "x" + word, word + "1"};
    const std::string chopped = word.substr(0, word.size() - 1);
    // The keyword less its last letter is tried only when that is not itself a keyword.
    if (std::find(kKeywordsSpelledOut.begin(), kKeywordsSpelledOut.end(), chopped) == kKeywordsSpelledOut.end()) misses.push_back(chopped);
    for (const std::string& miss : misses) {
      SCOPED_TRACE(miss);
      const Outcome outcome = scan(miss + "\r\n");
      EXPECT_EQ(outcome.lines, (std::vector<std::string>{miss + "   标识符", kDone}));
      EXPECT_EQ(outcome.pictures.bold, "");
    }
  }
}

TEST(ScanPascal, LinesComeFromTheirTokens) {
  LineList lines;
  MarkResolver marks;
  ScanPascal("x:='ab' 12;'c\r\nbegin}\r\n", lines, marks);
  // Spans are {start, length}. 'ab' is reported as ab, yet its span {3, 4} covers both quotes. The
  // unclosed 'c spans 2 bytes, "begin" starts at 11 + 2 + 2 = 15, and the completion line has an
  // empty span.
  const std::vector<SourceSpan> want = {{0, 1}, {1, 2}, {3, 4}, {8, 2}, {10, 1}, {11, 2}, {15, 5}, {20, 1}, {}};
  ASSERT_EQ(lines.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines.span(i), want[i]);
  }
}

// Everything a scan reports: the lines with their spans, the mark-up and the
// lexical errors.
struct Report {
  std::vector<std::string> lines;
  std::vector<SourceSpan> spans;
  std::vector<MarkRun> colors, bold;
  std::vector<Finding> findings;
  // Defaulted equality, so one EXPECT_EQ compares all five lists and a mismatch in any one fails
  // the case.
  friend bool operator==(const Report&, const Report&) = default;
};

struct KeptFindings final : FindingSink {
  void addFinding(const Finding& finding) override { findings.push_back(finding); }
  std::vector<Finding> findings;
};

Report reportOf(TextPieces& pieces) {
  LineList lines;
  MarkResolver marks;
  KeptFindings findings;
  // Runs the scan through Analyse with all three sinks, the same path a piece-wise compile takes.
  Analyse(pieces, kPascalScan, {lines, marks, findings});
  Report report{lines.toVector(), {}, marks.colors(), marks.bold(), findings.findings};
  for (std::size_t i = 0; i < lines.size(); ++i) report.spans.push_back(lines.span(i));
  return report;
}

TEST(ScanPascal, PiecesGiveWhatTheWholeTextGives) {
  // Comments, strings and high bytes straddle line ends here, so a cut inside them tests the state
  // carried from one piece to the next.
  std::vector<std::string> texts = {
      "(* a\r\nb *) x (*)\r\n*) y\r\n", "{ a\r\n}\r\n{\r\n", "// x\r\ny\r\n", "'ab\r\n'c'\r\n(**)\r\n",
      "(*\r\n)*)\r\nz\r\n", "a ? '\r\n\xD6\xD0 {\r\n", "\x81\x30\x81\x30 ! (*\r\n", "'x\r\n\xD6\r\n\xD0\r\n"};
  for (const auto* table : {&kLineCases, &kNumberCases, &kStringCases, &kCommentCases})
    for (const Case& c : *table) texts.push_back(Gbk(c.source) + "\r\n" + Gbk(c.source) + "\r\n");
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    WholeText whole(text);
    const Report want = reportOf(whole);
    const std::vector<std::size_t> lineFeeds = LineEndsOf(text);
    PieceList everyLine(text, lineFeeds);
    EXPECT_EQ(reportOf(everyLine), want);
    for (const std::size_t lineFeed : lineFeeds) {
      PieceList two(text, {lineFeed});
      EXPECT_EQ(reportOf(two), want);
    }
  }
}

TEST(ScanPascal, TextsWithoutTokens) {
  // Empty text, blank lines and spaces give only the completion line and no colour.
  for (const std::string text : {"", "\r\n", "\r\n\r\n", "   \r\n"}) {
    SCOPED_TRACE("\"" + text + "\"");
    const Outcome outcome = scan(text);
    EXPECT_EQ(outcome.lines, std::vector<std::string>{kDone});
    EXPECT_EQ(outcome.pictures.colors, "");
  }
}

TEST(ScanPascal, WhatIsOpenAtTheEndGivesNoLine) {
  // Without a final line break nothing is flushed: not a word, not a number,
  // not a string, not a comment.
  for (const char* text : {"end", "12", "'abc", "{abc", "(*abc"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(scan(text).lines, std::vector<std::string>{kDone});
  }
  // No line is reported for an open string or comment, but its marks are still sent: four green
  // bytes for "'abc" and four navy for "{abc".
  EXPECT_EQ(scan("'abc").pictures.colors, "gggg");
  EXPECT_EQ(scan("{abc").pictures.colors, "nnnn");
}

// Records the marks as the scan gives them.
struct MarkLog final : MarkSink {
  // Keeps the marks in the order the scanner sends them, which a picture would hide.
  void mark(std::size_t start, std::size_t length, MarkKind kind) override { marks.push_back({start, length, kind}); }
  std::vector<MarkRun> marks;
};

TEST(ScanPascal, MarksComeInTextOrderOnePerTokenOrComment) {
  LineList lines;
  MarkLog log;
  ScanPascal("{abc}{d}12 begin 'x'//e\r\n", lines, log);
  // One run per token or comment, in text order. "12" starts at 8, "begin" at 11, and "'x'" at 17.
  // The line comment's run is 4 bytes for "//e" because it takes in the CR.
  const std::vector<MarkRun> want = {
      {0, 5, MarkKind::Navy}, {5, 3, MarkKind::Navy},  {8, 2, MarkKind::Green},
      {11, 5, MarkKind::Bold}, {17, 3, MarkKind::Green}, {20, 4, MarkKind::Navy},
  };
  EXPECT_EQ(log.marks, want);
}

TEST(ScanPascal, EveryByteValueIsAccepted) {
  std::string text;
  for (int round = 0; round < 3; ++round)
    for (int value = 255; value >= 0; --value) text.push_back(static_cast<char>(value));
  LineList lines;
  MarkResolver marks;
  ScanPascal(text, lines, marks);
  ASSERT_GT(lines.size(), 0u);
  // Raw lines are read here, so the completion line is compared in its GBK form.
  EXPECT_EQ(lines[lines.size() - 1], Gbk(kDone));
}

}  // namespace
