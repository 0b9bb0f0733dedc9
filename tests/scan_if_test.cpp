/*
 * Tests ScanIfConditions, which walks CR LF text and reports lines where an if is followed on that
 * line by an equals sign taken for an assignment. A reported line runs from the if to its CR, and
 * the report ends with a completion line. scan() runs the string overload, checks that closing
 * line and drops it. linesOf() runs the piece-wise overload with marks discarded and pairs each
 * line with its span. checkAll() requires every way of cutting a text into pieces to give what the
 * whole text gives.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blank.h"
#include "line_list.h"
#include "scan_if.h"
#include "support.h"

namespace {

TEST(IsBlank, SpaceAndNulOnly) {
  for (int value = 0; value < 256; ++value) {
    SCOPED_TRACE("byte " + std::to_string(value));
    // Of all 256 byte values, only space and NUL are blank. Tab, CR and LF are not.
    EXPECT_EQ(IsBlank(static_cast<char>(value)), value == ' ' || value == 0);
  }
}

const std::string kDone = Gbk("分析完毕！");

struct Case {
  const char* name;
  std::vector<std::string> source;  // lines, each followed by CR LF
  // Reported lines keep the CR or CR LF the scanner takes with them, so expectations spell out
  // those endings.
  std::vector<std::string> want;    // reported lines, as they stand
};

std::vector<std::string> scan(const std::string& text) {
  LineList lines;
  ScanIfConditions(text, lines);
  std::vector<std::string> got = lines.toVector();
  // The completion line must be there even for empty text. It is checked and removed, so cases
  // list only findings.
  EXPECT_FALSE(got.empty());
  if (!got.empty()) {
    EXPECT_EQ(got.back(), kDone);
    got.pop_back();
  }
  return got;
}

// The lines in GB18030, each followed by CR LF.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += Gbk(line) + "\r\n";
  return text;
}

// The lines and their spans, from a text in pieces.
std::vector<std::pair<std::string, SourceSpan>> linesOf(TextPieces& pieces) {
  LineList lines;
  NoMarks noMarks;
  // NoMarks discards any marks. Only lines and their spans are compared.
  ScanIfConditions(pieces, lines, noMarks);
  std::vector<std::pair<std::string, SourceSpan>> got;
  for (std::size_t i = 0; i < lines.size(); ++i) got.emplace_back(lines[i], lines.span(i));
  return got;
}

// Each case's text, whole and in pieces: every line a piece, or two pieces
// cut after each line in turn.
void checkAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The source is written twice, so state left open at a cut, such as a comment or a string,
    // reaches the second copy. Piece-wise results are compared with the whole text's, not with the
    // case's want.
    const std::string text = joined(c.source) + joined(c.source);
    EXPECT_EQ(scan(joined(c.source)), c.want);
    WholeText whole(text);
    const auto want = linesOf(whole);
    const std::vector<std::size_t> lineFeeds = LineEndsOf(text);
    // Cutting at each line feed gives one piece per line. The loop below then tries every single
    // cut on its own.
    PieceList everyLine(text, lineFeeds);
    EXPECT_EQ(linesOf(everyLine), want);
    for (const std::size_t lineFeed : lineFeeds) {
      PieceList two(text, {lineFeed});
      EXPECT_EQ(linesOf(two), want);
    }
  }
}

TEST(ScanIfConditions, LinesComeFromTheIfToItsCarriageReturn) {
  LineList lines;
  ScanIfConditions("x;\r\n} else if (a=b)\r\nif(c=d)\r\n", lines);
  ASSERT_EQ(lines.size(), 3u);
  // "x;\r\n" is 4 bytes and "} else " is 7, so the if starts at 11. "if (a=b)" is 8 bytes, and the
  // span leaves out the CR.
  EXPECT_EQ(lines.span(0), (SourceSpan{11, 8}));
  // The second line starts at 4 + 15 + 2 = 21, and "if(c=d)" is 7 bytes. The completion line after
  // it has no span.
  EXPECT_EQ(lines.span(1), (SourceSpan{21, 7}));
  EXPECT_FALSE(lines.span(2).somewhere());
}

TEST(ScanIfConditions, Conditions) {
  // A reported line keeps CR LF when its length from the if is even and CR alone when odd. For
  // example, "if (a=b)" is 8 bytes and takes CR LF, while "if(a=b)" is 7 and takes CR.
  checkAll({
      {"even length ends with CR LF", {"if (a=b)"}, {"if (a=b)\r\n"}},
      {"odd length ends with CR", {"if(a=b)"}, {"if(a=b)\r"}},
      {"bare if with equals", {"if="}, {"if=\r"}},
      {"bare if", {"if"}, {}},
      {"comparison", {"if (a == b)"}, {}},
      {"inequality", {"if (a != b)"}, {}},
      {"a comparison hides an assignment", {"if (a == b && c = d)"}, {}},
      {"less or equal is reported", {"if (a <= b)"}, {"if (a <= b)\r"}},
      {"assignment after the condition", {"if (a >= b) x = 1;"}, {"if (a >= b) x = 1;\r\n"}},
      {"statement on the same line", {"if (ok) x = 1;"}, {"if (ok) x = 1;\r\n"}},
      {"a comment on the line counts", {"if (a < b) // x = 1"}, {"if (a < b) // x = 1\r"}},
      {"text before the if is left out", {"} else if (x = 1) {"}, {"if (x = 1) {\r\n"}},
      {"upper case", {"IF (a = b)"}, {"IF (a = b)\r\n"}},
      {"mixed case, trailing space", {"iF (a = b) "}, {"iF (a = b) \r"}},
      {"inside a word", {"diff = a;"}, {"iff = a;\r\n"}},
      {"assignment before the if", {"x = 1; if (a) y();"}, {}},
      {"one report per line", {"if (a) if (b = c) d();"}, {"if (a) if (b = c) d();\r\n"}},
      {"while is not checked", {"while (a = b) x();"}, {}},
      {"a condition over two lines", {"if (a", "    = b)"}, {}},
      {"Chinese after the if", {"if (a = b) /* 中文 */"}, {Gbk("if (a = b) /* 中文 */") + "\r"}},
  });
}

