#include "html_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "analysed_text.h"
#include "encoding.h"
#include "files.h"
#include "line_list.h"
#include "marks.h"
#include "scan_if.h"
#include "scan_pascal.h"
#include "support.h"

namespace {

// Keeps what is written, and the size of the largest piece.
class PageOutput final : public ByteOutput {
 public:
  // Every piece WriteHtmlPage hands over is counted and measured. IsWrittenInPieces uses pieces
  // and largestPiece to check that the page is streamed rather than built whole.
  void write(std::string_view bytes) override {
    page.append(bytes);
    largestPiece = std::max(largestPiece, bytes.size());
    ++pieces;
  }
  std::string page;
  std::size_t largestPiece = 0;
  std::size_t pieces = 0;
};

// Picks kPascalScan or kIfScan in PageOfSource.
enum class Scan { Pascal, C };

// The page of a source file's bytes, scanned as the console tools scan it.
std::string PageOfSource(std::string_view source, Scan scan, bool highlightFindings = false,
                         std::string_view title = "a.pas") {
  // value() throws std::bad_optional_access when the bytes are not detected as text, so a source
  // that is not text fails the test at once.
  const std::string text = AnalysedTextOfSource(source).value();
  // Places are asked for. The report entries the tests expect carry a line:column such as 2:6.
  const Analysis analysis = *Analyse(text, scan == Scan::Pascal ? kPascalScan : kIfScan, {.places = true});
  PageOutput out;
  WriteHtmlPage({.title = title, .analysedText = text, .analysis = analysis, .highlightFindings = highlightFindings},
                out);
  return out.page;
}

// A line list that ends as a scan's does.
LineList Finished(LineList lines) {
  // Scans end with this line and an empty span. It shows last in the report as the bare item
  // 分析完毕！.
  lines.addLine(kAnalysisComplete, {});
  return lines;
}

// An analysis made by hand, with the places of its lines, and a finding for
// each line that comes from somewhere in the text.
Analysis AnalysisOf(std::string_view text, const MarkResolver& marks, const LineList& lines) {
  // The marks and lines are copied in as given. Findings and line places are built below, one
  // place per line.
  Analysis analysis;
  analysis.marks = marks;
  analysis.lines = lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const SourceSpan span = lines.span(i);
    SourcePlace place;
    // A line whose span is nowhere, or starts past the text, keeps a default place and gets no
    // finding. For example, "beyond" at byte 100 of an 8-byte text becomes a bare report item.
    if (span.somewhere() && span.start < text.size()) {
      // A fresh finder over the whole text is built for each line, so placeOf always counts from
      // the first byte.
      PlaceFinder finder;
      finder.addPiece(text);
      place = finder.placeOf(span.start);
      // Every placed line becomes a finding, so highlightFindings has something to mark in
      // hand-made pages.
      analysis.findings.push_back({span, Rule::IfLineAssignment});
    }
    // One place is pushed for every line, placed or not, so linePlaces[i] stays paired with
    // lines.span(i).
    analysis.linePlaces.push_back(place);
  }
  return analysis;
}

// The hand-made counterpart of PageOfSource: the text is taken as analysed text bytes, not decoded
// from a source.
std::string PageOf(std::string_view text, const MarkResolver& marks, const LineList& lines,
                   bool highlightFindings = false, std::string_view title = "a.pas") {
  PageOutput out;
  const Analysis analysis = AnalysisOf(text, marks, lines);
  WriteHtmlPage({.title = title, .analysedText = text, .analysis = analysis, .highlightFindings = highlightFindings},
                out);
  return out.page;
}

// Returns what follows the first open, up to the next close. A missing open returns a marker
// naming it, so a failed comparison shows what was absent. A missing close leaves end at npos, and
// substr then takes the rest of the page.
std::string Between(const std::string& page, std::string_view open, std::string_view close) {
  const std::size_t begin = page.find(open);
  if (begin == std::string::npos) return "(no " + std::string(open) + ")";
  const std::size_t end = page.find(close, begin + open.size());
  return page.substr(begin + open.size(), end - begin - open.size());
}

