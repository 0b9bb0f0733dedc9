/*
 * Checks how raw source bytes are classed and turned into UTF-16 text. Detection looks at a byte
 * order mark first, then at whether the bytes are valid UTF-8, and otherwise settles on GB18030,
 * while a NUL character rejects the bytes as not text. The incremental FormatDetector must agree
 * with DetectSourceFormat however the input is split. Decoding turns CR LF and a lone CR into LF
 * and bad bytes into U+FFFD, and SliceEnd must choose cuts that leave the decoded text unchanged.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "decoding.h"

namespace {

// UTF-8 is chosen only for valid input holding at least one multibyte sequence, so empty and plain
// ASCII input land on GB18030, as do a sequence cut off at the end and one bad byte 40 bytes after
// a valid sequence.
TEST(DetectSourceFormat, ByteOrderMarkThenUtf8ThenGb18030) {
  const struct {
    const char* name;
    std::string bytes;
    std::optional<SourceEncoding> encoding;  // std::nullopt: not text
    // Length of the mark to skip: 3 for the UTF-8 mark, 2 for either UTF-16 mark, 0 when there is
    // none.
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
      {"UTF-16 mark alone", "\xFF\xFE", SourceEncoding::Utf16LE, 2},
      {"half a UTF-8 mark", "\xEF\xBB", SourceEncoding::Gb18030},
      {"UTF-8 cut short at the end", "a\xE4\xB8\xAD\xE4\xB8", SourceEncoding::Gb18030},
      {"a four-byte UTF-8 sequence", "x\xF0\x9F\x98\x80y", SourceEncoding::Utf8},
      {"UTF-8, then a bad byte far on", "\xE4\xB8\xAD" + std::string(40, 'a') + "\xFF", SourceEncoding::Gb18030},
      {"UTF-8, then a NUL far on", "\xE4\xB8\xAD" + std::string(40, 'a') + std::string(1, '\0'), std::nullopt},
      {"a sequence broken by ASCII", "\xE4\xB8" "a", SourceEncoding::Gb18030},
      // Past the first blocks of plain ASCII that are looked at whole.
      {"a NUL after 150 bytes of ASCII", std::string(150, 'a') + std::string(1, '\0') + "b", std::nullopt},
      {"UTF-8 after 150 bytes of ASCII", std::string(150, 'a') + "\xE4\xB8\xAD" + std::string(70, 'b'),
       SourceEncoding::Utf8},
      {"GBK after 150 bytes of ASCII", std::string(150, 'a') + "\xD6\xD0", SourceEncoding::Gb18030},
  };
  // Fed whole, and fed in two and in three pieces cut at every place: the
  // format is the same.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // ASSERT_EQ inside the lambda returns only from the lambda, so when presence differs the field
    // checks are skipped for that call and the other cuts still run.
    const auto check = [&](const std::optional<SourceFormat>& format) {
      ASSERT_EQ(format.has_value(), c.encoding.has_value());
      if (!format) return;
      EXPECT_EQ(format->encoding, *c.encoding);
      EXPECT_EQ(format->bomLength, c.bom);
    };
    check(DetectSourceFormat(c.bytes));
    const std::string_view bytes = c.bytes;
    // Every pair of cuts with first <= second is tried, empty pieces included, so n bytes give
    // (n+1)(n+2)/2 runs, 15 for 4 bytes; a mark, a multibyte sequence or a NUL split across feeds
    // must still be found.
    for (std::size_t first = 0; first <= bytes.size(); ++first) {
      for (std::size_t second = first; second <= bytes.size(); ++second) {
        SCOPED_TRACE("cut at " + std::to_string(first) + " and " + std::to_string(second));
        FormatDetector detector;
        detector.feed(bytes.substr(0, first));
        detector.feed(bytes.substr(first, second - first));
        detector.feed(bytes.substr(second));
        check(detector.finish());
      }
    }
  }
}

// A CR CR LF yields two line breaks, a lone CR then a CR LF pair; in UTF-16 a lone high surrogate
// or a trailing odd byte becomes one U+FFFD, and the unit after the surrogate is kept.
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
  // A NUL byte makes decoding refuse the whole input instead of yielding text.
  EXPECT_EQ(DecodeSourceText(std::string("\0", 1)), std::nullopt);
}

// For each wanted size from 0 to the length, the bytes are cut with SliceEnd and each slice
// decoded onto one string, which must equal the whole decoded at once; a cut between CR and LF
// would give two line breaks.
TEST(SliceEnd, CutsNeverChangeTheDecoding) {
  const struct {
    const char* name;
    SourceEncoding encoding;
    std::string bytes;
  } cases[] = {
      {"GB18030", SourceEncoding::Gb18030, "a\r\n\xD6\xD0\r\r\n\x95\x32\x82\x36 \x81\x7B\xFF\n\r"},
      // Nothing below 0x30 to cut after: a byte below 0x80 that follows one
      // above goes on its sequence, valid or not.
      // A line break inside what has the shape of a four-byte sequence: the
      // sequence is decoded whole, whatever the cut.
      {"GB18030 break inside a shape", SourceEncoding::Gb18030,
       "a\x81\x36\n\x81\x30\xA6\x35 b\x81\x30\r\n\x81\x36\xA6\x35"},
      {"GB18030 without spaces", SourceEncoding::Gb18030,
       "ab\x81\x40" "cd\x81\x35\x7B{{\xD6\xD0xy\x95\x32\x82\x36zz\x81\x30\x81qq\xFF\x7F\x41" "B"},
      {"UTF-8", SourceEncoding::Utf8, "a\r\n\xE4\xB8\xAD\r\r\n\xF0\x9F\x98\x80 \xE4\xB8\n\r"},
      {"UTF-16 LE", SourceEncoding::Utf16LE, std::string("a\0\r\0\n\0\x3D\xD8\x00\xDE\r\0\r\0\n\0\x2D\x4E", 18)},
      {"UTF-16 BE", SourceEncoding::Utf16BE, std::string("\0a\0\r\0\n\xD8\x3D\xDE\x00\0\r\0\r\0\n\x4E\x2D", 18)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string whole;
    // DecodeSource appends to its third argument, which is how the slices build up one string.
    DecodeSource(c.encoding, c.bytes, whole);
    for (std::size_t wanted = 0; wanted <= c.bytes.size(); ++wanted) {
      SCOPED_TRACE("slices of " + std::to_string(wanted));
      std::u16string sliced;
      for (std::size_t begin = 0; begin < c.bytes.size();) {
        const std::size_t end = SliceEnd(c.encoding, c.bytes, begin, wanted);
        // Each slice must advance even when 0 bytes are wanted; the ASSERT ends the test instead
        // of looping forever.
        ASSERT_GT(end, begin);
        DecodeSource(c.encoding, std::string_view(c.bytes).substr(begin, end - begin), sliced);
        begin = end;
      }
      EXPECT_EQ(sliced, whole);
    }
  }
  // A long line without spaces is still cut near where it was asked.
  EXPECT_EQ(SliceEnd(SourceEncoding::Gb18030, std::string(100, '{'), 0, 10), 10u);
}

}  // namespace
