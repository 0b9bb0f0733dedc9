/*
 * Tests the C condition check, which reports an "=" used as an assignment in the condition of an
 * if, a while, a do ... while or the middle part of a for, and the tokenizer beneath it. One table
 * of C bodies is run through the check and through gcc -Wparentheses, so each expectation is tied
 * to what the compiler itself warns of, and each disagreement is explained in its row. The other
 * tests drive Analyse through small sinks, over whole text and over PieceList pieces, and compare
 * report lines, their spans and the offset of each "=" found. Every source goes through analysed,
 * so offsets count bytes of Gbk text with CR LF after every line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis.h"
#include "c_tokens.h"
#include "condition_check.h"
#include "line_list.h"
#include "source_places.h"
#include "support.h"

namespace {

// C source lines, joined as the analysed text: GB18030, CR LF after each.
std::string analysed(const std::vector<std::string>& lines) {
  // Every line gains two bytes of line end, so offsets in the tables below step by length + 2: in
  // {"x();", "while (p", ...}, "while" starts at offset 6.
  std::string text;
  for (const std::string& line : lines) text += Gbk(line) + "\r\n";
  return text;
}

// Splits at '\n' only, so a '\r' before it stays in the line. A last piece without '\n' is kept,
// text ending in '\n' gives no empty last line, and empty text gives no lines. Used on C sources
// and on gcc's error output alike.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
    lines.emplace_back(text.substr(start, end - start));
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// "line:column" of each place, lines counted from `firstLine`.
std::vector<std::string> placesOf(const std::vector<SourcePlace>& places, std::size_t firstLine = 1) {
  std::vector<std::string> out;
  for (const SourcePlace& place : places)
    out.push_back(std::to_string(place.line + 1 - firstLine) + ":" + std::to_string(place.column));
  return out;
}

// ---- Against the compiler.
//
// Each body stands in a function of its own, after a few declarations, as
// kWrapper shows; lines and columns count from the body's first line.
// `gcc` is what gcc -fsyntax-only -Wparentheses warns of (the lines it points
// at), `want` where the check finds an "=": the same, but where `differs`
// says why not.

constexpr const char* kPrelude =
    "int f(int); int g(int, int); int my_if(int); char *s; int *p; struct S { int x; } st, *sp;\n"
    "int t(int a, int b, int c, int d) {\n";
// Must equal the number of '\n' in kPrelude; both tests subtract it so that lines count from the
// body.
constexpr std::size_t kPreludeLines = 2;
// Closes the function the prelude opens, so gcc sees a complete translation unit.
constexpr const char* kEpilogue = "\n  return 0;\n}\n";

// One row of the shared table; `differs` stays empty where the check and gcc agree.
struct CompilerCase {
  const char* name;
  const char* body;
  // Counted from the body, one entry per warning, so two warnings on one line give {1, 1}.
  std::vector<int> gcc;           // the line of each warning of gcc
  std::vector<std::string> want;  // "line:column" of each "=" the check finds
  const char* differs = "";
};

// A function-local static, built on first use and shared by both tests, so the check and gcc read
// the same rows.
const std::vector<CompilerCase>& compilerCases() {
  static const std::vector<CompilerCase> cases = {
      {"an assignment as the condition", "  if (a = b) c++;", {1}, {"1:9"}},
      {"in parentheses of its own", "  if ((a = b)) c++;", {}, {}},
      {"comparisons", "  if (a == b) c++;\n  if (a != b) c++;\n  if (a <= b) c++;\n  if (a >= b) c++;", {}, {}},
      {"compound assignments", "  if (a += b) c++;\n  if (a <<= b) c++;\n  if (a >>= b) c++;\n  if (a |= b) c++;", {},
       {}},
      {"over lines, in parentheses", "  if (a &&\n      (b = c) &&\n      d)\n    c++;", {}, {}},
      {"over lines", "  if (p\n      = &a)\n    c++;", {1}, {"2:7"},
       "gcc points at the assignment's left operand, the check at its ="},
      {"while", "  while (a = f(b)) c++;", {1}, {"1:12"}},
      {"do ... while", "  do c++; while (a = b);", {1}, {"1:20"}},
      {"for: its middle part only",
       "  for (a = 0; a = b; a = c) c++;\n  for (;;) break;\n  for (a = 0; a < b; a += 1) c++;", {1}, {"1:17"}},
      {"for with a declaration", "  for (int i = 0; i = a; i++) c++;", {1}, {"1:21"}},
      {"?:",
       "  if (c ? a = b : d) c++;\n  if (c ? (a = b) : d) c++;\n  if ((a = b) ? c : d) c++;\n  if (a = b ? c : d) c++;",
       {1, 4}, {"1:13", "4:9"}},
      {"?: in parentheses, inside another", "  if (c ? (d ? a = b : c) : d) c++;", {1}, {"1:18"}},
      {"!", "  if (!(a = b)) c++;\n  if (!(c ? a = b : d)) c++;", {2}, {"2:15"}},
      {"&&: the assignment takes all", "  if (a = b && c) d++;", {1}, {"1:9"}},
      {"comma", "  if (a = b, c) c++;\n  if (c, a = b) c++;", {}, {}},
      {"calls", "  if (f(a = b)) c++;\n  if (g(a = b, c)) c++;\n  if (f(c ? a = b : d)) c++;", {}, {}},
      {"casts", "  if ((int)(a = b)) c++;\n  if ((long)(c ? a = b : d)) c++;", {2}, {"2:20"}},
      {"a narrowing cast", "  if ((char)(c ? a = b : d)) c++;", {}, {"1:20"},
       "gcc looks no further into a cast to a narrower type; the check knows no types"},
      {"sizeof", "  if (sizeof (a = b)) c++;", {}, {}},
      {"brackets and braces",
       "  if (p[a = b]) c++;\n  if (((struct S){ .x = a }).x) c++;\n  if (({ a = b; c; })) c++;", {}, {}},
      {"a condition inside a statement expression", "  if (({ int u; while (u = f(a)) a--; u; })) c++;", {1},
       {"1:26"}},
      {"left-hand sides", "  if (sp->x = a) c++;\n  if (st.x = a) c++;\n  if (*p = a) c++;\n  if (p[0] = a) c++;",
       {1, 2, 3, 4}, {"1:13", "2:12", "3:10", "4:12"}},
      {"an assignment compared",
       "  while ((c = f(0)) != -1) d++;\n  if ((a = b) == c) d++;\n  if (a == (b = c)) d++;", {}, {}},
      {"else if", "  if (a) c++;\n  else if (b = c) d++;", {2}, {"2:14"}},
      {"two on a line", "  if (a = b) c++; if (c = d) c++;", {1, 1}, {"1:9", "1:25"}},
      {"after the condition", "  if (!a) a = b;\n  if (a) b = c;", {}, {}},
      {"switch", "  switch (a = b) { default: c++; }", {}, {}},
      {"keywords inside words", "  my_if(a = b);\n  int whilex = a, iff = b, for_ = c;\n  if (whilex == iff) c = for_;",
       {}, {}},
      {"comments inside a condition",
       "  if (a /* a = b */\n      && (b = c) // = d\n     ) c++;\n  if (b // x\n      = c) d++;",
       {4}, {"5:7"}, "gcc points at the assignment's left operand, the check at its ="},
      {"strings and character constants",
       "  if (*s == '=') c++;\n  if (a == b) s = \"if (a = b)\";\n"
       "  if (*s == '\\'' && c == '\"') c++; if (a = b) c++;\n  if (*s == '\"') a = b;\n"
       "  s = \"\\\"\"; if (c = d) c++;",
       {3, 5}, {"3:42", "5:19"}},
      {"a character whose second byte is a backslash", "  s = \"乗\"; if (a = b) c++;\n  // 乗\n  if (c = d) c++;",
       {1, 3}, {"1:18", "3:9"}},
      {"a raw string", "  s = R\"x(if (a = b) )\" )x\"; if (a == b) c++;", {}, {}},
      {"a line comment ending in a backslash", "  // comment \\\n  if (a = b) c++;", {}, {}},
      {"directives and their continuations",
       "#define CHECK(x) \\\n  if ((x) = 0) return 1\n#if 1 /* if (a = b) */ \\\n  && 1\n  if (a) c++;\n#endif", {},
       {}},
      {"#if 0", "#if 0\n  if (a = b) c++;\n#ifdef X\n#endif\n  while (c = d) c++;\n#else\n  if (c = d) c++;\n#endif",
       {7}, {"7:9"}},
      {"an upper-case macro for if", "#define IF if\n  IF (a = b) c++;", {2}, {}, "the check expands no macros"},
      {"a macro that assigns", "#define SET(x) x = 1\n  if (SET(a)) c++;", {2}, {}, "the check expands no macros"},
      {"outside conditions", "  a = (a = b) ? c : d;\n  d = !(c ? a = b : d);", {2}, {},
       "gcc warns of a truth value anywhere; the check reads only conditions"},
  };
  return cases;
}

