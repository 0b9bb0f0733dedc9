/*
 * Detects how a source is encoded and decodes it to UTF-16, turning every CR LF and lone CR into
 * '\n'. DetectSourceFormat picks the encoding and the length of its byte-order mark, and
 * DecodeSource decodes the bytes after that mark. AnalysedTextOfSource decodes in slices whose
 * ends SliceEnd chooses, so that no character or CR LF is split, and feeds them to
 * AnalysedTextBuilder.
 */
#include "source_text.h"

#include <algorithm>
#include <cstring>

#include "encoding.h"

namespace {

constexpr char16_t kReplacement = u'\uFFFD';
constexpr std::size_t kSliceBytes = std::size_t{1} << 20;

bool startsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

char16_t utf16Unit(std::string_view bytes, std::size_t i, SourceEncoding encoding) {
  const auto first = static_cast<unsigned char>(bytes[i]);
  const auto second = static_cast<unsigned char>(bytes[i + 1]);
  // Both bytes i and i + 1 must exist: bytes 0x41 0x00 give U+0041 little-endian and U+4100
  // big-endian.
  return encoding == SourceEncoding::Utf16LE ? static_cast<char16_t>(first | second << 8)
                                             : static_cast<char16_t>(first << 8 | second);
}

// A NUL unit marks the source as not text; a trailing odd byte is never looked at.
bool holdsNulUnit(std::string_view bytes, SourceEncoding encoding) {
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    if (utf16Unit(bytes, i, encoding) == 0) return true;
  return false;
}

// UTF-16 with every lone surrogate, and an odd last byte, as U+FFFD.
void decodeUtf16(std::string_view bytes, SourceEncoding encoding, std::u16string& out) {
  const std::size_t units = bytes.size() / 2;
  // The extra unit is for the U+FFFD an odd last byte adds.
  out.reserve(out.size() + units + 1);
  for (std::size_t k = 0; k < units; ++k) {
    const char16_t u = utf16Unit(bytes, 2 * k, encoding);
    if (IsHighSurrogate(u) && k + 1 < units && IsLowSurrogate(utf16Unit(bytes, 2 * k + 2, encoding))) {
      out.push_back(u);
      // The ++k consumes the low half, so the loop never visits it alone.
      out.push_back(utf16Unit(bytes, 2 * ++k, encoding));
    } else {
      out.push_back(IsHighSurrogate(u) || IsLowSurrogate(u) ? kReplacement : u);
    }
  }
  if (bytes.size() % 2 != 0) out.push_back(kReplacement);
}

// Turns every CR LF and lone CR in out[from..] into '\n'.
void normaliseBreaks(std::u16string& out, std::size_t from) {
  // Nothing before the first CR moves; from there the text is compacted in place with write never
  // passing read, so "a\r\nb\rc" becomes "a\nb\nc".
  const auto first = std::find(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), u'\r');
  std::size_t write = static_cast<std::size_t>(first - out.begin());
  for (std::size_t read = write; read < out.size(); ++read) {
    if (out[read] == u'\r') {
      out[write++] = u'\n';
      // A CR LF split across two calls would give two breaks, which is why SliceEnd never cuts
      // just after a CR.
      if (read + 1 < out.size() && out[read + 1] == u'\n') ++read;
    } else {
      out[write++] = out[read];
    }
  }
  out.resize(write);
}

bool isLineBreak(char16_t u) { return u == u'\n' || u == u'\u2028' || u == u'\u2029'; }

}  // namespace

std::optional<SourceFormat> DetectSourceFormat(std::string_view bytes) {
  // The UTF-16 marks are checked before the NUL test, because UTF-16 holding ASCII text is full of
  // zero bytes.
  if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")) {
    const auto encoding = bytes[0] == '\xFF' ? SourceEncoding::Utf16LE : SourceEncoding::Utf16BE;
    if (holdsNulUnit(bytes.substr(2), encoding)) return std::nullopt;
    return SourceFormat{encoding, 2};
  }
  if (std::memchr(bytes.data(), 0, bytes.size()) != nullptr) return std::nullopt;
  if (startsWith(bytes, "\xEF\xBB\xBF")) return SourceFormat{SourceEncoding::Utf8, 3};
  const Utf8Check utf8 = CheckUtf8(bytes);
  // Pure ASCII, which is valid but has no multi-byte sequence, and ill-formed UTF-8 both fall to
  // GB18030.
  if (utf8.valid && utf8.multibyte) return SourceFormat{SourceEncoding::Utf8, 0};
  return SourceFormat{SourceEncoding::Gb18030, 0};
}

