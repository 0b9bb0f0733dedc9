// Every BMP character and every two- and four-byte GB18030 sequence: the
// conversions, which take what they can from tables learnt from iconv, give
// what iconv alone gave (tests/gb18030_reference.h), byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "analysed_text.h"
#include "encoding.h"
#include "gb18030_reference.h"
#include "support.h"

namespace {

std::string hex(std::string_view bytes) {
  std::string out;
  char digits[4];
  for (const char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(c));
    out += digits;
  }
  return out;
}

std::string hex(std::u16string_view units) {
  std::string out;
  char digits[6];
  for (const char16_t u : units) {
    std::snprintf(digits, sizeof digits, "%04X ", static_cast<unsigned>(u));
    out += digits;
  }
  return out;
}

std::string analysed(SourceEncoding encoding, std::string_view bytes) {
  AnalysedTextBuilder builder;
  builder.appendSource(encoding, bytes);
  return builder.finish();
}

std::string referenceAnalysed(SourceEncoding encoding, std::string_view bytes) {
  reference::Builder builder;
  builder.appendSource(encoding, bytes);
  return builder.finish();
}

// Checks one input both ways; says which input when they differ.
void expectSameAsIconv(std::string_view bytes) {
  EXPECT_EQ(hex(DecodedGb18030(bytes)), hex(reference::DecodeGb18030(bytes))) << "decoding " << hex(bytes);
  EXPECT_EQ(hex(analysed(SourceEncoding::Gb18030, bytes)), hex(referenceAnalysed(SourceEncoding::Gb18030, bytes)))
      << "analysed text of " << hex(bytes);
}

TEST(Gb18030Exhaustive, EveryBmpCharacterEncodesAsIconvWritesIt) {
  std::u16string all;
  for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::u16string one(1, static_cast<char16_t>(c));
    all += one;
    ASSERT_EQ(hex(EncodedGb18030(one)), hex(reference::EncodeGb18030(one))) << "U+" << hex(one);
    std::string utf8;
    EncodeUtf8(one, utf8);
    ASSERT_EQ(hex(analysed(SourceEncoding::Utf8, utf8)), hex(referenceAnalysed(SourceEncoding::Utf8, utf8)))
        << "UTF-8 " << hex(utf8);
  }
  // All of them in one run, and as one UTF-8 source.
  EXPECT_EQ(EncodedGb18030(all), reference::EncodeGb18030(all));
  std::string utf8;
  EncodeUtf8(all, utf8);
  EXPECT_EQ(analysed(SourceEncoding::Utf8, utf8), referenceAnalysed(SourceEncoding::Utf8, utf8));
}

TEST(Gb18030Exhaustive, EveryTwoBytesThatStartWithALeadByte) {
  // Trail bytes of every value: valid pairs, pairs iconv refuses, lead bytes
  // before ASCII, CR and LF, and the start of a four-byte shape. Each alone,
  // and inside a run between two characters that pass as they stand.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x00; trail <= 0xFF; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      expectSameAsIconv(pair);
      expectSameAsIconv("\xD6\xD0" + pair + "\xD6\xD0\n");
      if (HasFailure()) return;
    }
  }
}

TEST(Gb18030Exhaustive, EveryByteAboveAsciiAloneAndBeforeEachAsciiByte) {
  // A run of one byte: Latin-1 letters before a space, bytes that start
  // nothing, lead bytes with nothing after them.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    expectSameAsIconv(byte);
    for (int next = 0x00; next <= 0x7F; ++next) expectSameAsIconv(byte + static_cast<char>(next));
    if (HasFailure()) return;
  }
}