// What each source line holds: the markup between <span class="l" id="Ln">
// and the "\n</span>" that ends it.
std::vector<std::string> SourceLines(const std::string& page) {
  // Only the source view is searched, so anchors in the report cannot be mistaken for lines.
  const std::string view = Between(page, "<pre class=\"src\">", "</pre>");
  std::vector<std::string> lines;
  for (std::size_t at = 0;;) {
    // The lines must be numbered L1, L2 and so on in order. The first place that is not the next
    // expected anchor stops the walk, so a skipped or misnumbered id shortens the list and the
    // comparison fails.
    const std::string open = "<span class=\"l\" id=\"L" + std::to_string(lines.size() + 1) + "\">";
    if (view.compare(at, open.size(), open) != 0) break;
    const std::size_t end = view.find("\n</span>", at);
    lines.push_back(view.substr(at + open.size(), end - at - open.size()));
    // 8 is the length of "\n</span>", which closes each line.
    at = end + 8;
  }
  return lines;
}

// The report's items, between its list tags.
std::string Report(const std::string& page) { return Between(page, "<ol class=\"report\">", "</ol>"); }

std::string Lowered(std::string text) {
  // The cast to unsigned char keeps tolower defined for the high bytes of UTF-8 text. Lowering
  // lets a search for "<script" also catch forms like "<SCRIPT".
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return text;
}

// Markup characters from the source, the report and the title all come out escaped, in both the
// Pascal and the C page.
TEST(HtmlPage, EscapesEverythingFromTheSourceTheReportAndTheTitle) {
  const std::string page =
      PageOfSource("{ <script>alert(1)</script> \"&' }\ns := '<b>\"&';\n", Scan::Pascal, false, "<script>&\"'.pas");
  EXPECT_EQ(Lowered(page).find("<script"), std::string::npos);
  EXPECT_NE(page.find("<title>&lt;script&gt;&amp;&quot;&#39;.pas</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1>&lt;script&gt;&amp;&quot;&#39;.pas</h1>"), std::string::npos);
  EXPECT_EQ(SourceLines(page),
            (std::vector<std::string>{
                "<span class=\"n\">{ &lt;script&gt;alert(1)&lt;/script&gt; &quot;&amp;&#39; }</span>",
                "<span id=\"t1\">s</span> <span id=\"t2\">:=</span> "
                "<span class=\"g\" id=\"t3\">&#39;&lt;b&gt;&quot;&amp;&#39;</span><span id=\"t4\">;</span>",
            }));
  // 2:6 is the opening quote of the string: s is column 1, := columns 3-4 and the quote column 6.
  EXPECT_NE(
      Report(page).find("<li><a href=\"#t3\"><span class=\"at\">2:6</span>&lt;b&gt;&quot;&amp;   常量字符串</a></li>"),
      std::string::npos);

  // A closing </pre> inside the source must not end the source view early.
  const std::string c = PageOfSource("if (s = \"</pre><script>\") x();\n", Scan::C, true);
  EXPECT_EQ(Lowered(c).find("<script"), std::string::npos);
  EXPECT_EQ(SourceLines(c),
            (std::vector<std::string>{
                "<span class=\"f\" id=\"t1\">if (s = &quot;&lt;/pre&gt;&lt;script&gt;&quot;) x();</span>"}));
  EXPECT_NE(Report(c).find("<span class=\"at\">1:1</span>if (s = &quot;&lt;/pre&gt;&lt;script&gt;&quot;) x();</a>"),
            std::string::npos);
}

TEST(HtmlPage, IsAStandaloneDocumentThatLoadsAndRunsNothing) {
  const std::string page = PageOfSource("program p; { 注释 } begin x := 'a'; end.\n", Scan::Pascal);
  // rfind with position 0 only matches at the start, so this checks the page's first bytes.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n", 0), 0u);
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
                      "'unsafe-inline'\">"),
            std::string::npos);
  EXPECT_NE(page.find("<title>a.pas</title>"), std::string::npos);
  // "</body>\n</html>\n" is 16 bytes: the page must end exactly with these closing tags.
  EXPECT_EQ(page.substr(page.size() - 16), "</body>\n</html>\n");
  const std::string lowered = Lowered(page);
  for (const char* banned : {"<script", " src=", "url(", "@import", "<link", "<img", "javascript:", " onclick"}) {
    SCOPED_TRACE(banned);
    EXPECT_EQ(lowered.find(banned), std::string::npos);
  }
  std::size_t links = 0;
  // Each href must start with '#', so every link stays inside the page.
  for (std::size_t at = page.find("href=\""); at != std::string::npos; at = page.find("href=\"", at + 1), ++links)
    EXPECT_EQ(page[at + 6], '#') << page.substr(at, 40);
  EXPECT_EQ(links, 9u);  // every token of the report
  // The first and last <style> are at the same place, so the page has exactly one style element.
  EXPECT_EQ(page.find("<style>"), page.rfind("<style>"));
}

