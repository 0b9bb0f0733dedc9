#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "analysed_text.h"
#include "decoding.h"

namespace {

TEST(AnalysedTextOfSource, EveryLineEndsWithCrLf) {
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"empty", "", ""},
      {"one empty line", "\r\n", "\r\n"},
      {"two empty lines", "\n\n", "\r\n\r\n"},
      {"last line without a break", "ab", "ab\r\n"},
      {"last line with a break", "ab\r\n", "ab\r\n"},
      {"lone CR", "a\rb", "a\r\nb\r\n"},
      {"UTF-8 to GB18030", "\xE4\xB8\xAD", "\xD6\xD0\r\n"},
      {"outside the BMP", "\xF0\x9F\x98\x80", "\x94\x39\xFC\x36\r\n"},
      {"GBK stays as it is", "\xD6\xD0\xCE\xC4\r\n", "\xD6\xD0\xCE\xC4\r\n"},
      {"undecodable byte", "\xFF", "\x84\x31\xA4\x37\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnalysedTextOfSource(c.bytes), c.text);
  }
}

TEST(AnalysedTextOfSource, LongLinesStayWhole) {
  const std::string line(100000, 'x');
  EXPECT_EQ(AnalysedTextOfSource(line), line + "\r\n");
}

TEST(AnalysedTextOfSource, SlicingChangesNothing) {
  // Sources well over one slice, with breaks and characters at every offset.
  const std::string pieces[] = {"a\r\n", "\xD6\xD0", "\r", "\n", "b", "\x94\x39\xFC\x36", "\xFF"};
  std::string gbk;
  for (std::size_t i = 0; gbk.size() < 3 * 1024 * 1024; ++i) gbk += pieces[(i * 7 + i / 5) % 7];
  for (const std::string& source : {gbk, "\xEF\xBB\xBF" + gbk}) {
    const std::optional<std::u16string> whole = DecodeSourceText(source);
    ASSERT_TRUE(whole.has_value());
    AnalysedTextBuilder builder;
    builder.append(*whole);
    EXPECT_EQ(AnalysedTextOfSource(source), builder.finish());
  }
}

TEST(AnalysedTextBuilder, BreaksOfTheEditorEndLines) {
  AnalysedTextBuilder builder;
  builder.append(u"a\u2029b\u2028c\nd");
  EXPECT_EQ(builder.finish(), "a\r\nb\r\nc\r\nd\r\n");
}

TEST(AnalysedTextBuilder, TextGivenInPieces) {
  AnalysedTextBuilder builder;
  builder.append(u"ab");
  builder.append(u"c\n");
  builder.append(u"");
  builder.append(u"中");
  EXPECT_EQ(builder.finish(), "abc\r\n\xD6\xD0\r\n");
}

TEST(PositionMap, EveryByteFindsItsCharacter) {
  PositionMap map;
  AnalysedTextBuilder builder(&map);
  // a  中   break  😀          b  (break added at the end)
  // 0  1-2  3-4    5-8         9  10-11   bytes
  // 0  1    2      3-4         5  6       units
  builder.append(u"a中\n\U0001F600b");
  const std::string text = builder.finish();
  ASSERT_EQ(text.size(), 12u);
  const struct {
    std::size_t byte, begin, length;
  } cases[] = {
      {0, 0, 1}, {1, 1, 1}, {2, 1, 1}, {3, 2, 1}, {4, 2, 1},  {5, 3, 2},
      {6, 3, 2}, {8, 3, 2}, {9, 5, 1}, {10, 6, 1}, {11, 6, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("byte " + std::to_string(c.byte));
    const PositionMap::Units units = map.unitsOf(c.byte);
    EXPECT_EQ(units.begin, c.begin);
    EXPECT_EQ(units.length, c.length);
  }
}

TEST(PositionMap, LongRunsOfChineseMapExactly) {
  PositionMap map;
  AnalysedTextBuilder builder(&map);
  std::u16string text;
  for (int i = 0; i < 1000; ++i) text += u"中";
  text += u"xy";
  builder.append(text);
  builder.finish();
  EXPECT_EQ(map.unitsOf(1999).begin, 999u);
  EXPECT_EQ(map.unitsOf(2000).begin, 1000u);
  EXPECT_EQ(map.unitsOf(2001).begin, 1001u);
  EXPECT_EQ(map.unitsOf(2003).begin, 1002u);
}

TEST(HoldsOnlyLineBreaks, SourcesWithoutCharacters) {
  EXPECT_TRUE(HoldsOnlyLineBreaks(""));
  EXPECT_TRUE(HoldsOnlyLineBreaks("\r\n"));
  EXPECT_TRUE(HoldsOnlyLineBreaks("\r\n\r\n\r\n"));
  EXPECT_FALSE(HoldsOnlyLineBreaks("ab\r\n"));
  EXPECT_FALSE(HoldsOnlyLineBreaks(" \r\n"));
  EXPECT_FALSE(HoldsOnlyLineBreaks("\r\n\t\r\n"));
}

}  // namespace
