#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "char_class.h"
#include "keywords.h"

TEST(CharacterClasses, EveryByteValue) {
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    SCOPED_TRACE("byte " + std::to_string(value));
    const bool digit = value >= '0' && value <= '9';
    const bool letter = (value >= 'A' && value <= 'Z') || (value >= 'a' && value <= 'z');
    EXPECT_EQ(IsDigit(c), digit);
    EXPECT_EQ(IsAlphaNumeric(c), digit || letter);
  }
}

TEST(CharacterClasses, NeighboursOfTheRangesAreOutside) {
  for (char c : {'/', ':', '@', '[', '`', '{', '_', '\t', '\r', '\n'}) {
    SCOPED_TRACE(std::string(1, c));
    EXPECT_FALSE(IsAlphaNumeric(c));
    EXPECT_FALSE(IsDigit(c));
  }
}

TEST(KeywordTable, HoldsTheseWordsInThisOrder) {
  // The misspellings "down", "fianlly" and "inherite" of an older table are
  // corrected in their places.
  const std::vector<std::string_view> want = {
      "and",       "array",   "as",       "asm",       "begin",     "case",           "class",
      "const",     "constructor", "destructor", "interface", "div",  "do",             "downto",
      "to",        "else",    "end",      "except",    "exports",   "file",           "finalization",
      "finally",   "for",     "function", "goto",      "if",        "implementation", "in",
      "inherited", "initialization", "inline", "is",   "label",     "library",        "mod",
      "packed",    "procedure", "program", "property", "raise",     "record",         "repeat",
      "resource",  "string",  "set",      "shl",       "shr",       "then",           "thread",
      "var",       "try",     "type",     "unit",      "until",     "uses",           "while",
      "with",      "xor",
  };
  EXPECT_EQ(std::vector<std::string_view>(KeywordTable.begin(), KeywordTable.end()), want);
}

TEST(IsKeyword, MatchesWholeWordsWithCase) {
  const struct {
    std::string_view word;
    bool keyword;
  } cases[] = {
      {"finally", true},   {"inherited", true}, {"downto", true},  {"to", true},
      {"thread", true},    {"resource", true},  {"begin", true},   {"xor", true},
      {"fianlly", false},  {"inherite", false}, {"down", false},   {"Begin", false},
      {"BEGIN", false},    {"of", false},       {"or", false},     {"not", false},
      {"nil", false},      {"", false},         {"ends", false},   {"into", false},
      {"begin ", false},   {"i", false},        {"implementations", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + std::string(c.word) + "\"");
    EXPECT_EQ(IsKeyword(c.word), c.keyword);
  }
}
