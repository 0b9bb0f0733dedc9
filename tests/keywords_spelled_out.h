#pragma once

#include <array>
#include <string_view>

// The 58 keywords of the Pascal scan in the order of its table, written out
// here so that tests and fuzz targets do not take them from the table they
// check. The misspellings "down", "fianlly" and "inherite" of an older table
// are corrected in their places.
inline constexpr std::array<std::string_view, 58> kKeywordsSpelledOut = {
    "and",       "array",          "as",        "asm",      "begin",          "case",      "class",
    "const",     "constructor",    "destructor", "interface", "div",          "do",        "downto",
    "to",        "else",           "end",       "except",   "exports",        "file",      "finalization",
    "finally",   "for",            "function",  "goto",     "if",             "implementation",
    "in",        "inherited",      "initialization", "inline", "is",          "label",     "library",
    "mod",       "packed",         "procedure", "program",  "property",       "raise",     "record",
    "repeat",    "resource",       "string",    "set",      "shl",            "shr",       "then",
    "thread",    "var",            "try",       "type",     "unit",           "until",     "uses",
    "while",     "with",           "xor",
};
