#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "analysed_text.h"
#include "decoding.h"
#include "encoding.h"
#include "gb18030_reference.h"
#include "huge_pages.h"
#include "text_mixtures.h"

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

// A source cut where SliceEnd allows, each slice taken by appendSource, by
// the builder's decode-then-append, and by the reference: all three agree.
void expectSlicesAgree(SourceEncoding encoding, std::string_view bytes) {
  for (const std::size_t wanted : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{8},
                                   std::size_t{13}, std::size_t{1} << 20}) {
    AnalysedTextBuilder straight, throughUtf16;
    reference::Builder first;
    for (std::size_t begin = 0; begin < bytes.size();) {
      const std::size_t end = SliceEnd(encoding, bytes, begin, wanted);
      const std::string_view slice = bytes.substr(begin, end - begin);
      straight.appendSource(encoding, slice);
      std::u16string text;
      DecodeSource(encoding, slice, text);
      throughUtf16.append(text);
      first.appendSource(encoding, slice);
      begin = end;
    }
    const std::string expected = first.finish();
    ASSERT_EQ(straight.finish(), expected) << "slices of " << wanted;
    ASSERT_EQ(throughUtf16.finish(), expected) << "slices of " << wanted;
  }
}

TEST(AppendSource, Gb18030SlicesAsIconvMadeThem) {
  std::mt19937 random(936);
  for (int round = 0; round < 1500; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    expectSlicesAgree(SourceEncoding::Gb18030, Mixture(random, Gb18030Pieces(), 40));
  }
}

TEST(AppendSource, Utf8SlicesAsIconvMadeThem) {
  std::mt19937 random(65001);
  for (int round = 0; round < 1500; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    expectSlicesAgree(SourceEncoding::Utf8, Mixture(random, Utf8Pieces(), 40));
  }
}

TEST(AppendSource, Utf16SlicesAsIconvMadeThem) {
  std::mt19937 random(1200);
  for (int round = 0; round < 500; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string bytes = Utf16Bytes(Mixture(random, Utf16Pieces(), 40), round % 2 == 0);
    if (round % 3 == 0) bytes += "x";  // an odd last byte
    expectSlicesAgree(round % 2 == 0 ? SourceEncoding::Utf16LE : SourceEncoding::Utf16BE, bytes);
  }
}

TEST(AppendSource, LongStretchesOfEachKind) {
  // Longer than what the builder gathers before it writes: ASCII lines with
  // each kind of break, Chinese, and runs that go through iconv.
  std::string gb, utf8;
  for (int i = 0; i < 3000; ++i) {
    gb += i % 3 == 0 ? "begin x := 1; end;\r\n" : i % 3 == 1 ? "\xD6\xD0\xCE\xC4\n" : "\x80\xFF\x81\x30\r";
    utf8 += i % 3 == 0 ? "begin x := 1; end;\r\n" : i % 3 == 1 ? "\xE4\xB8\xAD\xE6\x96\x87\n" : "\xF0\x9F\x98\x80\xFF\r";
  }
  expectSlicesAgree(SourceEncoding::Gb18030, gb);
  expectSlicesAgree(SourceEncoding::Gb18030, std::string(5000, 'x') + std::string(5000, '\n'));
  expectSlicesAgree(SourceEncoding::Utf8, utf8);
}

TEST(AppendSource, AsciiLinesWithBreaksAtEveryPlaceOfABlock) {
  // Mostly ASCII, taken sixteen bytes at a time: every kind of break falls at
  // every place of a block, a CR LF across two blocks, a lone CR at a
  // block's end, and now and then a character that is not ASCII.
  const std::vector<std::string> pieces = {"a", "if (x = 1) y;", "abcdefghijklmno", "\n", "\n", "\r\n", "\r",
                                           "\r\n\r\n", "\n\r", "\xD6\xD0"};
  std::mt19937 random(16);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string bytes;
    const std::size_t count = 20 + random() % 400;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t piece = random() % pieces.size();
      if (piece + 1 == pieces.size() && random() % 4 != 0) continue;  // the Chinese one more rarely
      bytes += pieces[piece];
    }
    expectSlicesAgree(SourceEncoding::Gb18030, bytes);
    expectSlicesAgree(SourceEncoding::Utf8, bytes);
  }
}

