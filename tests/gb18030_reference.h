#pragma once

// The analysed text as the tools first built it: every character that is not
// ASCII through iconv, on the way in and on the way out, with no table. The
// fast conversions are held to it byte for byte by the tests, the fuzz target
// and the benchmark; the programs never use it.
//
//   reference::DecodeGb18030("x\xD6\xD0")        -> u"x中"
//   reference::EncodeGb18030(u"\U0001F600")      -> "\x94\x39\xFC\x36"
//   reference::AnalysedTextOfSource("a\rb")      -> "a\r\nb\r\n"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "decoding.h"
#include "encoding.h"
#include "iconv_converter.h"

namespace reference {

namespace detail {

inline IconvConverter& opened(IconvConverter& converter) {
  if (!converter.isOpen()) throw std::runtime_error("iconv cannot convert GB18030");
  return converter;
}

inline IconvConverter& gbToUtf16() {
  thread_local IconvConverter converter("UTF-16LE", "GB18030");
  return opened(converter);
}

inline IconvConverter& utf16ToGb() {
  thread_local IconvConverter converter("GB18030", "UTF-16LE");
  return opened(converter);
}

inline std::size_t asciiPrefix(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

// 4 when the second byte is a digit, 2 for any other trail byte, else 1.
inline std::size_t sequenceLength(std::string_view bytes, std::size_t i) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  if (lead < 0x81 || lead > 0xFE || i + 1 >= bytes.size()) return 1;
  const auto trail = static_cast<unsigned char>(bytes[i + 1]);
  if (trail >= 0x30 && trail <= 0x39) return bytes.size() - i < 4 ? bytes.size() - i : 4;
  if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) return 2;
  return 1;
}

inline void decodeRun(std::string_view run, std::u16string& out) {
  const std::size_t base = out.size();
  out.resize(base + run.size());
  char* target = reinterpret_cast<char*>(out.data() + base);
  std::size_t targetLeft = run.size() * sizeof(char16_t);
  gbToUtf16().convertAll(run, 1, kUtf16LeReplacement, target, targetLeft);
  out.resize(out.size() - targetLeft / sizeof(char16_t));
}

inline void encodeRun(std::u16string_view run, std::string& out) {
  const std::size_t base = out.size();
  out.resize(base + run.size() * 4);
  char* target = out.data() + base;
  std::size_t targetLeft = run.size() * 4;
  const std::string_view units(reinterpret_cast<const char*>(run.data()), run.size() * sizeof(char16_t));
  utf16ToGb().convertAll(units, sizeof(char16_t), kGb18030Replacement, target, targetLeft);
  out.resize(out.size() - targetLeft);
}

// Every CR LF and lone CR as '\n'.
inline void normaliseBreaks(std::u16string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      out.push_back(u'\n');
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  text = std::move(out);
}

}  // namespace detail

// ASCII as it stands; each run of multi-byte sequences, cut by their shape,
// through iconv, which writes U+FFFD for a byte that starts nothing valid and
// goes on at the next byte.
inline std::u16string DecodeGb18030(std::string_view bytes) {
  std::u16string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t ascii = detail::asciiPrefix(bytes.substr(i));
    for (std::size_t k = 0; k < ascii; ++k) out.push_back(static_cast<unsigned char>(bytes[i + k]));
    i += ascii;
    const std::size_t start = i;
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x80) i += detail::sequenceLength(bytes, i);
    if (i > start) detail::decodeRun(bytes.substr(start, i - start), out);
  }
  return out;
}

// ASCII as it stands; each run of other units through iconv, which writes
// U+FFFD's bytes for what it cannot encode.
inline std::string EncodeGb18030(std::u16string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] < 0x80) out.push_back(static_cast<char>(text[i++]));
    std::size_t end = i;
    while (end < text.size() && text[end] >= 0x80) ++end;
    if (end > i) detail::encodeRun(text.substr(i, end - i), out);
    i = end;
  }
  return out;
}

