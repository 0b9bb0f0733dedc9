/*
 * Checks the Pascal scan's byte classes and keyword table against definitions written out in the
 * tests themselves. Each class predicate and each run-end function is compared with plain range
 * tests over all 256 byte values. The keyword table is compared with the separately spelled-out
 * list, and IsKeyword is tried on whole words, case and near misses.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "char_class.h"
#include "keywords.h"
#include "keywords_spelled_out.h"

TEST(CharacterClasses, EveryByteValue) {
  for (int value = 0; value < 256; ++value) {
    // Casting values 128 to 255 also checks bytes with the high bit set, which are negative where
    // char is signed.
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
  // The explicit length 7 keeps the leading NUL byte, which the literal alone would end at, so NUL
  // counts as legal.
  const std::string legal = std::string("\0\t\n\v\f\r ", 7) + "#$%&'()*+,-./:;<=>@[]^_{";
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    SCOPED_TRACE("byte " + std::to_string(value));
    // A byte is illegal only when it is neither a letter nor a digit nor in the legal list, so "}"
    // comes out illegal because the list leaves it out.
    EXPECT_EQ(IsIllegalCharacter(c), !IsAlphaNumeric(c) && legal.find(c) == std::string::npos);
  }
  for (char c : {'!', '"', '?', '\\', '`', '|', '}', '~', '\x7F', '\x01', '\x1A', '\x80', '\xD6', '\xFF'}) {
    SCOPED_TRACE(std::to_string(static_cast<unsigned char>(c)));
    EXPECT_TRUE(IsIllegalCharacter(c));
  }
}

// The runs the scan passes over eight bytes at a time end where the byte
// classes say: every byte value at every place of a run, near the end of
// the text or not.
TEST(CharacterClasses, RunsEndAtTheFirstByteOutside) {
  const auto digit = [](int v) { return v >= '0' && v <= '9'; };
  const auto alphaNumeric = [&](int v) { return digit(v) || (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z'); };
  const auto blank = [](int v) { return v == ' ' || v == '\t' || v == '\r' || v == '\n'; };
  const struct {
    const char* name;
    std::size_t (*runEnd)(std::string_view, std::size_t);
    char filler;
    std::function<bool(int)> inRun;
  } runs[] = {
      {"letters and digits", AlphaNumericRunEnd, 'q', alphaNumeric},
      {"digits", DigitRunEnd, '7', digit},
      {"blanks", BlankRunEnd, ' ', blank},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    for (int value = 0; value < 256; ++value) {
      // Lengths 7, 8 and 9 put the odd byte just before, at and past an eight-byte step, and every
      // length puts it at the text's last byte too.
      for (std::size_t length : {1u, 7u, 8u, 9u, 20u}) {
        for (std::size_t at = 0; at < length; ++at) {
          std::string text(length, run.filler);
          text[at] = static_cast<char>(value);
          // One byte is replaced in a run of filler, so the run ends at that byte unless it
          // belongs to the run, in which case it ends at the text's end; both starts, 0 and the
          // byte's own place, must agree.
          const std::size_t want = run.inRun(value) ? length : at;
          ASSERT_EQ(run.runEnd(text, 0), want) << "byte " << value << " at " << at << " of " << length;
          ASSERT_EQ(run.runEnd(text, at), want) << "byte " << value << " at " << at << " of " << length;
        }
      }
    }
    // Starting at the text's end gives the end itself, not a place beyond it.
    EXPECT_EQ(run.runEnd(std::string(3, run.filler), 3), 3u);
  }
  EXPECT_EQ(AlphaNumericRunEnd("ab12;", 0), 4u);
  EXPECT_EQ(DigitRunEnd("12ab", 0), 2u);
  // From index 1, the bytes ' ', ' ', '\r' and '\n' are all blanks, so the run stops at index 5,
  // the 'y'.
  EXPECT_EQ(BlankRunEnd("x  \r\ny", 1), 5u);
}

TEST(CharacterClasses, NeighboursOfTheRangesAreOutside) {
  for (char c : {'/', ':', '@', '[', '`', '{', '_', '\t', '\r', '\n'}) {
    SCOPED_TRACE(std::string(1, c));
    EXPECT_FALSE(IsAlphaNumeric(c));
    EXPECT_FALSE(IsDigit(c));
  }
}

TEST(KeywordTable, HoldsTheseWordsInThisOrder) {
  // The arrays are compared as wholes, so both the count and the order of the words must match.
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
  // "begin " and "implementations" show that a keyword prefix is not enough, and "Begin" shows
  // that case counts.
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + std::string(c.word) + "\"");
    EXPECT_EQ(IsKeyword(c.word), c.keyword);
  }
}