// Marks count bytes of the analysed text. A mark on any byte of a character colours the whole
// character.
TEST(HtmlPage, MarksCoverEveryCharacterThatHoldsOneOfTheirBytes) {
  struct Mark {
    std::size_t start, length;
    MarkKind kind;
  };
  const struct {
    const char* name;
    std::string text;  // UTF-8, the page's text as well
    std::vector<Mark> marks;
    std::vector<std::string> want;
  } cases[] = {
      {"a Chinese comment", "{注释}x\r\n", {{0, 6, MarkKind::Navy}}, {"<span class=\"n\">{注释}</span>x"}},
      // 中 is bytes 0-1 and 文 bytes 2-3.
      {"a run that ends in a lead byte", "中文b\r\n", {{0, 3, MarkKind::Navy}}, {"<span class=\"n\">中文</span>b"}},
      {"a run that begins at a trail byte", "a中b\r\n", {{2, 2, MarkKind::Green}}, {"a<span class=\"g\">中b</span>"}},
      {"two colours on one character: the later one",
       "中文\r\n",
       {{0, 3, MarkKind::Navy}, {3, 1, MarkKind::Green}},
       {"<span class=\"n\">中</span><span class=\"g\">文</span>"}},
      {"the later one also when it is longer",
       "中文\r\n",
       {{0, 1, MarkKind::Green}, {1, 3, MarkKind::Navy}},
       {"<span class=\"n\">中文</span>"}},
      {"bold on a trail byte", "x中y\r\n", {{2, 1, MarkKind::Bold}}, {"x<span class=\"b\">中</span>y"}},
      {"bold and a colour overlap",
       "abcd\r\n",
       {{0, 2, MarkKind::Navy}, {1, 2, MarkKind::Bold}},
       {"<span class=\"n\">a</span><span class=\"n b\">b</span><span class=\"b\">c</span>d"}},
      // 😀 takes four bytes, 1-4.
      {"the third byte of a four-byte character",
       "a😀b\r\n",
       {{3, 1, MarkKind::Green}},
       {"a<span class=\"g\">😀</span>b"}},
      {"a run over a line break is cut at it",
       "ab\r\ncd\r\n",
       {{1, 4, MarkKind::Navy}},
       {"a<span class=\"n\">b</span>", "<span class=\"n\">c</span>d"}},
      {"a run on a line break alone marks nothing", "ab\r\ncd\r\n", {{2, 2, MarkKind::Navy}}, {"ab", "cd"}},
      {"neighbours of one format are one element",
       "abc\r\n",
       {{0, 1, MarkKind::Navy}, {1, 2, MarkKind::Green}, {0, 1, MarkKind::Bold}, {1, 1, MarkKind::Bold}},
       {"<span class=\"n b\">a</span><span class=\"g b\">b</span><span class=\"g\">c</span>"}},
  };
  // Each case's text goes through Gbk, where each Chinese character takes two bytes. So {0, 3}
  // covers 中 and the first byte of 文, and both characters are coloured.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MarkResolver marks;
    for (const Mark& mark : c.marks) marks.mark(mark.start, mark.length, mark.kind);
    EXPECT_EQ(SourceLines(PageOf(Gbk(c.text), marks, Finished({}))), c.want);
  }
}

