/*
 * Checks the text conversions: UTF-8 validation, UTF-8 decoding to UTF-16 with U+FFFD for
 * ill-formed parts, UTF-16 encoding to UTF-8, and GB18030 both ways. GB18030 is checked on chosen
 * bytes, by round trips over every code point and every two-byte sequence, and against the
 * reference functions on random mixtures drawn with fixed seeds and on long runs.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "encoding.h"
#include "gb18030_reference.h"
#include "support.h"
#include "text_mixtures.h"

namespace {

// Returns what DecodeUtf8 appends to an empty string, so each check sees only its own output.
std::u16string decodeUtf8(std::string_view bytes) {
  std::u16string out;
  DecodeUtf8(bytes, out);
  return out;
}

// multibyte tells whether a valid multibyte sequence came before any error: valid then not is
// invalid yet multibyte, while GBK bytes fail at their first byte and report none.
TEST(CheckUtf8, TellsValidityAndMultibyte) {
  const struct {
    const char* name;
    std::string bytes;
    bool valid;
    bool multibyte;
  } cases[] = {
      {"empty", "", true, false},
      {"ASCII", "program x;", true, false},
      {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87", true, true},
      {"four bytes", "\xF0\x9F\x98\x80", true, true},
      {"GBK", "\xD6\xD0\xCE\xC4", false, false},
      {"overlong", "\xC0\x80", false, false},
      {"surrogate", "\xED\xA0\x80", false, false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, false},
      {"truncated", "a\xE4\xB8", false, false},
      {"valid then not", "\xE4\xB8\xAD\xFF", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Utf8Check check = CheckUtf8(c.bytes);
    EXPECT_EQ(check.valid, c.valid);
    EXPECT_EQ(check.multibyte, c.multibyte);
  }
}

// A cut-off prefix such as E4 B8 becomes one U+FFFD and the next byte is read again, but ED A0 80
// gives three, since A0 cannot follow ED and each byte is replaced alone.
TEST(DecodeUtf8, ReplacesEachIllFormedPartOnce) {
  EXPECT_EQ(decodeUtf8("a\xE4\xB8\xAD"), u"a中");
  EXPECT_EQ(decodeUtf8("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(decodeUtf8("\xE4\xB8" "a"), u"\uFFFDa");
  EXPECT_EQ(decodeUtf8("\xFF\xFE"), u"\uFFFD\uFFFD");
  EXPECT_EQ(decodeUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(decodeUtf8("\xE4\xB8"), u"\uFFFD");
}

TEST(EncodeUtf8, WritesLoneSurrogatesAsReplacement) {
  std::string out;
  EncodeUtf8(u"a中\U0001F600", out);
  EXPECT_EQ(out, "a\xE4\xB8\xAD\xF0\x9F\x98\x80");
  out.clear();
  EncodeUtf8(std::u16string(1, u'\xD800') + u"x", out);
  EXPECT_EQ(out, "\xEF\xBF\xBDx");
}

// ASCII takes one byte, common CJK and Latin two, U+0080 and code points above U+FFFF four, and a
// lone low surrogate is written as U+FFFD.
TEST(Gb18030, EncodesByCharacterClass) {
  EXPECT_EQ(EncodedGb18030(u"a"), "a");
  EXPECT_EQ(EncodedGb18030(u"中文"), "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(EncodedGb18030(u"\u00E9"), "\xA8\xA6");
  EXPECT_EQ(EncodedGb18030(u"\u20AC"), "\xA2\xE3");
  EXPECT_EQ(EncodedGb18030(u"\u0080"), "\x81\x30\x81\x30");
  EXPECT_EQ(EncodedGb18030(u"\U0001F600"), "\x94\x39\xFC\x36");
  EXPECT_EQ(EncodedGb18030(std::u16string(1, u'\xDC00')), "\x84\x31\xA4\x37");  // U+FFFD
}

TEST(Gb18030, DecodesAndReplacesWhatIsInvalid) {
  EXPECT_EQ(DecodedGb18030("x\xD6\xD0y"), u"x中y");
  EXPECT_EQ(DecodedGb18030("\x94\x39\xFC\x36"), u"\U0001F600");
  EXPECT_EQ(DecodedGb18030("\x80"), u"\uFFFD");
  EXPECT_EQ(DecodedGb18030("\xFF" "a"), u"\uFFFDa");
  // A lead byte with a trail that cannot follow it: the trail is read again.
  EXPECT_EQ(DecodedGb18030("\x81" "\x20"), u"\uFFFD ");
  EXPECT_EQ(DecodedGb18030("\xD6"), u"\uFFFD");
  // A four-byte shape that ends early gives one U+FFFD, and the digit is read again as '0'.
  EXPECT_EQ(DecodedGb18030("\x81\x30"), u"\uFFFD0");
  // Trail bytes in the ASCII range belong to their character.
  EXPECT_EQ(DecodedGb18030("\x81\x7B"), u"亄");
}

TEST(Gb18030, EveryCharacterRoundTrips) {
  // All of Unicode survives GB18030, but for 24 private-use characters that
  // the C library's table cannot encode; they become U+FFFD.
  int lost = 0;
  // Each code point is built as UTF-16: U+1F600 less 0x10000 is 0xF600, whose top ten bits 0x3D
  // and low ten 0x200 give D83D DE00.
  for (char32_t c = 1; c < 0x110000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::u16string text;
    if (c < 0x10000) {
      text.push_back(static_cast<char16_t>(c));
    } else {
      text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    const std::u16string back = DecodedGb18030(EncodedGb18030(text));
    if (back != text) {
      // A loss must be a private-use code point and come back as a single U+FFFD.
      EXPECT_TRUE(c >= 0xE000 && c <= 0xF8FF) << "U+" << std::hex << static_cast<unsigned>(c);
      EXPECT_EQ(back, u"\uFFFD");
      ++lost;
    }
  }
  EXPECT_LE(lost, 24);
}

// Leads 0x81 to 0xFE with trails 0x40 to 0xFE but 0x7F, 126 × 190 = 23,940 pairs, must encode back
// to the same bytes.
TEST(Gb18030, EveryTwoByteSequenceRoundTrips) {
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string text = DecodedGb18030(bytes);
            EXPECT_EQ(EncodedGb18030(text), bytes) << std::hex << lead << " " << trail;
    }
  }
}

TEST(Gb18030, DecodesMixturesAsIconvDoes) {
  // A fixed seed draws the same mixtures on every run; the ASSERT stops at the first differing
  // round and names it.
  std::mt19937 random(18030);
  for (int round = 0; round < 5000; ++round) {
    const std::string bytes = Mixture(random, Gb18030Pieces(), 40);
    ASSERT_EQ(DecodedGb18030(bytes), reference::DecodeGb18030(bytes)) << "round " << round;
  }
}

TEST(Gb18030, EncodesMixturesAsIconvDoes) {
  std::mt19937 random(2028);
  for (int round = 0; round < 5000; ++round) {
    const std::u16string text = Mixture(random, Utf16Pieces(), 40);
    ASSERT_EQ(EncodedGb18030(text), reference::EncodeGb18030(text)) << "round " << round;
  }
}

TEST(Gb18030, LongRunsThatGoThroughIconv) {
  // Runs longer than the conversions hand iconv at once: lone bytes, pairs
  // of units, and lone halves with pairs between them.
  std::string shapes = "\xD6\xD0";
  // Repeats 1,500 times a four-byte shape broken at its third byte by 0xFF, 6,000 bytes between
  // two valid characters.
  for (int i = 0; i < 1500; ++i) shapes += "\x81\x30\xFF\x30";
  for (const std::string& bytes : {std::string(3000, '\x80'), shapes + "\xD6\xD0"})
    EXPECT_EQ(DecodedGb18030(bytes), reference::DecodeGb18030(bytes));
  std::u16string pairs, halves;
  for (int i = 0; i < 700; ++i) pairs += u"\U0001F600";
  // Each round puts a lone high and a lone low surrogate around a valid pair.
  for (int i = 0; i < 700; ++i) halves += std::u16string(1, u'\xD83D') + u"\U0001F600" + std::u16string(1, u'\xDE00');
  for (const std::u16string& text : {pairs, halves, u"中" + pairs + u"中"}) EXPECT_EQ(EncodedGb18030(text), reference::EncodeGb18030(text));
}

TEST(Gb18030, ConvertsWholeStrings) {
  EXPECT_EQ(Gb18030ToUtf8("\xB7\xD6\xCE\xF6\xCD\xEA\xB1\xCF\xA3\xA1"), "分析完毕！");
  EXPECT_EQ(Utf8ToGb18030("分析完毕！"), "\xB7\xD6\xCE\xF6\xCD\xEA\xB1\xCF\xA3\xA1");
}

}  // namespace