TEST(AnalysedTextOfSource, SameAsTheReferenceForEachKindOfFile) {
  std::mt19937 random(20);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string bytes;
    switch (round % 4) {
      case 0: bytes = Mixture(random, Gb18030Pieces(), 60); break;
      case 1: bytes = Mixture(random, Utf8Pieces(), 60); break;
      case 2: bytes = "\xEF\xBB\xBF" + Mixture(random, Utf8Pieces(), 60); break;
      case 3: bytes = "\xFF\xFE" + Utf16Bytes(Mixture(random, Utf16Pieces(), 60), true); break;
    }
    EXPECT_EQ(AnalysedTextOfSource(bytes), reference::AnalysedTextOfSource(bytes));
  }
}

TEST(AnalysedTextBuilder, PiecesOfEveryKindAsIconvMadeThem) {
  // UTF-16 pieces (cut anywhere, between the halves of a pair too) and
  // source slices given to one builder in turn; lines run on from one to the
  // next.
  std::mt19937 random(16);
  for (int round = 0; round < 1000; ++round) {
    AnalysedTextBuilder builder;
    reference::Builder first;
    for (int piece = 0; piece < 6; ++piece) {
      switch (random() % 3) {
        case 0: {
          const std::u16string text = Mixture(random, Utf16Pieces(), 12);
          const std::size_t cut = text.empty() ? 0 : random() % text.size();
          for (const std::u16string_view part : {std::u16string_view(text).substr(0, cut), std::u16string_view(text).substr(cut)}) {
            builder.append(part);
            first.append(part);
          }
          break;
        }
        case 1: {
          const std::string bytes = Mixture(random, Gb18030Pieces(), 12);
          builder.appendSource(SourceEncoding::Gb18030, bytes);
          first.appendSource(SourceEncoding::Gb18030, bytes);
          break;
        }
        default: {
          const std::string bytes = Mixture(random, Utf8Pieces(), 12);
          builder.appendSource(SourceEncoding::Utf8, bytes);
          first.appendSource(SourceEncoding::Utf8, bytes);
          break;
        }
      }
    }
    ASSERT_EQ(builder.finish(), first.finish()) << "round " << round;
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

// The units of the character each byte of the analysed text of `text` comes
// from, worked out one character at a time: its bytes by iconv (through the
// reference), a break's two bytes, and the break added after a last line.
std::vector<PositionMap::Units> unitsOfEachByte(std::u16string_view text) {
  std::vector<PositionMap::Units> units;
  bool lineOpen = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    std::size_t bytes = 2;
    if (!IsLineBreak(text[i])) {
      if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) length = 2;
      bytes = reference::EncodeGb18030(text.substr(i, length)).size();
    }
    units.insert(units.end(), bytes, {i, length});
    lineOpen = !IsLineBreak(text[i]);
    i += length;
  }
  if (lineOpen) units.insert(units.end(), 2, {text.size(), 1});
  return units;
}

// Every byte found by the map's search, and by a reader in order, forward in
// leaps of any length, backwards and at random (the same reader throughout).
TEST(PositionMap, EveryByteOfMixturesFindsItsCharacter) {
  std::mt19937 random(8);
  for (int round = 0; round < 300; ++round) {
    const std::u16string text = Mixture(random, Utf16Pieces(), round % 2 == 0 ? 30 : 300);
    PositionMap map;
    AnalysedTextBuilder builder(&map);
    builder.append(text);
    const std::string analysed = builder.finish();
    const std::vector<PositionMap::Units> expected = unitsOfEachByte(text);
    ASSERT_EQ(analysed.size(), expected.size()) << "round " << round;

    std::vector<std::size_t> offsets(analysed.size());
    std::iota(offsets.begin(), offsets.end(), std::size_t{0});
    std::vector<std::size_t> leaps;
    for (std::size_t offset = 0; offset < analysed.size(); offset += 1 + random() % 200) leaps.push_back(offset);
    std::vector<std::size_t> reversed(offsets.rbegin(), offsets.rend());
    std::vector<std::size_t> shuffled = offsets;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    PositionMap::Reader reader(map);
    const auto expectUnits = [&](std::size_t offset, PositionMap::Units units) {
      ASSERT_EQ(units.begin, expected[offset].begin) << "round " << round << ", byte " << offset;
      ASSERT_EQ(units.length, expected[offset].length) << "round " << round << ", byte " << offset;
    };
    for (const std::size_t offset : offsets) expectUnits(offset, map.unitsOf(offset));
    for (const std::vector<std::size_t>* order : {&offsets, &leaps, &reversed, &shuffled})
      for (const std::size_t offset : *order) expectUnits(offset, reader.unitsOf(offset));
  }
}