// Pages from real Pascal scans: marks land on whole characters even when a token or comment starts
// at a trail byte.
TEST(HtmlPage, ShowsTheScansMarksOnTheirCharacters) {
  const struct {
    const char* name;
    std::string source;
    std::vector<std::string> want;
    std::vector<std::string> reportLines;  // a few, spelled out
  } cases[] = {
      {"keywords, a comment, a string and a number with Chinese text",
       "program 中文;\n{注释} s := '你好'; n := 12;\n",
       {"<span class=\"b\" id=\"t1\">program</span> 中文<span id=\"t2\">;</span>",
        "<span class=\"n\">{注释}</span> <span id=\"t3\">s</span> <span id=\"t4\">:=</span> "
        "<span class=\"g\" id=\"t5\">&#39;你好&#39;</span><span id=\"t6\">;</span> <span id=\"t7\">n</span> "
        "<span id=\"t8\">:=</span> <span class=\"g\" id=\"t9\">12</span><span id=\"t10\">;</span>"},
       {"<li><a href=\"#t1\"><span class=\"at\">1:1</span>program   关键字</a></li>",
        "<li><a href=\"#t5\"><span class=\"at\">2:11</span>你好   常量字符串</a></li>",
        "<li><a href=\"#t9\"><span class=\"at\">2:22</span>12   常数</a></li>"}},
      // The second bytes of 丄 (81 41) and 亄 (81 7B) are "A" and "{": a word
      // begins inside 丄, and a comment inside 亄.
      {"a word and a comment that begin at trail bytes",
       "x丄b 亄c}y\n",
       {"<span id=\"t1\">x</span><span id=\"t2\">丄b</span> <span class=\"n\">亄c}</span><span id=\"t3\">y</span>"},
       {"<li><a href=\"#t2\"><span class=\"at\">1:2</span>Ab   标识符</a></li>",
        "<li><a href=\"#t3\"><span class=\"at\">1:8</span>y   标识符</a></li>"}},
      {"a comment over two lines",
       "(* 一\n二 *) x\n",
       {"<span class=\"n\">(* 一</span>", "<span class=\"n\">二 *)</span> <span id=\"t1\">x</span>"},
       {"<li><a href=\"#t1\"><span class=\"at\">2:6</span>x   标识符</a></li>"}},
  };
  // Only the report lines each case spells out are searched for; the rest of the report is not
  // compared.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string page = PageOfSource(c.source, Scan::Pascal);
    EXPECT_EQ(SourceLines(page), c.want);
    const std::string report = Report(page);
    for (const std::string& line : c.reportLines)
      EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
}

// Four lines come out: the last, "c", has no break in the source but still gets its own anchored
// line.
TEST(HtmlPage, NumbersAndAnchorsEveryLine) {
  // The source mixes LF, an empty line, a tab and CR LF.
  const std::string page = PageOfSource("a\n\n\tb\r\nc", Scan::C);
  EXPECT_EQ(Between(page, "<pre class=\"src\">", "</pre>"),
            "<span class=\"l\" id=\"L1\">a\n</span>"
            "<span class=\"l\" id=\"L2\">\n</span>"
            "<span class=\"l\" id=\"L3\">\tb\n</span>"
            "<span class=\"l\" id=\"L4\">c\n</span>");
  // The numbers are drawn by the style sheet, as wide as the largest one.
  EXPECT_NE(page.find(":root{--digits:1ch}"), std::string::npos);
  EXPECT_NE(page.find(".l::before{content:counter(line);"), std::string::npos);
  EXPECT_NE(page.find("user-select:none"), std::string::npos);

  std::string tenLines;
  for (int i = 0; i < 10; ++i) tenLines += "x\n";
  const std::string ten = PageOfSource(tenLines, Scan::C);
  // Ten lines need two digits, so the number column widens to 2ch.
  EXPECT_NE(ten.find(":root{--digits:2ch}"), std::string::npos);
  EXPECT_NE(ten.find("<span class=\"l\" id=\"L10\">x\n</span></pre>"), std::string::npos);
}

