#pragma once

#include <string_view>

#include "scan.h"
#include "sinks.h"

// The precise check for assignments written where a comparison was meant: an
// assignment "=" used as the truth value of the condition of an if, a while
// (also that of do ... while) or a for (its middle part), as C compilers warn
// of it with -Wparentheses. It reads the tokens of C (c_tokens.h), so that
// "==", "!=", "<=", ">=", compound assignments, strings, character
// constants, comments and preprocessor lines never count, and follows each
// condition over as many lines as it takes. It needs no headers and reads
// code that does not compile; each byte is read once.
//
// An "=" counts when its assignment is the condition itself, an operand of
// "&&", "||" or "!", or a branch of "?:" whose value is a truth value, all of
// them followed through parentheses; an assignment in parentheses of its
// own is taken as meant, and so is one in a call's arguments, a subscript, an
// operand of any other operator, the right-hand side of another assignment,
// either side of a comma, or a declaration's initialiser ("int x = f()"):
//   "if (a = b)"  "while (x && (c ? a = b : d))"  "if (!(c ? a = b : d))"   count
//   "if ((a = b))"  "if (!(a = b))"  "if (f(a = b))"  "if (a = b, c)"        do not
// A parenthesised type before parentheses is taken as a cast, which passes
// the truth value on: "(int)(c ? a = b : d)" counts.
//
// Broken code: a condition whose ")" never comes ends at a ";", at a brace
// that stands in it outside any parentheses (an opening one only past a
// for's first part), at the next if, while or for, or at the end of the text,
// and counts what it held up to there. A condition that holds more than
// 4096 operators and openers unresolved at once (a thousand nested
// parentheses; no real code comes near) is given up with all inside it: it
// reports nothing, and the scan passes over the rest of it.
//
// Reports, in text order, for each line that holds a keyword whose condition
// has an "=" that counts: the line from the first such keyword to its CR, as
// the if-line check forms it (taken two bytes at a time after the keyword's
// first two, so that it ends with CR LF or with the CR alone), from the
// keyword's first letter up to the CR; and for each such "=" a finding
// Rule::AssignmentInCondition on the "=" alone. Then "分析完毕！". The
// keyword's line is the line of a while that ends a do ... while, and the
// first line of a condition over several. A line is reported once however
// many conditions on it count, as the if-line check reports it once.
//   "} else if (x = 1) {\r\n"  ->  line "if (x = 1) {\r\n" from 7, length 12; finding {13, 1}
// Not cuttable: a condition being read goes on from one line to the next.
extern const Scan kConditionScan;

// The check on a whole text: the lines to `lines`, the findings to
// `findings`.
void ScanConditions(std::string_view text, LineSink& lines, FindingSink& findings);