TEST(Gb18030Exhaustive, EveryFourByteShape) {
  // Lead, digit, lead, digit: the BMP range, the supplementary range and the
  // sequences nothing is assigned to. Each on a line of its own, after a
  // character of two bytes in the same run, and cut short by the end; the
  // lines of one lead and digit are checked together, then one by one when
  // they differ.
  for (int first = 0x81; first <= 0xFE; ++first) {
    for (int second = 0x30; second <= 0x39; ++second) {
      std::string lines;
      for (int third = 0x81; third <= 0xFE; ++third) {
        for (int fourth = 0x30; fourth <= 0x39; ++fourth) {
          const std::string sequence{static_cast<char>(first), static_cast<char>(second), static_cast<char>(third),
                                     static_cast<char>(fourth)};
          lines += sequence + "\n" + "\xD6\xD0" + sequence + "\r\n";
        }
        lines += std::string{static_cast<char>(first), static_cast<char>(second), static_cast<char>(third)} + "\n";
      }
      const bool same = DecodedGb18030(lines) == reference::DecodeGb18030(lines) &&
                        analysed(SourceEncoding::Gb18030, lines) == referenceAnalysed(SourceEncoding::Gb18030, lines);
      if (same) continue;
      for (std::size_t begin = 0; begin < lines.size();) {
        const std::size_t end = lines.find('\n', begin) + 1;
        expectSameAsIconv(std::string_view(lines).substr(begin, end - begin));
        begin = end;
      }
      FAIL() << "sequences that start " << hex(lines.substr(0, 2));
    }
  }
}

TEST(Utf8Exhaustive, EveryThreeByteShape) {
  // A first byte E0..EF and any two bytes after it: read first as three
  // bytes, else the longer way. Decoding, checking and the analysed text
  // agree with a plain reading, a byte at a time.
  for (int first = 0xE0; first <= 0xEF; ++first) {
    for (int second = 0x00; second <= 0xFF; ++second) {
      std::string lines;
      for (int third = 0x00; third <= 0xFF; ++third) {
        const std::string sequence{static_cast<char>(first), static_cast<char>(second), static_cast<char>(third)};
        std::string again;
        EncodeUtf8(reference::DecodeUtf8(sequence), again);
        ASSERT_EQ(CheckUtf8(sequence).valid, again == sequence) << hex(sequence);
        lines += sequence + "\n";
      }
      std::u16string decoded;
      DecodeUtf8(lines, decoded);
      ASSERT_EQ(hex(decoded), hex(reference::DecodeUtf8(lines))) << "sequences that start " << hex(lines.substr(0, 2));
      ASSERT_EQ(hex(analysed(SourceEncoding::Utf8, lines)), hex(referenceAnalysed(SourceEncoding::Utf8, lines)))
          << "sequences that start " << hex(lines.substr(0, 2));
    }
  }
}

TEST(Gb18030Table, ThreadsFillItTogether) {
  // Each test runs in a process of its own, so the table starts empty here:
  // four threads fill it at once, each going through the characters and
  // sequences in its own order.
  std::u16string characters;
  std::string pairs;
  for (char32_t c = 0x80; c <= 0xFFFF; ++c)
    if (c < 0xD800 || c > 0xDFFF) characters.push_back(static_cast<char16_t>(c));
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) pairs += {static_cast<char>(lead), static_cast<char>(trail), ' '};
  const std::string encoded = reference::EncodeGb18030(characters);
  const std::u16string decoded = reference::DecodeGb18030(pairs);
  std::vector<std::string> encodedBy(4);
  std::vector<std::u16string> decodedBy(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Backwards for odd threads: the pages are met in another order.
      std::u16string ownCharacters = characters;
      if (t % 2 == 1) std::reverse(ownCharacters.begin(), ownCharacters.end());
      EncodeGb18030(ownCharacters, encodedBy[t]);
      DecodeGb18030(pairs, decodedBy[t]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < 4; ++t) {
    if (t % 2 == 0) {
      EXPECT_EQ(encodedBy[t], encoded) << "thread " << t;
    }
    EXPECT_EQ(decodedBy[t], decoded) << "thread " << t;
  }
  // The reversed threads' bytes, read back, are the characters reversed.
  std::u16string back;
  DecodeGb18030(encodedBy[1], back);
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, reference::DecodeGb18030(encoded));
}

}  // namespace