TEST(HtmlPage, ReportLinesLinkToTheirTokens) {
  // Text bytes: a b CR LF c d CR LF.
  LineList lines;
  // Each CR LF, lone CR and LF in a report line's text shows as one <br>.
  lines.addLine("a\r\nb\rc\nd\r\n", {0, 1});
  lines.addLine("at CR", {2, 1});       // starts in a line break: links to its line
  lines.addLine("same start", {0, 2});  // shares the first line's anchor
  lines.addLine("d", {5, 1});
  // Token ids follow report order, not text order: d at byte 5 gets t4 and c at byte 4 gets t5,
  // and the source view keeps them in text order.
  lines.addLine("c", {4, 1});         // out of text order
  lines.addLine("beyond", {100, 1});  // not in the text: no link
  lines.addLine("nowhere", {});
  // Eight text bytes, so the span at byte 100 lies outside them.
  const std::string page = PageOf("ab\r\ncd\r\n", MarkResolver{}, Finished(std::move(lines)));
  EXPECT_EQ(SourceLines(page), (std::vector<std::string>{"<span id=\"t1\">ab</span>",
                                                         "<span id=\"t5\">c</span><span id=\"t4\">d</span>"}));
  EXPECT_EQ(Report(page),
            "<li><a href=\"#t1\"><span class=\"at\">1:1</span>a<br>b<br>c<br>d</a></li>\n"
            "<li><a href=\"#L1\"><span class=\"at\">1:3</span>at CR</a></li>\n"
            "<li><a href=\"#t1\"><span class=\"at\">1:1</span>same start</a></li>\n"
            "<li><a href=\"#t4\"><span class=\"at\">2:2</span>d</a></li>\n"
            "<li><a href=\"#t5\"><span class=\"at\">2:1</span>c</a></li>\n"
            "<li class=\"bare\">beyond</li>\n"
            "<li class=\"bare\">nowhere</li>\n"
            "<li class=\"bare\">分析完毕！</li>\n");
}

// Report lines show their breaks the same way as in the line list.
TEST(HtmlPage, AReportLineShowsItsBreaksAsTheListDoes) {
  // A wrongly quoted string holds the CR of its line; a C line ends with CR
  // or CR LF, which merges with the line's own end.
  const std::string pascal = PageOfSource("x := 'ab\ny;\n", Scan::Pascal);
  EXPECT_NE(Report(pascal).find(
                "<li><a href=\"#t3\"><span class=\"at\">1:6</span>&#39;ab<br>   错误引用的常量字符串</a></li>"),
            std::string::npos)
      << Report(pascal);
  // The blank second line adds no report entry, only the final completion item.
  const std::string c = PageOfSource("if (a = b)\n\n", Scan::C);
  EXPECT_EQ(Report(c),
            "<li><a href=\"#t1\"><span class=\"at\">1:1</span>if (a = b)</a></li>\n"
            "<li class=\"bare\">分析完毕！</li>\n");
}

// An empty source gets a placeholder paragraph and no source view. "\n\n" gets two empty numbered
// lines.
TEST(HtmlPage, AnEmptySourceHasNoSourceLines) {
  for (const char* source : {"", "\n\n"}) {
    SCOPED_TRACE(source);
    const std::string page = PageOfSource(source, Scan::Pascal);
    if (*source == '\0') {
      EXPECT_EQ(page.find("<pre"), std::string::npos);
      EXPECT_NE(page.find("<p class=\"empty\">（空）</p>"), std::string::npos);
    } else {
      EXPECT_EQ(SourceLines(page), (std::vector<std::string>{"", ""}));
    }
    EXPECT_EQ(Report(page), "<li class=\"bare\">分析完毕！</li>\n");
    EXPECT_EQ(page.substr(page.size() - 16), "</body>\n</html>\n");
  }
}

// Only with highlightFindings do the C check's findings get class "f". Without it they still get
// their token ids.
TEST(HtmlPage, HighlightsTheFindingsOfTheCCheck) {
  const std::string source = "int a;\nif (a = 1) b();\n  } else if (x=y) {\nif (a == 1) c();\n";
  const std::string highlighted = PageOfSource(source, Scan::C, true);
  EXPECT_EQ(SourceLines(highlighted), (std::vector<std::string>{
                                          "int a;",
                                          "<span class=\"f\" id=\"t1\">if (a = 1) b();</span>",
                                          "  } else <span class=\"f\" id=\"t2\">if (x=y) {</span>",
                                          "if (a == 1) c();",
                                      }));
  EXPECT_EQ(Report(highlighted),
            "<li><a href=\"#t1\"><span class=\"at\">2:1</span>if (a = 1) b();</a></li>\n"
            "<li><a href=\"#t2\"><span class=\"at\">3:10</span>if (x=y) {</a></li>\n"
            "<li class=\"bare\">分析完毕！</li>\n");
  const std::string plain = PageOfSource(source, Scan::C, false);
  EXPECT_EQ(SourceLines(plain)[1], "<span id=\"t1\">if (a = 1) b();</span>");

  // Spans that overlap are highlighted as one stretch; each keeps its anchor.
  LineList lines;
  lines.addLine("one", {0, 5});
  lines.addLine("two", {2, 2});
  // Spans 0-5 and 2-4 give ab under t1 and cd under t2. The e that only the first covers is still
  // highlighted, but carries no id.
  EXPECT_EQ(
      SourceLines(PageOf("abcdefg\r\n", MarkResolver{}, Finished(std::move(lines)), true)),
      (std::vector<std::string>{
          "<span class=\"f\" id=\"t1\">ab</span><span class=\"f\" id=\"t2\">cd</span><span class=\"f\">e</span>fg"}));
}