void DecodeSource(SourceEncoding encoding, std::string_view bytes, std::u16string& out) {
  // Only what this call appends is normalised, and earlier contents of out are left as they were.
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
  // If no more than wanted bytes are left, the rest is taken whole; otherwise the cut goes at
  // begin + wanted or later, never earlier.
  if (bytes.size() - begin <= wanted) return bytes.size();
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
    // A cut just after a CR could part it from its LF.
    if (byte(cut - 1) == '\r') continue;
    // UTF-8: before any byte that continues no sequence. GB18030: after a
    // byte below 0x30, which is never part of a multi-byte sequence.
    const bool safe = encoding == SourceEncoding::Utf8 ? (byte(cut) & 0xC0) != 0x80 : byte(cut - 1) < 0x30;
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

void PositionMap::add(std::size_t byteStart, std::size_t unitStart, std::uint8_t bytes,
                      std::uint8_t units) {
  if (!runs_.empty()) {
    Run& last = runs_.back();
    if (last.bytes == bytes && last.units == units && last.byteStart + last.count * bytes == byteStart &&
        last.unitStart + last.count * units == unitStart) {
      ++last.count;
      return;
    }
  }
  runs_.push_back({byteStart, unitStart, 1, bytes, units});
}

PositionMap::Units PositionMap::unitsOf(std::size_t offset) const {
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), offset,
                                      [](std::size_t o, const Run& run) { return o < run.byteStart; });
  if (after == runs_.begin()) return {offset, 1};
  const Run& run = *(after - 1);
  const std::size_t byteEnd = run.byteStart + run.count * run.bytes;
  // Inside a run the offset rounds down to its character: for a run {byte 20, unit 12, count 2, 4
  // bytes, 2 units}, offset 26 gives 12 + 1 * 2 = 14 with width 2, and offset 30 gives 12 + 4 + 2
  // = 18.
  if (offset < byteEnd) return {run.unitStart + (offset - run.byteStart) / run.bytes * run.units, run.units};
  return {run.unitStart + run.count * run.units + (offset - byteEnd), 1};
}

void AnalysedTextBuilder::append(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t asciiStart = i;
    while (i < text.size() && text[i] < 0x80 && text[i] != u'\n') ++i;
    if (i > asciiStart) {
      const std::size_t base = text_.size();
      text_.resize(base + (i - asciiStart));
      for (std::size_t k = asciiStart; k < i; ++k) text_[base + (k - asciiStart)] = static_cast<char>(text[k]);
      units_ += i - asciiStart;
      lineOpen_ = true;
    }
    if (i == text.size()) break;
    if (isLineBreak(text[i])) {
      if (map_) map_->add(text_.size(), units_, 2, 1);
      text_ += "\r\n";
      ++units_;
      ++i;
      lineOpen_ = false;
      continue;
    }
    const std::size_t otherStart = i;
    while (i < text.size() && text[i] >= 0x80 && !isLineBreak(text[i])) ++i;
    appendOther(text.substr(otherStart, i - otherStart));
  }
}

void AnalysedTextBuilder::appendOther(std::u16string_view run) {
  std::size_t byte = text_.size();
  EncodeGb18030(run, text_);
  if (map_) {
    // Each character's share of the bytes, told by the shape of GB18030.
    for (std::size_t unit = 0; unit < run.size();) {
      // A surrogate pair is one character of two units.
      const std::uint8_t units =
          IsHighSurrogate(run[unit]) && unit + 1 < run.size() && IsLowSurrogate(run[unit + 1]) ? 2 : 1;
      const auto lead = static_cast<unsigned char>(text_[byte]);
      const auto next = byte + 1 < text_.size() ? static_cast<unsigned char>(text_[byte + 1]) : 0;
      const std::uint8_t bytes = lead < 0x80 ? 1 : (next >= 0x30 && next <= 0x39) ? 4 : 2;
      if (bytes != 1 || units != 1) map_->add(byte, units_ + unit, bytes, units);
      byte += bytes;
      unit += units;
    }
  }
  units_ += run.size();
  lineOpen_ = true;
}

std::string AnalysedTextBuilder::finish() {
  if (lineOpen_) {
    // An unended last line gets its CR LF, recorded like any other break.
    if (map_) map_->add(text_.size(), units_, 2, 1);
    text_ += "\r\n";
    lineOpen_ = false;
  }
  return std::move(text_);
}

std::optional<std::string> AnalysedTextOfSource(std::string_view bytes) {
  const std::optional<SourceFormat> format = DetectSourceFormat(bytes);
  if (!format) return std::nullopt;
  const std::string_view body = bytes.substr(format->bomLength);
  AnalysedTextBuilder builder;
  builder.reserve(body.size() + static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n')) + 2);
  std::u16string slice;
  for (std::size_t begin = 0; begin < body.size();) {
    const std::size_t end = SliceEnd(format->encoding, body, begin, kSliceBytes);
    slice.clear();
    DecodeSource(format->encoding, body.substr(begin, end - begin), slice);
    builder.append(slice);
    begin = end;
  }
  return builder.finish();
}

bool HoldsOnlyLineBreaks(std::string_view analysedText) {
  // An empty text also counts as holding only line breaks.
  return analysedText.find_first_not_of("\r\n") == std::string_view::npos;
}
