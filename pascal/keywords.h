#pragma once

#include <array>
#include <string_view>

// The words the Pascal scan reports as keywords, lower case, fixed in the
// program. Words it lacks ("of", "or", "not", "nil") are identifiers.
inline constexpr std::array<std::string_view, 58> KeywordTable = {
    "and",       "array",          "as",        "asm",       "begin",          "case",
    "class",     "const",          "constructor", "destructor", "interface",   "div",
    "do",        "downto",         "to",        "else",      "end",            "except",
    "exports",   "file",           "finalization", "finally", "for",           "function",
    "goto",      "if",             "implementation", "in",   "inherited",      "initialization",
    "inline",    "is",             "label",     "library",   "mod",            "packed",
    "procedure", "program",        "property",  "raise",     "record",         "repeat",
    "resource",  "string",         "set",       "shl",       "shr",            "then",
    "thread",    "var",            "try",       "type",      "unit",           "until",
    "uses",      "while",          "with",      "xor",
};

// True when word is an entry of KeywordTable, compared byte for byte and with
// case: "begin" is a keyword, "Begin" and "beginning" are not.
bool IsKeyword(std::string_view word);
