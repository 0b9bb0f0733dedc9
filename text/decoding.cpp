#include "decoding.h"

#include <algorithm>
#include <cstring>

#include "encoding.h"
#include "gb18030_table.h"

namespace {

bool startsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

char16_t utf16Unit(std::string_view bytes, std::size_t i, SourceEncoding encoding) {
  const auto first = static_cast<unsigned char>(bytes[i]);
  const auto second = static_cast<unsigned char>(bytes[i + 1]);
  return encoding == SourceEncoding::Utf16LE ? static_cast<char16_t>(first | second << 8)
                                             : static_cast<char16_t>(first << 8 | second);
}

bool holdsNulUnit(std::string_view bytes, SourceEncoding encoding) {
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    if (utf16Unit(bytes, i, encoding) == 0) return true;
  return false;
}

// UTF-16 with every lone surrogate, and an odd last byte, as U+FFFD.
void decodeUtf16(std::string_view bytes, SourceEncoding encoding, std::u16string& out) {
  const std::size_t units = bytes.size() / 2;
  out.reserve(out.size() + units + 1);
  for (std::size_t k = 0; k < units; ++k) {
    const char16_t u = utf16Unit(bytes, 2 * k, encoding);
    if (IsHighSurrogate(u) && k + 1 < units && IsLowSurrogate(utf16Unit(bytes, 2 * k + 2, encoding))) {
      out.push_back(u);
      out.push_back(utf16Unit(bytes, 2 * ++k, encoding));
    } else {
      out.push_back(IsHighSurrogate(u) || IsLowSurrogate(u) ? kReplacementCharacter : u);
    }
  }
  if (bytes.size() % 2 != 0) out.push_back(kReplacementCharacter);
}

// Turns every CR LF and lone CR in out[from..] into '\n'.
void normaliseBreaks(std::u16string& out, std::size_t from) {
  const auto first = std::find(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), u'\r');
  std::size_t write = static_cast<std::size_t>(first - out.begin());
  for (std::size_t read = write; read < out.size(); ++read) {
    if (out[read] == u'\r') {
      out[write++] = u'\n';
      if (read + 1 < out.size() && out[read + 1] == u'\n') ++read;
    } else {
      out[write++] = out[read];
    }
  }
  out.resize(write);
}

// Whether bytes[i] is an ASCII character of its own in GB18030: below 0x80,
// and inside no sequence that may start up to three bytes before it, cut by
// shape as the decoding cuts them (see Gb18030SequenceLength): "\x81\x36\n\x81"
// is one such sequence, whatever iconv then makes of it.
bool gbStandsAlone(std::string_view bytes, std::size_t i) {
  if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  for (std::size_t back = 1; back <= 3 && back <= i; ++back)
    if (static_cast<unsigned char>(bytes[i - back]) >= 0x80 && Gb18030SequenceLength(bytes, i - back) > back)
      return false;
  return true;
}

}  // namespace

std::optional<SourceFormat> DetectSourceFormat(std::string_view bytes) {
  if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")) {
    const auto encoding = bytes[0] == '\xFF' ? SourceEncoding::Utf16LE : SourceEncoding::Utf16BE;
    if (holdsNulUnit(bytes.substr(2), encoding)) return std::nullopt;
    return SourceFormat{encoding, 2};
  }
  if (std::memchr(bytes.data(), 0, bytes.size()) != nullptr) return std::nullopt;
  if (startsWith(bytes, "\xEF\xBB\xBF")) return SourceFormat{SourceEncoding::Utf8, 3};
  const Utf8Check utf8 = CheckUtf8(bytes);
  if (utf8.valid && utf8.multibyte) return SourceFormat{SourceEncoding::Utf8, 0};
  return SourceFormat{SourceEncoding::Gb18030, 0};
}

void DecodeSource(SourceEncoding encoding, std::string_view bytes, std::u16string& out) {
  const std::size_t from = out.size();
  switch (encoding) {
    case SourceEncoding::Utf8:
      DecodeUtf8(bytes, out);
      break;
    case SourceEncoding::Gb18030:
      DecodeGb18030(bytes, out);
      break;
    case SourceEncoding::Utf16LE:
    case SourceEncoding::Utf16BE:
      decodeUtf16(bytes, encoding, out);
      break;
  }
  normaliseBreaks(out, from);
}

std::size_t SliceEnd(SourceEncoding encoding, std::string_view bytes, std::size_t begin,
                     std::size_t wanted) {
  if (bytes.size() - begin <= wanted) return bytes.size();
  wanted = std::max<std::size_t>(wanted, 1);  // a slice holds a byte at least
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (encoding == SourceEncoding::Utf16LE || encoding == SourceEncoding::Utf16BE) {
    // After a whole unit that is neither a CR nor the first half of a pair.
    for (std::size_t cut = begin + wanted + wanted % 2; cut + 1 < bytes.size(); cut += 2) {
      const char16_t before = utf16Unit(bytes, cut - 2, encoding);
      if (before != u'\r' && !IsHighSurrogate(before)) return cut;
    }
    return bytes.size();
  }
  for (std::size_t cut = begin + wanted; cut < bytes.size(); ++cut) {
    if (byte(cut - 1) == '\r') continue;
    // UTF-8: before any byte that continues no sequence. GB18030: after an
    // ASCII character that stands alone, which ends the run of sequences
    // before it.
    const bool safe = encoding == SourceEncoding::Utf8 ? (byte(cut) & 0xC0) != 0x80 : gbStandsAlone(bytes, cut - 1);
    if (safe) return cut;
  }
  return bytes.size();
}

std::optional<std::u16string> DecodeSourceText(std::string_view bytes) {
  const std::optional<SourceFormat> format = DetectSourceFormat(bytes);
  if (!format) return std::nullopt;
  std::u16string text;
  DecodeSource(format->encoding, bytes.substr(format->bomLength), text);
  return text;
}
