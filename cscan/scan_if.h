#pragma once

#include <string_view>

#include "scan.h"
#include "sinks.h"

// The check for assignments written where a comparison was meant.
//
// Walks the analysed text once. It passes over spaces, over a stretch from a
// "#" or "." to the next space, over double-quoted strings and over "//" and
// "/* */" comments; wherever else it meets "if" (in any case, also inside a
// word) it takes the rest of that line, from the "i" through the CR that ends
// it. A taken text that holds "=" but neither "==" nor "!=" is added to
// `results` as it stands, its CR or CR LF included:
//   "} else if (x = 1) {\r\n"  ->  "if (x = 1) {\r\n"
//   "if(a=b)\r\n"              ->  "if(a=b)\r"   (the pairs of bytes after "if"
//                                                 end at the one holding the CR)
// Then adds "分析完毕！". A heuristic over bytes, not a parser of C. Each
// line comes from its if line, from the "i" up to its CR.
void ScanIfConditions(std::string_view text, LineSink& results);

// The same check on a text in pieces, in the shape of a scan that may also
// mark up the editor, as the programs' profiles take it: it marks nothing.
void ScanIfConditions(TextPieces& text, LineSink& results, MarkSink& editor);

// The same as a scan for the analysis to drive (analysis.h). Each line it
// reports is also a finding, at the same span. What is open at a line's
// start is a skip or nothing, so a text may be cut.
extern const Scan kIfScan;
