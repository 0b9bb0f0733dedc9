#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysed_text.h"
#include "encoding.h"
#include "line_list.h"
#include "marks.h"
#include "scan_if.h"
#include "scan_pascal.h"
#include "source_places.h"
#include "support.h"

namespace {

struct Place {
  std::string line;        // a report line, UTF-8
  std::size_t lineNumber;  // where its span begins
  std::size_t column;
  std::string sourceLine;  // the source line that holds it, UTF-8
};

struct Case {
  const char* name;
  bool pascal;
  std::string source;  // the file's bytes
  std::vector<Place> places;
};

// The places of the report lines of a source, as the console tools find
// them: the analysed text in one piece, offsets asked in the scan's order.
void check(const Case& c) {
  SCOPED_TRACE(c.name);
  const std::string text = AnalysedTextOfSource(c.source).value();
  LineList lines;
  MarkResolver marks;
  if (c.pascal)
    ScanPascal(text, lines, marks);
  else
    ScanIfConditions(text, lines);
  PlaceFinder finder;
  finder.addPiece(text);
  std::vector<Place> got;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const SourceSpan span = lines.span(i);
    ASSERT_TRUE(span.somewhere());
    const SourcePlace place = finder.placeOf(span.start);
    got.push_back({Gb18030ToUtf8(lines[i]), place.line, place.column, Gb18030ToUtf8(finder.lineOf(span.start))});
  }
  EXPECT_FALSE(lines.span(lines.size() - 1).somewhere());  // "分析完毕！"
  for (const Place& want : c.places) {
    SCOPED_TRACE(want.line);
    bool found = false;
    for (const Place& place : got) {
      if (place.line != want.line) continue;
      found = true;
      EXPECT_EQ(place.lineNumber, want.lineNumber);
      EXPECT_EQ(place.column, want.column);
      EXPECT_EQ(place.sourceLine, want.sourceLine);
      break;
    }
    EXPECT_TRUE(found);
  }
}

TEST(PlaceFinder, LinesAndColumnsOfReportLines) {
  const Case cases[] = {
      {"Chinese characters count one column each", true, Gbk("{注释} x := 中文;"),
       {{"x   标识符", 1, 6, "{注释} x := 中文;"}, {":=   赋值运算符", 1, 8, "{注释} x := 中文;"}}},
      {"the same source in UTF-8", true, "{注释} x := 1;", {{"x   标识符", 1, 6, "{注释} x := 1;"}}},
      {"a tab is one column", true, "\t\tx\t:= 1", {{"x   标识符", 1, 3, "\t\tx\t:= 1"}, {"1   常数", 1, 8, "\t\tx\t:= 1"}}},
      {"CR LF, LF and a lone CR each end a line", true, "a\r\nb\nc\rd",
       {{"a   标识符", 1, 1, "a"}, {"b   标识符", 2, 1, "b"}, {"c   标识符", 3, 1, "c"}, {"d   标识符", 4, 1, "d"}}},
      // The second bytes of 丄 (81 41) and 亄 (81 7B) are "A" and "{": a word
      // and a comment begin inside a character, which gives its column.
      {"GBK trail bytes", true, Gbk("x丄b 亄c}y"), {{"x   标识符", 1, 1, "x丄b 亄c}y"}, {"Ab   标识符", 1, 2, "x丄b 亄c}y"}, {"y   标识符", 1, 8, "x丄b 亄c}y"}}},
      {"a comment over several lines", true, "(* one\ntwo\n*) x\n", {{"x   标识符", 3, 4, "*) x"}}},
      {"an unterminated string", true, "  'abc\nx",
       {{"'abc\r   错误引用的常量字符串", 1, 3, "  'abc"}, {"x   标识符", 2, 1, "x"}}},
      {"a character outside the first plane", true, "'😀' y", {{"😀   常量字符串", 1, 1, "'😀' y"}, {"y   标识符", 1, 5, "'😀' y"}}},
      {"undecodable bytes are one column each", true, std::string("\x80\xFF z"), {{"z   标识符", 1, 4, "\uFFFD\uFFFD z"}}},
      {"an if line after other text", false, Gbk("int x;\n  } else if (x = 1) { /* 中 */\n"),
       {{"if (x = 1) { /* 中 */\r", 2, 10, "  } else if (x = 1) { /* 中 */"}}},
      {"if lines in a tree of lines", false, "if (a = b)\r\n\r\n\tif (c = d) e();\r\n",
       {{"if (a = b)\r\n", 1, 1, "if (a = b)"}, {"if (c = d) e();\r", 3, 2, "\tif (c = d) e();"}}},
  };
  for (const Case& c : cases) check(c);
}

