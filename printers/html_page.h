#pragma once

#include <string_view>

#include "analysis.h"
#include "files.h"

// A compiled source as one standalone web page: the source with line
// numbers and the scan's mark-up, and below it the report, each line a link
// to the token it comes from.

// What a page shows: the analysed text and what a scan made of it, with the
// places of its lines.
//   const Analysis analysis = *Analyse(text, kPascalScan, {.places = true});
//   WriteHtmlPage({.title = "a.pas", .analysedText = text, .analysis = analysis}, out);
// The C check marks nothing, and asks for highlightFindings.
struct HtmlPageSource {
  std::string_view title;          // UTF-8, such as the source's file name
  std::string_view analysedText;   // GB18030, CR LF after every line
  const Analysis& analysis;        // of analysedText, with the places of its lines
  bool highlightFindings = false;  // each finding's span gets a background
};

// Writes the page: UTF-8 HTML with its style sheet inside and nothing else,
// no script and nothing loaded from anywhere. Everything taken from the
// source, the report and the title is escaped.
//
// The source lines are <span class="l" id="L1">..</span> in one <pre>; the
// style sheet draws their numbers, so copying the code leaves them out.
// Inside a line each run of characters of one format is one element, its
// classes "n" navy, "g" green, "b" bold, "f" a finding. A mark covers every
// character that holds one of its bytes; where two colours share a
// character, the one further in the text wins. The character that holds the
// start of a report line's span carries the id "t<k>", k the 1-based number
// of the first report line that starts in it, and the element ends with the
// longest of the spans that start there or where the next one starts. Each
// report line links to that id and shows its line:column; a CR, LF or CR LF
// inside it is a line break, one at its end is left off (as the Results list
// shows it). A span that starts in a line break links to its line ("#L3");
// a line from nowhere, or from past the text, is not a link.
//
//   title "a.pas", the Pascal scan of the analysed text "x:=1;{注}\r\n"
//   -> <h1>a.pas</h1> ...
//      <pre class="src"><span class="l" id="L1"><span id="t1">x</span><span id="t2">:=</span><span
//      class="g" id="t3">1</span><span id="t4">;</span><span class="n">{注}</span>
//      </span></pre> ...
//      <ol class="report"><li><a href="#t1"><span class="at">1:1</span>x   标识符</a></li>
//      <li><a href="#t2"><span class="at">1:2</span>:=   赋值运算符</a></li> ...
//      <li class="bare">分析完毕！</li>
//      </ol>
//
// Characters that a page cannot hold as they are get stand-ins of one
// column each: a control character its picture (ESC -> U+241B, a lone CR
// U+240D, DEL U+2421); a C1 control, a noncharacter or an undecodable byte
// U+FFFD. A tab stays a tab. An empty text shows "（空）" instead of lines.
//
// Written in pieces of about 64 KiB, in time linear in the text and the
// report: under a second for a 10 MB source of dense Pascal (a 300 MB page).
void WriteHtmlPage(const HtmlPageSource& source, ByteOutput& out);