TEST(PositionMap, SourceSlicesCountUnitsOfTheirDecoding) {
  // With a map, a source slice goes through UTF-16, so positions are units.
  const std::string bytes = "a\xD6\xD0\r\n\x94\x39\xFC\x36" "b";
  PositionMap sliced, decoded;
  AnalysedTextBuilder fromBytes(&sliced), fromText(&decoded);
  fromBytes.appendSource(SourceEncoding::Gb18030, bytes);
  std::u16string text;
  DecodeSource(SourceEncoding::Gb18030, bytes, text);
  fromText.append(text);
  const std::string analysed = fromBytes.finish();
  ASSERT_EQ(analysed, fromText.finish());
  for (std::size_t offset = 0; offset < analysed.size(); ++offset) {
    EXPECT_EQ(sliced.unitsOf(offset).begin, decoded.unitsOf(offset).begin);
    EXPECT_EQ(sliced.unitsOf(offset).length, decoded.unitsOf(offset).length);
  }
}

TEST(HoldsOnlyLineBreaks, SourcesWithoutCharacters) {
  EXPECT_TRUE(HoldsOnlyLineBreaks(""));
  EXPECT_TRUE(HoldsOnlyLineBreaks("\r\n"));
  EXPECT_TRUE(HoldsOnlyLineBreaks("\r\n\r\n\r\n"));
  EXPECT_FALSE(HoldsOnlyLineBreaks("ab\r\n"));
  EXPECT_FALSE(HoldsOnlyLineBreaks(" \r\n"));
  EXPECT_FALSE(HoldsOnlyLineBreaks("\r\n\t\r\n"));
  // Long ones, looked at 64 bytes at a time: one other byte anywhere.
  std::string breaks;
  for (int i = 0; i < 100; ++i) breaks += "\r\n";
  EXPECT_TRUE(HoldsOnlyLineBreaks(breaks));
  for (std::size_t at = 0; at < breaks.size(); ++at) {
    std::string other = breaks;
    other[at] = at % 2 == 0 ? 'x' : '\0';
    EXPECT_FALSE(HoldsOnlyLineBreaks(other)) << "at " << at;
  }
}

TEST(HugeBuffer, WholeTwoMegabytePages) {
  constexpr std::size_t kPage = std::size_t{2} << 20;
  const struct {
    std::size_t size, capacity;
  } cases[] = {{0, kPage}, {1, kPage}, {kPage, kPage}, {kPage + 1, 2 * kPage}, {5 << 20, 3 * kPage}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const HugeBuffer buffer = MakeHugeBuffer(c.size);
    ASSERT_NE(buffer.data, nullptr);
    EXPECT_EQ(buffer.capacity, c.capacity);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data.get()) % kPage, 0u);
    buffer.data[0] = 'a';
    buffer.data[buffer.capacity - 1] = 'z';
    EXPECT_EQ(buffer.data[0] + buffer.data[buffer.capacity - 1], 'a' + 'z');
  }
  // More than can be had, rounded up to whole pages, never wraps round.
  EXPECT_EQ(AllocateInHugePages(std::numeric_limits<std::size_t>::max() - 1), nullptr);
  EXPECT_THROW(MakeHugeBuffer(std::numeric_limits<std::size_t>::max()), std::bad_alloc);
}

}  // namespace