TEST(PlaceFinder, PiecesCountAsOneText) {
  PlaceFinder finder;
  finder.addPiece("ab\r\ncd\r\n");
  EXPECT_EQ(finder.placeOf(1), (SourcePlace{1, 2}));
  const std::string second = Gbk("中x\r\n");  // offsets 8 to 12
  finder.addPiece(second);
  EXPECT_EQ(finder.placeOf(8), (SourcePlace{3, 1}));
  EXPECT_EQ(finder.placeOf(9), (SourcePlace{3, 1}));  // the second byte of 中
  EXPECT_EQ(finder.placeOf(10), (SourcePlace{3, 2}));
  EXPECT_EQ(finder.lineOf(10), "\xD6\xD0x");
  finder.addPiece("\r\n\r\nz");  // offsets 13 to 17
  EXPECT_EQ(finder.placeOf(17), (SourcePlace{6, 1}));
  EXPECT_EQ(finder.lineOf(17), "z");
}

}  // namespace

namespace {

TEST(PlaceFinder, HeldPlacesOutliveTheirPiecesAndOthersNeverHang) {
  PlaceFinder finder;
  finder.addPiece("{ one\r\ntwo\r\n");  // offsets 0 to 11
  finder.hold(0);
  finder.addPiece("three\r\n");  // offsets 12 to 18
  EXPECT_EQ(finder.placeOf(0), (SourcePlace{1, 1}));  // held
  EXPECT_EQ(finder.lineOf(0), "{ one");
  EXPECT_EQ(finder.textOf({0, 1}), "{");
  // Passed and not held: the place counted last, no line, and no hang.
  EXPECT_EQ(finder.placeOf(7), (SourcePlace{3, 1}));
  EXPECT_EQ(finder.lineOf(7), "");
  EXPECT_EQ(finder.textOf({7, 3}), "");
  EXPECT_EQ(finder.placeOf(14), (SourcePlace{3, 3}));
}

TEST(PlaceFinder, AnEndedPieceIsNeverReadAgain) {
  // A scan reports what is still open at the end of the text after its last
  // piece has gone: the finder answers from the line it held, and reads
  // nothing of the piece (whose bytes are overwritten here).
  PlaceFinder finder;
  std::string piece = "x\r\n(* open\r\ny\r\n";  // offsets 0 to 14
  finder.addPiece(piece);
  finder.hold(3);
  finder.endPiece();
  piece.assign(piece.size(), '#');
  EXPECT_EQ(finder.lineOf(3), "(* open");
  EXPECT_EQ(finder.lineAt(3).line, "(* open");
  EXPECT_EQ(finder.textOf({3, 2}), "(*");
  EXPECT_EQ(finder.placeOf(3), (SourcePlace{2, 1}));
  // Not held: no line, and the place counted last.
  EXPECT_EQ(finder.lineOf(12), "");
  EXPECT_EQ(finder.textOf({12, 1}), "");
  EXPECT_EQ(finder.placeOf(15), (SourcePlace{4, 1}));
  finder.addPiece("z\r\n");  // offsets 15 to 17
  EXPECT_EQ(finder.placeOf(16), (SourcePlace{4, 2}));
  EXPECT_EQ(finder.lineOf(16), "z");
}

TEST(PlaceFinder, ManyPlacesOnOneLongLineCostNoMoreThanOne) {
  // A megabyte-long line with a place asked every few bytes: each asks for
  // its line, which is looked for once.
  std::string piece;
  for (int i = 0; i < 100000; ++i) piece += "a = b; ";
  piece += "\r\n";
  PlaceFinder finder;
  finder.addPiece(piece);
  std::size_t columns = 0;
  for (std::size_t offset = 0; offset + 2 < piece.size(); offset += 7) {
    columns += finder.placeOf(offset).column;
    EXPECT_EQ(finder.lineOf(offset).size(), piece.size() - 2);
  }
  EXPECT_EQ(columns, std::size_t{7} * (100000 - 1) * 100000 / 2 + 100000);
}

}  // namespace