// UTF-8 a byte at a time, each maximal ill-formed subsequence one U+FFFD.
inline std::u16string DecodeUtf8(std::string_view bytes) {
  std::u16string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    if (first < 0x80) {
      out.push_back(first);
      ++i;
      continue;
    }
    // How many bytes follow, and the range the first of them must lie in.
    int trailing = -1;
    unsigned char low = 0x80, high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
      trailing = 1;
    } else if (first == 0xE0) {
      trailing = 2;
      low = 0xA0;
    } else if ((first >= 0xE1 && first <= 0xEC) || first == 0xEE || first == 0xEF) {
      trailing = 2;
    } else if (first == 0xED) {
      trailing = 2;
      high = 0x9F;
    } else if (first == 0xF0) {
      trailing = 3;
      low = 0x90;
    } else if (first >= 0xF1 && first <= 0xF3) {
      trailing = 3;
    } else if (first == 0xF4) {
      trailing = 3;
      high = 0x8F;
    }
    char32_t c = first & (0x3Fu >> (trailing < 0 ? 0 : trailing));
    std::size_t length = 1;
    bool valid = trailing >= 0;
    for (int k = 1; valid && k <= trailing; ++k) {
      const bool in = i + length < bytes.size() && static_cast<unsigned char>(bytes[i + length]) >= (k == 1 ? low : 0x80) &&
                      static_cast<unsigned char>(bytes[i + length]) <= (k == 1 ? high : 0xBF);
      if (!in) {
        valid = false;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(bytes[i + length]) & 0x3Fu);
      ++length;
    }
    if (!valid) {
      out.push_back(kReplacementCharacter);
    } else if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    i += length;
  }
  return out;
}

// DecodeSource with the GB18030 and UTF-8 above; UTF-16 decodes as the
// programs decode it.
inline std::u16string DecodeSource(SourceEncoding encoding, std::string_view bytes) {
  std::u16string text;
  if (encoding == SourceEncoding::Utf16LE || encoding == SourceEncoding::Utf16BE) {
    ::DecodeSource(encoding, bytes, text);
    return text;
  }
  text = encoding == SourceEncoding::Gb18030 ? DecodeGb18030(bytes) : DecodeUtf8(bytes);
  detail::normaliseBreaks(text);
  return text;
}

// The analysed text built from UTF-16 text given in pieces, as
// AnalysedTextBuilder does, without a position map.
class Builder {
 public:
  void append(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      if (IsLineBreak(text[i])) {
        text_ += "\r\n";
        lineOpen_ = false;
        ++i;
      } else if (text[i] < 0x80) {
        text_.push_back(static_cast<char>(text[i++]));
        lineOpen_ = true;
      } else {
        std::size_t end = i;
        while (end < text.size() && text[end] >= 0x80 && !IsLineBreak(text[end])) ++end;
        text_ += EncodeGb18030(text.substr(i, end - i));
        lineOpen_ = true;
        i = end;
      }
    }
  }
  // One slice of a source, decoded then appended.
  void appendSource(SourceEncoding encoding, std::string_view bytes) { append(DecodeSource(encoding, bytes)); }
  std::string finish() {
    if (lineOpen_) text_ += "\r\n";
    lineOpen_ = false;
    return std::move(text_);
  }

 private:
  std::string text_;
  bool lineOpen_ = false;
};

// The analysed text of a file, slice by slice as the programs cut it.
inline std::optional<std::string> AnalysedTextOfSource(std::string_view bytes,
                                                       std::size_t sliceBytes = std::size_t{1} << 20) {
  const std::optional<SourceFormat> format = DetectSourceFormat(bytes);
  if (!format) return std::nullopt;
  const std::string_view body = bytes.substr(format->bomLength);
  Builder builder;
  for (std::size_t begin = 0; begin < body.size();) {
    const std::size_t end = SliceEnd(format->encoding, body, begin, sliceBytes);
    builder.appendSource(format->encoding, body.substr(begin, end - begin));
    begin = end;
  }
  return builder.finish();
}

}  // namespace reference