TEST(ConditionCheck, FindsWhatTheCompilerWarnsOf) {
  for (const CompilerCase& c : compilerCases()) {
    SCOPED_TRACE(c.name);
    const std::string source = std::string(kPrelude) + c.body + kEpilogue;
    // The source is split and joined again through analysed, so the check reads Gbk text with CR
    // LF while gcc, in the next test, reads the plain LF text. {.places = true} asks for
    // findingPlaces, which placesOf reads.
    const std::optional<Analysis> analysis = Analyse(analysed(splitLines(source)), kConditionScan, {.places = true});
    ASSERT_TRUE(analysis);
    EXPECT_EQ(placesOf(analysis->findingPlaces, kPreludeLines + 1), c.want);
    // Every finding of this scan must carry this one rule; a stray rule shows here even when the
    // places match.
    for (const Finding& finding : analysis->findings) EXPECT_EQ(finding.rule, Rule::AssignmentInCondition);
  }
}

// What gcc itself says of each case: the table's `gcc` column.
TEST(ConditionCheck, TheCompilerWarnsAsTheTableSays) {
  // One folder serves all rows; each row overwrites the same case.c.
  const TempDir folder;
  for (const CompilerCase& c : compilerCases()) {
    SCOPED_TRACE(c.name);
    const std::string file = folder.file("case.c");
    WriteFileBytes(file, std::string(kPrelude) + c.body + kEpilogue);
    // Needs gcc at this path. A zero status shows that every body compiles, since -Wparentheses
    // only warns.
    const RunResult gcc = RunProgram("/usr/bin/gcc", {"-fsyntax-only", "-Wparentheses", file});
    ASSERT_EQ(gcc.status, 0) << gcc.err;
    std::vector<int> warned;
    for (const std::string& line : splitLines(gcc.err)) {
      // Keeps only the warning lines that begin with the file's name, skipping notes, echoed
      // source and caret lines.
      if (line.find("[-Wparentheses]") == std::string::npos || line.rfind(file + ":", 0) != 0) continue;
      // stoi reads the digits right after "file:" and stops at the ':' before the column.
      const int number = std::stoi(line.substr(file.size() + 1));
      warned.push_back(number - static_cast<int>(kPreludeLines));
    }
    EXPECT_EQ(warned, c.gcc);
  }
}