// Control bytes become their Control Pictures characters. C1 controls, noncharacters and bytes
// that decode to nothing become U+FFFD.
TEST(HtmlPage, CharactersAPageCannotHoldGetStandIns) {
  const struct {
    const char* name;
    std::string text;  // analysed text bytes
    std::string want;  // the line
  } cases[] = {
      {"control characters show their pictures", "ESC\x1B FF\x0C DEL\x7F \x01", "ESC␛ FF␌ DEL␡ ␁"},
      {"a lone CR is no line break", "a\rb\r\n", "a␍b"},
      {"C1 controls and noncharacters", Gbk("\u0085\uFDD0\uFFFF😀"), "���😀"},
      {"undecodable bytes", "\x80\xFF\x81", "���"},
      {"a four-byte character cut short", "\x81\x30\x81", "�0�"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SourceLines(PageOf(c.text, MarkResolver{}, Finished({}))), std::vector<std::string>{c.want});
  }
  // A title byte that is not valid UTF-8 also becomes U+FFFD, and the < after it is still escaped.
  const std::string badTitle = PageOf("x", MarkResolver{}, Finished({}), false, "\xFF<.pas");
  EXPECT_NE(badTitle.find("<title>�&lt;.pas</title>"), std::string::npos);
}

TEST(HtmlPage, AnyBytesAndMarksGiveValidUtf8) {
  // Every byte value but LF, each marked or spanned somewhere, lines of
  // every length.
  std::string text;
  // Three rounds of bytes 1-255 without LF. A CR LF follows each byte whose value plus the round
  // is a multiple of 37, so the line lengths differ from round to round.
  for (int round = 0; round < 3; ++round) {
    for (int b = 1; b < 256; ++b) {
      if (b == '\n') continue;
      text += static_cast<char>(b);
      if ((b + round) % 37 == 0) text += "\r\n";
    }
  }
  MarkResolver marks;
  LineList lines;
  // Every 7 bytes a 3-byte mark and a 5-byte report span begin. Both cut through multi-byte
  // sequences and line breaks at many offsets.
  for (std::size_t i = 0; i < text.size(); i += 7) {
    marks.mark(i, 3, static_cast<MarkKind>(i % 3));
    lines.addLine(text.substr(i, 5), {i, 5});
  }
  const std::string page = PageOf(text, marks, Finished(std::move(lines)), true);
  EXPECT_TRUE(CheckUtf8(page).valid);
  EXPECT_EQ(Lowered(page).find("<script"), std::string::npos);
  for (const char c : page) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b >= 0x20 || c == '\n' || c == '\t') << "byte " << static_cast<int>(b);
    // Stops at the first bad byte, so a broken page gives one failure rather than thousands.
    if (b < 0x20 && c != '\n' && c != '\t') break;
  }
}

TEST(HtmlPage, IsWrittenInPieces) {
  std::string source;
  // 20000 lines of about 45 bytes each: far more than one piece's worth, so the output must come
  // in many pieces.
  for (int i = 0; i < 20000; ++i) source += "x := 'Chinese 中文'; { 注释 } if a = b then\n";
  const std::string text = AnalysedTextOfSource(source).value();
  const Analysis analysis = *Analyse(text, kPascalScan, {.places = true});
  PageOutput out;
  WriteHtmlPage({.title = "big.pas", .analysedText = text, .analysis = analysis}, out);
  // More than 20 pieces, none of 70000 bytes or more, and the last line is still present.
  EXPECT_GT(out.pieces, 20u);
  EXPECT_LT(out.largestPiece, 70000u);
  EXPECT_NE(out.page.find("<span class=\"l\" id=\"L20000\">"), std::string::npos);
  EXPECT_EQ(out.page.substr(out.page.size() - 16), "</body>\n</html>\n");
}

}  // namespace
