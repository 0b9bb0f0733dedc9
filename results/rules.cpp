#include "rules.h"

namespace {

// Each entry gives id, severity, English message, Chinese message, help and note, in that order;
// an empty note means the rule has nothing to add for diagnostics. Entries follow the order of the
// Rule enumeration, which TextOf relies on.
constexpr RuleText kTexts[] = {
    {"if-line-assignment", "warning", "\"=\" in an if condition; \"==\" may be meant",
     "if 条件中有 \"=\"，也许应为 \"==\"",
     "An if line that holds \"=\" but neither \"==\" nor \"!=\": an assignment may have been written where a "
     "comparison was meant. A quick look at the line's text, not at C's grammar: \"<=\", \">=\" and an assignment "
     "after the condition on the same line count too.",
     ""},
    {"assignment-in-condition", "warning", "assignment used as the truth value of a condition",
     "赋值被用作条件的真假值",
     "An assignment \"=\" used as the truth value of the condition of if, while, do ... while or for, at the top "
     "of the condition or as an operand of &&, ||, ! or ?: without parentheses of its own. Write \"==\" to "
     "compare; if the assignment is meant, put it in parentheses of its own.",
     "write \"==\" to compare, or put the assignment in parentheses of its own if it is meant"},
    {"unclosed-string", "error", "string constant exceeds line", "字符串常量没有在本行结束",
     "A string constant opened with ' and not closed before the end of its line. Pascal strings end on the line "
     "they begin on; write '' for a quote inside a string.",
     ""},
    {"unclosed-comment", "error", "comment not closed before the end of the file", "注释直到文件末尾都没有结束",
     "A comment opened with { or (* and still open at the end of the text: everything after its opener is "
     "part of it. Close { with } and (* with *).",
     ""},
    {"illegal-character", "error", "illegal character", "非法字符",
     "A character that no Pascal token holds, outside strings and comments, such as ?, !, \", \\, |, ~ or a "
     "Chinese character; a } that closes no comment is one too. The scan passes over it.",
     ""},
};

}  // namespace

// The enumerator's underlying value is the array index: Rule::UnclosedString, value 2, yields the
// third entry, the unclosed-string texts.
const RuleText& TextOf(Rule rule) { return kTexts[static_cast<std::size_t>(rule)]; }