// ---- Report lines.

struct Reported {
  // Every report line but the last, which reportOf checks is kAnalysisComplete.
  std::vector<std::string> lines;  // without "分析完毕！"
  std::vector<SourceSpan> spans;
  // Offset in the analysed text where each finding starts.
  std::vector<std::size_t> findings;
  // A defaulted comparison, so EXPECT_EQ can compare whole reports, such as pieces against whole
  // text, in one step.
  friend bool operator==(const Reported&, const Reported&) = default;
};

// Records only where each finding starts, which is all the report tests compare.
class KeptFindings final : public FindingSink {
 public:
  void addFinding(const Finding& finding) override { offsets.push_back(finding.at.start); }
  std::vector<std::size_t> offsets;
};

// Runs the scan into a LineList, no mark-up and KeptFindings, then splits off the closing line.
// The same function serves WholeText and PieceList, so the piece tests compare like with like.
Reported reportOf(TextPieces& pieces) {
  LineList lines;
  NoMarks noMarks;
  KeptFindings findings;
  Analyse(pieces, kConditionScan, {lines, noMarks, findings});
  Reported reported;
  EXPECT_EQ(lines[lines.size() - 1], kAnalysisComplete);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    reported.lines.emplace_back(lines[i]);
    // Where line i's text lies in the source, compared in the tables as {start, length}.
    reported.spans.push_back(lines.span(i));
  }
  reported.findings = findings.offsets;
  return reported;
}

