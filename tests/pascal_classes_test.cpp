#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "char_class.h"
#include "keywords.h"
#include "keywords_spelled_out.h"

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

// What a Pascal text may hold outside strings and comments: letters, digits,
// the blanks and these symbols; "}" only closes a comment.
TEST(CharacterClasses, IllegalCharacters) {
  const std::string legal = std::string("\0\t\n\v\f\r ", 7) + "#$%&'()*+,-./:;<=>@[]^_{";
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    SCOPED_TRACE("byte " + std::to_string(value));
    EXPECT_EQ(IsIllegalCharacter(c), !IsAlphaNumeric(c) && legal.find(c) == std::string::npos);
  }
  for (char c : {'!', '"', '?', '\\', '`', '|', '}', '~', '\x7F', '\x01', '\x1A', '\x80', '\xD6', '\xFF'}) {
    SCOPED_TRACE(std::to_string(static_cast<unsigned char>(c)));
    EXPECT_TRUE(IsIllegalCharacter(c));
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
  EXPECT_EQ(KeywordTable, kKeywordsSpelledOut);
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
