#pragma once

#include <string_view>

#include "scan.h"
#include "sinks.h"

// The lexical analysis of Pascal source.
//
// Walks the analysed text once, byte by byte, and
//  - adds to `results` one line per token, in the order the tokens end: the
//    token, then its category in Chinese (GB18030), for example
//      "x:=1;"  ->  "x   标识符", ":=   赋值运算符", "1   常数", ";   分隔符";
//  - marks up `editor`: comments navy, numbers and string constants green,
//    keywords bold.
// Then adds "分析完毕！". Every byte value is accepted and nothing is thrown;
// bytes of GBK characters are looked at one by one like any others. A word,
// number, comment or string still open at the end of the text gives no line.
// Each line comes from its token (a string constant with its quotes; a
// wrongly quoted one up to its line's CR); "分析完毕！" from nowhere.
//
// As a scan (kPascalScan) it also reports the lexical errors, in text order
// but for the last:
//  - Rule::UnclosedString from the quote of a string constant not closed on
//    its line to the line's CR (or to the end of the text);
//  - Rule::IllegalCharacter on a character that no token holds outside
//    strings and comments (IsIllegalCharacter), a "}" that closes no
//    comment among them, a Chinese character once, over all its bytes;
//  - Rule::UnclosedComment on the opener of a "(*" or brace comment still
//    open at the end of the text (a "//" comment ends with the text).
//   "x := 'a?\r\n?{\r\n"  ->  {5, 3} UnclosedString, {10, 1} IllegalCharacter, {11, 1} UnclosedComment
void ScanPascal(TextPieces& text, LineSink& results, MarkSink& editor);

// The same as a scan for the analysis to drive (analysis.h): what is open
// at a line's start is a comment or nothing, so a text may be cut.
extern const Scan kPascalScan;

// The same on a whole text at once; with `findings`, the lexical errors too.
void ScanPascal(std::string_view text, LineSink& results, MarkSink& editor);
void ScanPascal(std::string_view text, LineSink& results, MarkSink& editor, FindingSink& findings);
