#include "encoding.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "byte_search.h"
#include "gb18030_table.h"
#include "pending_output.h"
#include "iconv_converter.h"

static_assert(std::endian::native == std::endian::little, "iconv is asked for UTF-16LE");

namespace {

// The two conversions with GB18030, opened once per thread. The C library
// always has them.
IconvConverter& opened(IconvConverter& converter, const char* what) {
  if (!converter.isOpen()) throw std::runtime_error(std::string("iconv cannot convert ") + what);
  return converter;
}

IconvConverter& gbToUtf16() {
  thread_local IconvConverter converter("UTF-16LE", "GB18030");
  return opened(converter, "GB18030 to UTF-16LE");
}

IconvConverter& utf16ToGb() {
  thread_local IconvConverter converter("GB18030", "UTF-16LE");
  return opened(converter, "UTF-16LE to GB18030");
}

// Decodes a run of non-ASCII GB18030 bytes through iconv; each byte becomes
// at most one unit, a byte that starts nothing valid one U+FFFD. The run is
// never cut: after a byte it cannot take, iconv goes on at the next byte,
// which may take bytes of the sequences that follow by shape.
void decodeGbRun(std::string_view run, PendingUnits& out) {
  std::u16string large;
  const bool fits = run.size() <= PendingUnits::kLargestRoom;
  if (!fits) large.resize(run.size());
  char16_t* const start = fits ? out.room(run.size()) : large.data();
  char* target = reinterpret_cast<char*>(start);
  std::size_t targetLeft = run.size() * sizeof(char16_t);
  gbToUtf16().convertAll(run, 1, kUtf16LeReplacement, target, targetLeft);
  const std::size_t written = run.size() - targetLeft / sizeof(char16_t);
  if (fits)
    out.advance(written);
  else
    out.put(large.data(), written);
}

// Encodes a run of non-ASCII UTF-16 units through iconv; each unit becomes at
// most 4 bytes, a lone surrogate (or a pair cut off at the end of the run)
// U+FFFD. The run goes a piece at a time, never cut inside a pair.
void encodeGbRun(std::u16string_view run, PendingBytes& out) {
  constexpr std::size_t kPiece = PendingBytes::kLargestRoom / 4;
  while (!run.empty()) {
    std::size_t take = std::min(run.size(), kPiece);
    if (take < run.size() && IsHighSurrogate(run[take - 1])) --take;
    char* target = out.room(take * 4);
    std::size_t targetLeft = take * 4;
    const std::string_view units(reinterpret_cast<const char*>(run.data()), take * sizeof(char16_t));
    utf16ToGb().convertAll(units, sizeof(char16_t), kGb18030Replacement, target, targetLeft);
    out.advance(take * 4 - targetLeft);
    run.remove_prefix(take);
  }
}

// Widens the ASCII bytes from i on, eight at a time; returns where they end.
std::size_t widenAsciiFrom(std::string_view bytes, std::size_t i, PendingUnits& out) {
  for (; i + 8 <= bytes.size(); i += 8) {
    const std::uint64_t word = LoadWord(bytes.data() + i);
    char16_t* target = out.room(8);
    for (int k = 0; k < 8; ++k) target[k] = static_cast<char16_t>((word >> (8 * k)) & 0xFF);
    const std::uint64_t high = word & 0x8080808080808080u;
    if (high != 0) {
      const auto ascii = static_cast<std::size_t>(std::countr_zero(high)) / 8;
      out.advance(ascii);
      return i + ascii;
    }
    out.advance(8);
  }
  for (; i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80; ++i)
    out.put(static_cast<unsigned char>(bytes[i]));
  return i;
}

void appendCodePoint(char32_t c, std::u16string& out) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// Appends ASCII bytes as UTF-16 units.
void widenAscii(std::string_view ascii, std::u16string& out) {
  const std::size_t base = out.size();
  out.resize(base + ascii.size());
  for (std::size_t k = 0; k < ascii.size(); ++k) out[base + k] = static_cast<unsigned char>(ascii[k]);
}

// Length of the ASCII prefix of bytes, eight at a time.
std::size_t asciiPrefix(std::string_view bytes) {
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    if (LoadWord(bytes.data() + i) & 0x8080808080808080u) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

}  // namespace

Utf8Check CheckUtf8(std::string_view bytes) {
  Utf8Check check;
  std::size_t i = 0;
  while (true) {
    i += asciiPrefix(bytes.substr(i));
    if (i >= bytes.size()) return check;
    const Utf8Sequence sequence = Utf8SequenceAt(bytes, i);
    if (!sequence.valid) return {false, check.multibyte};
    check.multibyte = true;
    i += sequence.length;
  }
}

void DecodeUtf8(std::string_view bytes, std::u16string& out) {
  out.reserve(out.size() + bytes.size());
  std::size_t i = 0;
  while (true) {
    const std::size_t ascii = asciiPrefix(bytes.substr(i));
    widenAscii(bytes.substr(i, ascii), out);
    i += ascii;
    if (i >= bytes.size()) return;
    const Utf8Sequence sequence = Utf8SequenceAt(bytes, i);
    if (sequence.valid)
      appendCodePoint(sequence.codePoint, out);
    else
      out.push_back(kReplacementCharacter);
    i += sequence.length;
  }
}

void EncodeUtf8(std::u16string_view text, std::string& out) {
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      c = kReplacementCharacter;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

void DecodeGb18030(std::string_view bytes, std::u16string& out) {
  out.reserve(out.size() + bytes.size());
  PendingUnits pending(out);
  const Gb18030Table* table = nullptr;  // not needed for ASCII
  std::size_t i = 0;
  while (true) {
    i = widenAsciiFrom(bytes, i, pending);
    if (i == bytes.size()) break;
    if (table == nullptr) table = &Gb18030Table::instance();
    // The run of multi-byte sequences that starts here, cut by shape. Each
    // sequence that iconv decodes to one unit on its own is taken from the
    // table; from the first that it does not, the rest of the run goes
    // through iconv as one piece, as it always did, unless that rest is one
    // byte (a Latin-1 letter before a space, say), which the table knows too.
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x80) {
      const std::size_t length = Gb18030SequenceLength(bytes, i);
      const char16_t unit = table->sequence(bytes.data() + i, length).unit;
      if (unit == 0) {
        const std::size_t end = Gb18030RunEnd(bytes, i);
        const char16_t alone = end == i + 1 ? table->alone(static_cast<unsigned char>(bytes[i])) : 0;
        if (alone != 0)
          pending.put(alone);
        else
          decodeGbRun(bytes.substr(i, end - i), pending);
        i = end;
        break;
      }
      pending.put(unit);
      i += length;
    }
  }
  pending.flush();
}

void EncodeGb18030(std::u16string_view text, std::string& out) {
  out.reserve(out.size() + text.size());
  PendingBytes pending(out);
  const Gb18030Table* table = nullptr;  // not needed for ASCII
  std::size_t i = 0;
  while (true) {
    i = NarrowAscii(text, i, pending, false);
    if (i == text.size()) break;
    if (table == nullptr) table = &Gb18030Table::instance();
    // Characters of the BMP by the table. Surrogates go through iconv, a
    // stretch of them at a time, which pairs them and writes U+FFFD for the
    // lone ones as it always did; so do the characters the table cannot hold.
    while (i < text.size() && text[i] >= 0x80) {
      const char16_t c = text[i];
      if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
        std::size_t end = i + 1;
        while (end < text.size() && (IsHighSurrogate(text[end]) || IsLowSurrogate(text[end]))) ++end;
        encodeGbRun(text.substr(i, end - i), pending);
        i = end;
        continue;
      }
      const Gb18030Table::Encoding encoding = table->encode(c);
      if (encoding.length == 0) {
        encodeGbRun(text.substr(i, 1), pending);
      } else {
        std::memcpy(pending.room(4), &encoding.bytes, 4);
        pending.advance(encoding.length);
      }
      ++i;
    }
  }
  pending.flush();
}

std::string Gb18030ToUtf8(std::string_view bytes) {
  std::u16string text;
  DecodeGb18030(bytes, text);
  std::string out;
  EncodeUtf8(text, out);
  return out;
}

std::string Utf8ToGb18030(std::string_view bytes) {
  std::u16string text;
  DecodeUtf8(bytes, text);
  std::string out;
  EncodeGb18030(text, out);
  return out;
}
