/*
 * Tests the layer that turns source bytes into analysed text. DetectSourceFormat picks an encoding
 * from a byte order mark, then from valid UTF-8, and otherwise falls back to GB18030, refusing
 * NUL. DecodeSourceText yields UTF-16 with every break as one '\n'. AnalysedTextOfSource and
 * AnalysedTextBuilder then give GB18030 text in which each line ends with CR LF. Several tests
 * reach one result by two routes, such as sliced against whole decoding, or a one-shot call
 * against the builder, and require them to match.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "source_text.h"

namespace {

// Overlong UTF-8 such as C0 80 makes the whole source fall back to GB18030, and any NUL, even
// after a mark or in UTF-16, means the bytes are not text.
TEST(DetectSourceFormat, ByteOrderMarkThenUtf8ThenGb18030) {
  const struct {
    const char* name;
    std::string bytes;
    std::optional<SourceEncoding> encoding;  // std::nullopt: not text
    // The mark length the format must report; it stays 0 when there is no mark.
    std::size_t bom = 0;
  } cases[] = {
      {"empty", "", SourceEncoding::Gb18030},
      {"ASCII", "begin end.", SourceEncoding::Gb18030},
      {"UTF-8 Chinese", "{\xE4\xB8\xAD}", SourceEncoding::Utf8},
      {"GBK Chinese", "{\xD6\xD0}", SourceEncoding::Gb18030},
      {"invalid UTF-8", "\xE4\xB8\xAD\xC0\x80", SourceEncoding::Gb18030},
      {"UTF-8 mark", "\xEF\xBB\xBF" "abc", SourceEncoding::Utf8, 3},
      {"UTF-16 LE mark", std::string("\xFF\xFE" "a\0", 4), SourceEncoding::Utf16LE, 2},
      {"UTF-16 BE mark", std::string("\xFE\xFF\0a", 4), SourceEncoding::Utf16BE, 2},
      {"NUL byte", std::string("a\0b", 3), std::nullopt},
      {"NUL after a UTF-8 mark", std::string("\xEF\xBB\xBF\0", 4), std::nullopt},
      {"UTF-16 without a mark", std::string("a\0b\0", 4), std::nullopt},
      {"NUL character in UTF-16", std::string("\xFF\xFE" "a\0\0\0", 6), std::nullopt},
  };
  // The ASSERT stops a case before c.encoding is dereferenced whenever only one side says a format
  // exists.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<SourceFormat> format = DetectSourceFormat(c.bytes);
    ASSERT_EQ(format.has_value(), c.encoding.has_value());
    if (!format) continue;
    EXPECT_EQ(format->encoding, *c.encoding);
    EXPECT_EQ(format->bomLength, c.bom);
  }
}

// CR CR LF counts as two breaks: a lone CR, then a CR LF. Bad bytes in any encoding become U+FFFD,
// and an odd final byte in UTF-16 does too.
TEST(DecodeSourceText, LineBreaksAndEncodings) {
  const struct {
    const char* name;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"CR LF, CR and LF", "a\r\nb\rc\nd", u"a\nb\nc\nd"},
      {"CR CR LF", "a\r\r\nb", u"a\n\nb"},
      {"GBK", "{\xD6\xD0\xCE\xC4}", u"{中文}"},
      {"GBK with a bad byte", "\xD6\xD0\xFF", u"中\uFFFD"},
      {"UTF-8", "\xE4\xB8\xAD\r\n", u"中\n"},
      {"UTF-8 with a mark and a bad byte", "\xEF\xBB\xBF\xE4\xB8\xAD\xFF", u"中\uFFFD"},
      {"UTF-16 LE", std::string("\xFF\xFE\x2D\x4E\r\0\n\0", 8), u"中\n"},
      {"UTF-16 BE", std::string("\xFE\xFF\x4E\x2D\0\r", 6), u"中\n"},
      {"UTF-16 pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), u"\U0001F600"},
      {"UTF-16 lone surrogate", std::string("\xFF\xFE\x3D\xD8" "a\0", 6), u"\uFFFDa"},
      {"UTF-16 odd byte", std::string("\xFF\xFE" "a\0b", 5), u"a\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeSourceText(c.bytes), c.text);
  }
  // A single NUL is enough to make the whole source not text.
  EXPECT_EQ(DecodeSourceText(std::string("\0", 1)), std::nullopt);
}

// A last line without a break gets CR LF added, but empty input stays empty and adds no line.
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

// A line of 100000 bytes comes back unbroken, with only CR LF added.
TEST(AnalysedTextOfSource, LongLinesStayWhole) {
  const std::string line(100000, 'x');
  EXPECT_EQ(AnalysedTextOfSource(line), line + "\r\n");
}

TEST(AnalysedTextOfSource, SlicingChangesNothing) {
  // Sources well over one slice, with breaks and characters at every offset.
  const std::string pieces[] = {"a\r\n", "\xD6\xD0", "\r", "\n", "b", "\x94\x39\xFC\x36", "\xFF"};
  std::string gbk;
  // Since i * 7 is a multiple of 7, the index is (i / 5) % 7, so each piece appears five times in
  // a row in turn. This builds runs such as "\r\r\r\r\r" followed by "\n\n\n\n\n", until the text
  // passes 3 MiB.
  for (std::size_t i = 0; gbk.size() < 3 * 1024 * 1024; ++i) gbk += pieces[(i * 7 + i / 5) % 7];
  // The marked copy takes the UTF-8 path over the same bytes, where its GBK bytes are no longer
  // valid characters.
  for (const std::string& source : {gbk, "\xEF\xBB\xBF" + gbk}) {
    const std::optional<std::u16string> whole = DecodeSourceText(source);
    ASSERT_TRUE(whole.has_value());
    AnalysedTextBuilder builder;
    builder.append(*whole);
    // AnalysedTextOfSource, which works slice by slice, must equal the builder given the whole
    // decoded text in one append.
    EXPECT_EQ(AnalysedTextOfSource(source), builder.finish());
  }
}

TEST(SliceEnd, CutsNeverChangeTheDecoding) {
  const struct {
    const char* name;
    SourceEncoding encoding;
    std::string bytes;
  } cases[] = {
      {"GB18030", SourceEncoding::Gb18030, "a\r\n\xD6\xD0\r\r\n\x95\x32\x82\x36 \x81\x7B\xFF\n\r"},
      {"UTF-8", SourceEncoding::Utf8, "a\r\n\xE4\xB8\xAD\r\r\n\xF0\x9F\x98\x80 \xE4\xB8\n\r"},
      {"UTF-16 LE", SourceEncoding::Utf16LE, std::string("a\0\r\0\n\0\x3D\xD8\x00\xDE\r\0\r\0\n\0\x2D\x4E", 18)},
      {"UTF-16 BE", SourceEncoding::Utf16BE, std::string("\0a\0\r\0\n\xD8\x3D\xDE\x00\0\r\0\r\0\n\x4E\x2D", 18)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string whole;
    DecodeSource(c.encoding, c.bytes, whole);
    // Every slice size, from one byte up to the whole source, is tried. The cases place CRs,
    // surrogate pairs and multi-byte sequences, including a truncated UTF-8 one and a GBK
    // character whose trail byte is '{', where a blind cut would split them.
    for (std::size_t wanted = 1; wanted <= c.bytes.size(); ++wanted) {
      SCOPED_TRACE("slices of " + std::to_string(wanted));
      std::u16string sliced;
      for (std::size_t begin = 0; begin < c.bytes.size();) {
        const std::size_t end = SliceEnd(c.encoding, c.bytes, begin, wanted);
        // If SliceEnd ever returned begin, this loop would never end, so the case stops here.
        ASSERT_GT(end, begin);
        // DecodeSource appends to its output, so each slice continues the text that the earlier
        // slices left.
        DecodeSource(c.encoding, std::string_view(c.bytes).substr(begin, end - begin), sliced);
        begin = end;
      }
      EXPECT_EQ(sliced, whole);
    }
  }
}

// The editor's paragraph and line separators end lines just as '\n' does.
TEST(AnalysedTextBuilder, BreaksOfTheEditorEndLines) {
  AnalysedTextBuilder builder;
  builder.append(u"a\u2029b\u2028c\nd");
  EXPECT_EQ(builder.finish(), "a\r\nb\r\nc\r\nd\r\n");
}

// The builder keeps its state across appends, an empty piece changes nothing, and finish adds the
// last CR LF.
TEST(AnalysedTextBuilder, TextGivenInPieces) {
  AnalysedTextBuilder builder;
  builder.append(u"ab");
  builder.append(u"c\n");
  builder.append(u"");
  builder.append(u"中");
  EXPECT_EQ(builder.finish(), "abc\r\n\xD6\xD0\r\n");
}

// With a map, the builder records for each output byte the UTF-16 units of the character it came
// from. A break is two bytes for one unit, and a character outside the first plane is four bytes
// for two units.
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

// Each 中 is two bytes and one unit. Byte 1999 is the second byte of the thousandth 中, which is
// unit 999. Bytes 2000 and 2001 are x and y, and byte 2003 is the LF of the added CR LF, which is
// unit 1002.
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

// A space or a tab counts as a character, so a line holding one is not just a break.
TEST(HoldsOnlyLineBreaks, SourcesWithoutCharacters) {
  EXPECT_TRUE(HoldsOnlyLineBreaks(""));
  EXPECT_TRUE(HoldsOnlyLineBreaks("\r\n"));
  EXPECT_TRUE(HoldsOnlyLineBreaks("\r\n\r\n\r\n"));
  EXPECT_FALSE(HoldsOnlyLineBreaks("ab\r\n"));
  EXPECT_FALSE(HoldsOnlyLineBreaks(" \r\n"));
  EXPECT_FALSE(HoldsOnlyLineBreaks("\r\n\t\r\n"));
}

}  // namespace
