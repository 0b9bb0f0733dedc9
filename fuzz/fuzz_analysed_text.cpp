// The analysed text built straight from a source's bytes, and the GB18030
// conversions that take characters from tables learnt from iconv, against the
// first way of making them: iconv alone (tests/gb18030_reference.h). The
// first byte of the input chooses where slices are cut; the rest is read
// twice: as it is, and as a choice of pieces from the property tests'
// alphabets, so that sequences iconv refuses and breaks inside four-byte
// shapes meet often.
#include <cstdint>
#include <string>
#include <string_view>

#include "analysed_text.h"
#include "decoding.h"
#include "encoding.h"
#include "fuzz_check.h"
#include "gb18030_reference.h"
#include "text_mixtures.h"

namespace {

// Slices of about `wanted` bytes, cut where SliceEnd allows, through
// appendSource, through decode-then-append, and through the reference; the
// analysed text they make.
std::string checkSlices(SourceEncoding encoding, std::string_view bytes, std::size_t wanted) {
  AnalysedTextBuilder straight, throughUtf16;
  reference::Builder first;
  for (std::size_t begin = 0; begin < bytes.size();) {
    const std::size_t end = SliceEnd(encoding, bytes, begin, wanted);
    check(end > begin);
    const std::string_view slice = bytes.substr(begin, end - begin);
    straight.appendSource(encoding, slice);
    std::u16string text;
    DecodeSource(encoding, slice, text);
    throughUtf16.append(text);
    first.appendSource(encoding, slice);
    begin = end;
  }
  const std::string expected = first.finish();
  check(straight.finish() == expected);
  check(throughUtf16.finish() == expected);
  return expected;
}

void checkAll(std::string_view bytes, std::size_t wanted) {
  for (const SourceEncoding encoding :
       {SourceEncoding::Gb18030, SourceEncoding::Utf8, SourceEncoding::Utf16LE, SourceEncoding::Utf16BE}) {
    // Cut or whole, the same text.
    check(checkSlices(encoding, bytes, wanted) == checkSlices(encoding, bytes, bytes.size() + 1));
  }

  std::u16string decoded;
  DecodeGb18030(bytes, decoded);
  check(decoded == reference::DecodeGb18030(bytes));

  // The bytes as UTF-16 units, surrogates and all.
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8));
  std::string encoded;
  EncodeGb18030(units, encoded);
  check(encoded == reference::EncodeGb18030(units));

  check(AnalysedTextOfSource(bytes) == reference::AnalysedTextOfSource(bytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t wanted = 1 + data[0] % 32;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  checkAll(bytes, wanted);

  std::string pieces;
  for (const char c : bytes) {
    const auto choice = static_cast<unsigned char>(c);
    pieces += choice % 2 == 0 ? Gb18030Pieces()[choice / 2 % Gb18030Pieces().size()]
                              : Utf8Pieces()[choice / 2 % Utf8Pieces().size()];
  }
  checkAll(pieces, wanted);
  return 0;
}