TEST(ScanIfConditions, Skips) {
  // A '#' or '.' skips bytes up to the next space, across line ends, and neither CR, LF nor tab
  // stops it. The dot in "stdio.h" therefore swallows an if at the start of the next line, unless
  // space indentation ends the skip first. Single quotes mark nothing, so a double quote inside
  // them opens a string.
  checkAll({
      {"include skips to its first space", {"#include <stdio.h>", "if (a = b) y = 0;"}, {}},
      {"indented by spaces after an include", {"#include <stdio.h>", "    if (a = b) y = 0;"}, {"if (a = b) y = 0;\r"}},
      {"indented by a tab after an include", {"#include <stdio.h>", "\tif (a = b) y = 0;"}, {}},
      {"a dot skips to the next space", {"x = 3.14;", "if (a = b) y = 0;"}, {}},
      {"indented after a dot", {"x = 3.14;", "  if (a = b) y = 0;"}, {"if (a = b) y = 0;\r"}},
      {"member access", {"s.x=1;if (c = d) e();", "if (f = g) h();"}, {"if (f = g) h();\r"}},
      {"preprocessor if", {"#if A = B"}, {}},
      {"ifdef", {"#ifdef X", "if (a = b) y();"}, {"if (a = b) y();\r"}},
      {"block comment", {"/* if (a = b) */"}, {}},
      {"slash star slash does not close", {"/*/ if (a = b) */ if (c = d) e();"}, {"if (c = d) e();\r"}},
      {"empty block comment", {"/**/if (c = d) e();"}, {"if (c = d) e();\r"}},
      {"line comment", {"// if (a = b)", "if (c = d) e();"}, {"if (c = d) e();\r"}},
      {"string literal", {"s = \"if (a = b)\"; if (c = d) e();"}, {"if (c = d) e();\r"}},
      {"unclosed string ends the walk", {"if (a = b) x();", "s = \"abc", "if (c = d) e();"}, {"if (a = b) x();\r"}},
      {"unclosed comment ends the walk", {"if (a = b) x();", "/* abc", "if (c = d) e();"}, {"if (a = b) x();\r"}},
      {"line comment on the last line", {"if (a = b) x();", "// end"}, {"if (a = b) x();\r"}},
      {"word skip on the last line", {"if (a = b) x();", "y = s.t;"}, {"if (a = b) x();\r"}},
      {"quote in a character literal",
       {"c = '\"'; if (a = b) x();", "if (d = e) f();", "s = \"str\";"},
       {}},
  });
}

TEST(ScanIfConditions, EmptyTexts) {
  // A text with no if still yields the completion line, which scan() requires and removes.
  EXPECT_EQ(scan(""), std::vector<std::string>{});
  EXPECT_EQ(scan("\r\n"), std::vector<std::string>{});
  EXPECT_EQ(scan("\r\n\r\n"), std::vector<std::string>{});
}

TEST(ScanIfConditions, TextsNotEndedByALineBreak) {
  // The analysed text always ends with CR LF; any other text still ends the
  // walk at its end and takes no byte beyond it.
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> want;
  } cases[] = {
      {"no line break", "if (a=b)", {"if (a=b)"}},
      {"CR as the last byte", "if (a=b)\r", {"if (a=b)\r"}},
      {"line comment without a CR", "// if (a = b)", {}},
      {"word skip into the end", "#if (a = b)", {}},
      {"NUL ends a word skip", std::string("#x\0if (a=b)\r\n", 13), {"if (a=b)\r\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scan(c.text), c.want);
  }
}

TEST(ScanIfConditions, EveryByteValueIsAccepted) {
  std::string text;
  // All byte values, NUL, CR, LF and high bytes included, sit inside conditions. The walk must
  // finish and report something.
  for (int value = 0; value < 256; ++value) text += "if (" + std::string(1, static_cast<char>(value)) + "= b)\r\n";
  EXPECT_FALSE(scan(text).empty());
}

}  // namespace