Reported reportOf(std::string_view text) {
  // The whole text as a single piece.
  WholeText whole(text);
  return reportOf(whole);
}

TEST(ConditionCheck, ReportsTheKeywordsLineAsTheIfLineCheckDoes) {
  // Each span runs from the keyword to the end of its source line, without the line end. In "if
  // (a) x(); else if (c = d) y();" the first condition holds no "=", so the line starts at the
  // second if, offset 17, length 15, and its "=" lies at 17 + 6 = 23.
  const struct {
    const char* name;
    std::vector<std::string> source;
    Reported want;
  } cases[] = {
      {"an even length ends with CR LF", {"if (a=b)"}, {{"if (a=b)\r\n"}, {{0, 8}}, {5}}},
      {"an odd length ends with CR", {"if(a=b)"}, {{"if(a=b)\r"}, {{0, 7}}, {4}}},
      {"from the keyword", {"} else if (x = 1) {"}, {{"if (x = 1) {\r\n"}, {{7, 12}}, {13}}},
      {"the keyword's line, for a condition over lines",
       {"x();", "while (p", "       = q)"},
       {{"while (p\r\n"}, {{6, 8}}, {23}}},
      {"do ... while: the while", {"do x(); while (a = b);"}, {{"while (a = b);\r\n"}, {{8, 14}}, {17}}},
      {"one line for two conditions on it",
       {"if (a = b) x(); else if (c = d) y();"},
       {{"if (a = b) x(); else if (c = d) y();\r\n"}, {{0, 36}}, {6, 27}}},
      {"the first keyword whose condition counts",
       {"if (a) x(); else if (c = d) y();"},
       {{"if (c = d) y();\r"}, {{17, 15}}, {23}}},
      {"a condition inside another's statement expression",
       {"if (a = ({ while (b = c) d(); e; })) f();"},
       {{"if (a = ({ while (b = c) d(); e; })) f();\r"}, {{0, 41}}, {6, 20}}},
      {"Chinese text on the line", {"if (a = b) /* 中文 */"},
       {{Gbk("if (a = b) /* 中文 */") + "\r"}, {{0, 21}}, {6}}},
      {"no finding, no line", {"if (a == b) x = 1;", "while ((c = d)) e();"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reportOf(analysed(c.source)), c.want);
  }
}

// Broken code: a condition that never closes ends where the statement or the
// braces show it has, and counts what it held.
TEST(ConditionCheck, RecoversFromBrokenCode) {
  // In "a keyword ends it", "if (a = b" plus CR LF is 11 bytes and the "=" of "while (c = d)" is
  // byte 9 of its line, so it lies at offset 20. The unclosed first condition is still reported at
  // 6.
  const struct {
    const char* name;
    std::vector<std::string> source;
    std::vector<std::size_t> want;  // offsets of the "=" found
  } cases[] = {
      {"the text ends inside a condition", {"if (a = b"}, {6}},
      {"a brace ends it", {"if (a = b {", "  c = d;", "}"}, {6}},
      {"a closing brace ends it", {"{ if (a = b } x = y; }"}, {8}},
      {"a semicolon ends it", {"if (a = b;", "c = d;"}, {6}},
      {"a keyword ends it", {"if (a = b", "while (c = d) e();"}, {6, 20}},
      {"an extra parenthesis", {"if (a)) b = c;"}, {}},
      {"a parenthesis never closed is still a pair", {"if ((a = b", "  ;"}, {}},
      {"an assignment after &&", {"if (a && b = c)"}, {11}},
      {"a bracket closed by a parenthesis", {"if (a[i) = b)"}, {}},
      {"a stray closing bracket", {"if (a] = b)"}, {7}},
      {"a for never closed", {"for (i = 0; i = n"}, {14}},
      {"an operator with no operand", {"if (= b)", "if (a = )", "if (a ? = b)"}, {4, 16, 29}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reportOf(analysed(c.source)).findings, c.want);
  }
}

// A condition that holds more than the scan keeps track of at once (no
// real code comes near) is given up; the scan goes on after it.
TEST(ConditionCheck, GivesUpConditionsTooDeep) {
  // 5000 nested parentheses are more than the scan holds, while the 1000 of the third case are
  // within its bounds.
  const std::string deep = std::string(5000, '(') + "a = b" + std::string(5000, ')');
  // Built in a lambda called at once, so the const string is made in place.
  const std::string chain = [] {
    std::string text = "x";
    for (int i = 0; i < 5000; ++i) text += " = c ? d : e";
    return text;
  }();
  // In "deep parentheses" the "=" after f (offset 10015) is given up with its condition. The 10032
  // found belongs to the next line: the first line is 10024 bytes, CR LF makes 10026, plus 6. For
  // the chain, 7 + 1 + 12 × 5000 + 6 + 2 = 60016, plus 6 gives 60022. In "never closed" the next
  // if ends the open condition: 5004 + 2 + 6 = 5012.
  const struct {
    const char* name;
    std::vector<std::string> source;
    std::vector<std::size_t> want;
  } cases[] = {
      {"deep parentheses", {"if (" + deep + " || f = g) x();", "if (c = d) y();"}, {10032}},
      {"a long chain of assignments", {"while (" + chain + ") x();", "if (c = d) y();"}, {60022}},
      {"deep but within bounds",
       {"if (" + std::string(1000, '(') + "c ? a = b : d" + std::string(1000, ')') + ") x();"},
       {1010}},
      {"never closed", {"if (" + deep.substr(0, 5000), "if (c = d) y();", "}", "if (e = f) z();"}, {5012, 5032}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reportOf(analysed(c.source)).findings, c.want);
  }
}

// The same reports whole and in pieces: every line a piece, or two pieces cut
// after each line in turn.
TEST(ConditionCheck, TheSameInPieces) {
  // Holds state that runs past a line end: a directive continuation, a condition and a ?: over
  // lines, a block comment, a raw string and a for over lines. Each cut therefore lands inside
  // some such state.
  const std::string text = analysed({
      "#define X \\",
      "  if (a = b)",
      "if (a &&",
      "    (b = c) ? d = e",
      "  : f) g();",
      "/* if (a = b)",
      "*/ while (",
      "  x = R\"(",
      ")\" ) y();",
      "for (;",
      "  a = b;",
      "  ) z();",
      "if (({ while (s = t) u(); 1; }) && c = d) e();",
  });
  const Reported whole = reportOf(text);
  // Four report lines are expected, so whole text and pieces cannot agree merely on an empty
  // report.
  EXPECT_EQ(whole.lines.size(), 4u);
  // The offsets of the line ends serve as the cut points of the pieces.
  const std::vector<std::size_t> lineFeeds = LineEndsOf(text);
  PieceList everyLine(text, lineFeeds);
  EXPECT_EQ(reportOf(everyLine), whole);
  // Then a single cut at a time, at each line end in turn, so state carried across exactly one
  // boundary is tried at every place.
  for (const std::size_t lineFeed : lineFeeds) {
    SCOPED_TRACE(lineFeed);
    PieceList two(text, {lineFeed});
    EXPECT_EQ(reportOf(two), whole);
  }
}

// Printers find the places of lines and findings, and the text of a
// finding's line, from the pieces: a condition over pieces holds what they
// will ask for after its piece has gone.
TEST(ConditionCheck, HoldsThePlacesOfAConditionOverPieces) {
  // A sink for both lines and findings. It asks the PlaceFinder for places and line text at the
  // moment it is called, by which time the piece that held them may be gone.
  class Placing final : public LineSink, public FindingSink {
   public:
    explicit Placing(PlaceFinder& places) : places_(places) {}
    void addLine(std::string_view, SourceSpan from) override {
      // The expected list has no entry for the closing line, so that line's span is not somewhere
      // and it is skipped.
      if (from.somewhere()) said.push_back("line " + placeOf(from.start));
    }
    void addFinding(const Finding& finding) override {
      said.push_back("= " + placeOf(finding.at.start) + " in \"" + std::string(places_.lineOf(finding.at.start)) +
                     "\"");
    }
    std::vector<std::string> said;

   private:
    std::string placeOf(std::size_t offset) {
      const SourcePlace place = places_.placeOf(offset);
      return std::to_string(place.line) + ":" + std::to_string(place.column);
    }
    // Held by reference: the PlaceFinder must outlive the Placing.
    PlaceFinder& places_;
  };
  const std::string text =
      analysed({"x();", "  while (中 &&", "", "    (p = q) ||", "    r", "   = s ||", "    t) u();"});
  PieceList pieces(text, LineEndsOf(text));
  PlaceFinder places;
  Placing placing(places);
  NoMarks noMarks;
  // placing serves as both line sink and finding sink; &places lets Analyse feed the PlaceFinder
  // as the pieces go by.
  Analyse(pieces, kConditionScan, {placing, noMarks, placing}, &places);
  EXPECT_EQ(placing.said, (std::vector<std::string>{"line 2:3", "= 6:4 in \"   = s ||\""}));
}

// ---- The tokens.

// The tokens of the lines, each as its text, with spaces between.
std::string tokensOf(const std::vector<std::string>& lines) {
  // Reads the whole analysed text as one piece from offset 0 and joins each token's text with one
  // space. Whatever the tokenizer skips, such as comments, directives and #if 0 blocks, simply
  // vanishes from the result.
  const std::string text = analysed(lines);
  CTokenizer tokens;
  tokens.read(text, 0);
  std::string out;
  for (CTokenSpan token; tokens.next(token);) out += (out.empty() ? "" : " ") + text.substr(token.at, token.length);
  return out;
}

// "0xe+1" stays one token because, as a C preprocessing number, an e followed by a sign continues
// it. "Lx" is no prefix, so it splits from its string.
TEST(CTokenizer, Tokens) {
  const struct {
    const char* name;
    std::vector<std::string> source;
    std::string want;
  } cases[] = {
      {"operators, longest first", {"a==b!=c<=d>=e<<=f>>=g&&h||i->j++<=>k...l::m"},
       "a == b != c <= d >= e <<= f >>= g && h || i -> j ++ <=> k ... l :: m"},
      {"numbers", {"1e+5 0x1p-3 .5 a.b 0xe+1"}, "1e+5 0x1p-3 .5 a . b 0xe+1"},
      {"constants with escapes", {R"(x = "a\"b" + '\'' + '"' + "\\";)"}, R"(x = "a\"b" + '\'' + '"' + "\\" ;)"},
      {"prefixes", {"u8\"x\" L'y' U\"z\" Lx\"w\""}, "u8\"x\" L'y' U\"z\" Lx \"w\""},
      {"a constant not closed ends with its line", {"\"abc", "x"}, "\"abc x"},
      {"a backslash at a constant's end goes on", {"\"a\\  ", "b\" c"}, "\"a\\   c"},
      {"and ends on an empty line", {"\"a\\", "", "b"}, "\"a\\ b"},
      {"a raw string", {"R\"x(a)\"b)x\" y"}, "R\"x(a)\"b)x\" y"},
      {"a raw string over lines", {"R\"(a", "b = c)\" d"}, "R\"(a d"},
      {"not a raw string", {"XR\"(a)\" R\"a b(\""}, "XR \"(a)\" R \"a b(\""},
      {"comments", {"a /* b */ c // d", "/*/ e */ f /* g", "h */ i"}, "a c f i"},
      {"a line comment goes on after a backslash", {"// a \\", "b", "c"}, "c"},
      {"as far as an empty line", {"// a \\", "", "c"}, "c"},
      {"a directive and its continuations", {"#define A \\", "  b", "  # if x", "c"}, "c"},
      {"a comment goes on a directive", {"#define A /* x", "y */ b", "c"}, "c"},
      {"# after code is no directive", {"x /* a", "b */ #define y"}, "x # define y"},
      {"#if 0 and what it holds", {"#if 0", "a", "#if 1", "b", "#endif", "c", "#elif X", "d", "#endif", "e"}, "d e"},
      {"#if 0 with more is read", {"#if 0 || X", "a", "#endif"}, "a"},
      {"a character's second byte", {"s = \"乗\"; // 乗", "t"}, Gbk("s = \"乗\" ;") + " t"},
      {"a word of Chinese", {"中if(x)"}, Gbk("中if") + " ( x )"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tokensOf(c.source), c.want);
  }
}

}  // namespace
